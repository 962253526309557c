// Stage2bScript: the disco's light show. Four heads swing on fixed mounts and blink, each with a
// visible ray and a stage light that follows it; the fog cycles through colours and closes in
// over the middle checkpoints; the dance floor changes its picture with the lights; from
// checkpoint 1 on a strobe takes over for 5 s in every 20. At checkpoint 0 a wall turns
// see-through while a hero stands beyond it.
#pragma once

#include "core/math/mat4.h"
#include "gameplay/scripts/stage_script.h"
#include "models/material.h"

#include <cstdint>

namespace vexa::gl {
class Texture;
}

namespace vexa::gameplay {

class Stage2bScript : public StageScript {
public:
    ~Stage2bScript() override;

    void onLoad(Stage& stage) override;
    void update(Stage& stage, float dt, int phase) override;
    void bossUpdate(Stage& stage, float dt, int phase) override;
    void render(Stage& stage, render::RenderWorld& world) override;
    void preRender(Stage& stage, render::RenderWorld& world) override;

    int32_t headNodes[4] = {-1, -1, -1, -1};
    int32_t rayNodes[4] = {-1, -1, -1, -1};
    int32_t floorNode = -1;
    int32_t extraRayNode = -1;
    scene::Material extraRayMaterial;
    Mat4 headWorld[4];
    scene::Material rayMaterial;
    scene::Material floorMaterial;
    gl::Texture* floorTextureA = nullptr;
    gl::Texture* floorTextureB = nullptr;
    bool floorAlt = false;
    bool rayVisible[4] = {};
    bool beamOn[4] = {};
    float blinkTimer[4] = {};
    float swingA = 0.0f;
    float swingB = -1.0472f;
    bool swingAUp = true;
    bool swingBUp = false;
    float fogEndBase = 50.0f;
    float fogStart = 0.0f;
    float fogEnd = 50.0f;
    float fogColour[3] = {1.0f, 0.0f, 0.0f};
    int32_t colourPhase = 0;
    float colourTimer = 0.0f;
    float strobeTimer = 15.0f;
    float flashTimer = 0.0f;
    bool strobeOn = false;
    bool flashOn = false;

    // Switches the stage light of slot i (an index into the description's "stageLights").
    static void setSlot(Stage& stage, int slot, bool on);

private:
    void stepStrobe(Stage& stage, float dt);
    void stepShow(Stage& stage, float dt);
    void stepFogAndColour(Stage& stage);
    void aimLights(Stage& stage) const;
    void stepBlink(Stage& stage, float dt);
    void stepSwing(float k);
};

}  // namespace vexa::gameplay
