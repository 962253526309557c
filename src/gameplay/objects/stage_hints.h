// Stage hints: blinking guide arrows placed in the world, blinking camera-facing signs cut from
// the power-up picture, and (with the goOnScreen change) a GO sign drawn on the screen instead of
// the 3D one. The stage's actions, the spawn and the prop breaks place them; checkpoints release
// or end them.
#pragma once

#include "core/math/mat4.h"
#include "core/math/vec3.h"
#include "models/material.h"
#include "models/model_2001_binding.h"
#include "render/fx/sprite_set.h"

#include <cstdint>
#include <memory>

namespace vexa {
struct GameContext;
}
namespace vexa::gl {
class Texture;
}
namespace vexa::render {
struct RenderWorld;
}
namespace vexa::scene {
class Model;
}

namespace vexa::gameplay {

struct StageHints {
    static constexpr int kSlots = 10;  // signs and arrows each; the eleventh takes the oldest slot

    StageHints();
    ~StageHints();
    StageHints(const StageHints&) = delete;
    StageHints& operator=(const StageHints&) = delete;

    // The frames, the switches' copies, the GO textures (goOnScreen only) and arrows.x with its
    // three arrow nodes; false when arrows.x does not load (the arrows then draw nothing).
    bool load(GameContext& context);
    // A blinking sign of the kind at p for seconds; its slot, 0 to 9.
    int addSign(int kind, const Vec3& p, float seconds);
    // Moves an active sign; another slot does nothing.
    void moveSign(int slot, const Vec3& p);
    // A guide arrow of kind 0 to 2 at p, turned by yaw, up and up2 (radians), for whole seconds.
    void addArrow(int kind, const Vec3& p, float yaw, float seconds, float up, float up2);
    // At a checkpoint reached (checkpoint >= 0): held hints start their time; negative: they stop.
    void release(int checkpoint);
    // Every active arrow counts its time again from 2 s.
    void endArrows();
    // Takes every sign down.
    void clearSigns();
    void update(float dt);
    void draw(render::RenderWorld& world);
    // The GO picture (glow, then sign) centred on x, growing in and pulsing with the GO clock.
    void drawGoImage(render::RenderWorld& world, float x, float depth) const;
    // The GO sign's fallback: a panel with the GO frame of the power-up picture.
    void drawGoPanel(render::RenderWorld& world, float x, float depth) const;
    // One blended mesh instance of kind 4 per primitive of the node's mesh, at the alpha.
    static void submitArrow(render::RenderWorld& world, const scene::Model& model, int node, const Mat4& matrix,
                            const scene::Material& material, float alpha);

    struct Sign {
        int32_t kind = 0;             // frame: 0 GO, 1 and 2 action signs, 3 + i player i's mark
        float duration = 0.0f;        // seconds
        float elapsed = 0.0f;
        float blink = 0.0f;           // since the last blink tick
        bool active = false;
        bool visible = false;
        Vec3 position;
        bool untilCheckpoint = false;  // blinks until a checkpoint releases it
    };
    struct Arrow {
        int32_t kind = 0;             // 0..2: arrow1..arrow3
        float duration = 0.0f;        // whole seconds
        float elapsed = 0.0f;
        float blink = 0.0f;
        bool active = false;
        bool visible = false;
        Mat4 world;
        bool heldUntilCheckpoint = false;
        float alpha = 1.0f;           // steady arrows fade in and out with it
        bool fading = false;
    };

    bool untilCheckpoint = false;     // the hintsUntilCheckpoint change, copied at load
    bool steadyArrows = false;        // the steadyGuideArrows change
    float releaseClock = -1.0f;       // seconds since a checkpoint let held arrows go; -1 idle
    bool goOnScreen = false;          // the goOnScreen change
    gl::Texture* goPanel = nullptr;   // menu_ui.png, goOnScreen only
    gl::Texture* goSign = nullptr;    // go_sign.png
    gl::Texture* goGlow = nullptr;    // go_sign_glow.png
    float goClock = 0.0f;             // seconds a GO sign has been up
    fx::SpriteFrame frames[7];        // cut from Powups.bmp
    Sign signs[kSlots];
    fx::SpriteSet::Handle signSprites[kSlots];
    Arrow arrows[kSlots];
    int32_t nextSign = 0;
    int32_t nextArrow = 0;
    std::unique_ptr<scene::Model> arrowModel;  // arrows.x
    int32_t arrowNodes[3] = {-1, -1, -1};
    Mat4 arrowBase[3];                // the nodes' rest-pose world matrices
    scene::Material arrowMaterials[3];
    scene::Model2001Binding binding;
    scene::Material arrowMaterials2001[3];
};

// Asks for the GO sign's textures ahead (the menu's stage backdrop); true when they are ready,
// at once without the goOnScreen change.
bool preloadHudTextures(GameContext& context);

}  // namespace vexa::gameplay
