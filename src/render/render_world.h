// RenderWorld: the frame's collected draw data, cleared at the start of every drawn frame,
// filled by the current screen or stage and drawn by the render pipeline.
#pragma once

#include "models/material.h"
#include "render/character_extension.h"
#include "render/render_records.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::scene {
struct Primitive;
}

namespace vexa::render {

class Font;

// A named box of the stage's prop and scene drawing (for other pipelines).
struct PropBox {
    std::string name;
    float centre[3] = {0.0f, 0.0f, 0.0f};
    float halfExtents[3] = {0.0f, 0.0f, 0.0f};
    float value = 0.0f;
    uint8_t flags = 0;
    Mat4 transform;
};

// A limb-trail sample point.
struct TrailPoint {
    const void* trails = nullptr;   // the trails object
    int32_t trail = 0;              // trail index
    Vec3 point;                     // last sample point
    std::array<float, 3> color{};   // the trail's colour: r, g, b
};

// A drop of a blood emitter.
struct BloodDrop {
    const void* emitter = nullptr;  // the emitter's identity
    uint32_t serial = 0;
    Vec3 position;
    Vec3 velocity;
    float plane = 0.0f;             // the emitter's floor height
    uint8_t flags[3] = {0, 0, 0};   // settled, expired, continuous
};

// Page values of the end screens and the loading page.
struct EndScreenBlock {
    int32_t value = -1;     // the chapter (loading page) or the points shown (demo end)
    uint8_t flag = 0;
    float seconds = 0.0f;
    int32_t mode = 0;       // 1 on the demo-end screen
};

struct RenderWorld {
    // What a pipeline may warm up ahead (the menu's preload): material copies and the mesh
    // primitives they are drawn with; the classic pipeline reads nothing.
    struct Preload {
        std::vector<scene::Material> materials;
        std::vector<const scene::Primitive*> primitives;
    };

    RenderWorld();
    ~RenderWorld();

    // The begin-of-frame reset: empties the per-frame lists (keeping their capacity) and resets
    // the overlay values and the end-screen block; camera, fog, clear colour, ambient, the
    // extension pointers, brightness and contrast stay.
    void clear();

    // 2D drawing into quads (draw_2d.cpp). A quad laid out like makeQuad, opaque white, blend 2.
    void addQuad(gl::Texture* texture, float xa, float ya, float xb, float yb, float ua, float va, float ub, float vb);
    // The first maxChars bytes (all when maxChars is negative or not below the length); nearest
    // marks the glyph quads point-sampled.
    void drawText(const Font& font, std::string_view text, float x, float y, float spacing, uint32_t colour,
                  int blendType, int maxChars, bool nearest);
    // White text centred on x 320; its quads get kind 4.
    void drawTextCentred(const Font& font, std::string_view text, float y);
    // The loading bar from the atlas's two strips and its label (kind 3); nothing without a bar texture.
    void drawLoadingBar(gl::Texture* bar, const Font* font, float progress, std::string_view label, float alpha);
    // A nine-slice box from the skin's top-right 64 x 64 block, in black with the skin's alpha.
    void drawPanel(gl::Texture* skin, float xa, float ya, float xb, float yb, float alpha);

    Mat4 view;                                   // scene pass camera
    Mat4 projection;
    Vec3 cameraPos;                              // for specular lighting
    float clearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bool clearColorEnabled = true;               // false: only depth and stencil are cleared
    Vec3 ambient;                                // global ambient light
    bool fogEnabled = false;
    Vec3 fogColor;
    float fogStart = 0.0f;                       // eye depth where fog begins
    float fogEnd = 1.0f;                         // eye depth where fog is complete
    std::vector<Light> lights;                   // the first eight enabled ones are used
    std::vector<Light> bakeLights;               // for a baking pipeline
    Vec3 bakeAmbient;
    std::vector<MeshInstance> meshInstances;
    std::vector<DrawRecord> drawRecords;
    std::vector<Quad2D> quads;
    std::vector<PropBox> propBoxes;
    // The eight extension lists: per-frame data for other pipelines.
    std::vector<TrailPoint> trailPoints;                       // limb trails
    std::vector<std::array<float, 6>> effectModelPoints;       // the stage's effect-model slots
    std::vector<std::array<float, 5>> floorShadowPoints;       // x, height, z, floor height, strength
    std::vector<std::array<uint32_t, 11>> weaponRecords;       // weapons' drawing
    std::vector<BloodDrop> bloodDrops;                         // blood emitters
    std::vector<std::array<uint32_t, 6>> characterPoints;      // character drawing
    std::vector<std::array<float, 16>> hitFlashes;             // hit-flash drawing
    std::vector<std::array<float, 5>> pickupPoints;            // power-ups and weapons
    // A rotor's downwash: hub x, y, z, the ground height under it, strength 0..1.
    std::vector<std::array<float, 5>> rotorWash;
    // What a loaded stage will draw, for a pipeline to warm up (kept across frames): one
    // material per skin it is drawn with, and every primitive of its models.
    std::vector<scene::Material> preloadMaterials;
    std::vector<const scene::Primitive*> preloadPrimitives;
    Mat4 secondView;                             // the second pass, drawn over the overlay
    Mat4 secondProjection;
    Vec3 secondCameraPos;
    std::vector<MeshInstance> secondMeshInstances;
    std::vector<Light> secondLights;             // added to lights in the second pass
    float overlayProgress = -1.0f;               // 0..1 of the showing title, game-over or demo-end
    float overlayTimeA = -1.0f;                  // the title model's animation times
    float overlayTimeB = -1.0f;
    bool titleShowing = false;
    float overlayTimeUnit = -1.0f;               // the showing screen's time unit
    std::string overlayLanguage;                 // language of the showing screen's texts
    bool gameOverShowing = false;
    bool demoEndShowing = false;
    float overlaySeconds = 0.0f;                 // since that screen began
    void* stageExtension = nullptr;              // the pipeline's stageExtension
    float frameDt = 0.0f;                        // the frame's time step, seconds
    CharacterExtension* characterExtension = nullptr;  // the pipeline's characterExtension
    bool smoothCrossFades = false;               // the pipeline's smoothCrossFades
    std::vector<scene::Material> frameMaterials; // made this frame by the effect-model slots; their writer's
    std::vector<uint64_t> frameMaterialKeys;
    std::vector<uint32_t> visibleMeshBits;       // the stage's mesh visibility bits
    std::vector<uint64_t> stageList8;
    std::vector<int32_t> checkpointIndices;
    float pathParameter = 0.0f;                  // from the mean position of the heroes
    std::vector<std::array<uint32_t, 5>> stageList20;
    EndScreenBlock endScreenBlock;
    bool backdropFlag = false;
    uint64_t menuValue = 0;
    // Names a pipeline may leave out of the scene (the menu's stage scene sets them); the
    // classic pipeline reads none.
    const std::vector<std::string>* hiddenNames = nullptr;
    bool layout4x3 = true;                       // the overlay keeps the virtual screen at 4:3
    float brightness = 0.0f;                     // added per channel by the post pass (/ 65535)
    float contrast = 1.0f;                       // multiplies every channel in the post pass
};

}  // namespace vexa::render
