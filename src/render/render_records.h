// The records the game hands the renderer through the RenderWorld: placed model meshes, dynamic
// geometry with its 24-byte vertex, 2D quads and lights.
#pragma once

#include "core/math/mat4.h"
#include "core/math/vec3.h"

#include <cstdint>

namespace vexa::gl {
class Texture;
}
namespace vexa::scene {
struct Material;
struct Primitive;
}

namespace vexa::render {

// One mesh primitive of a model placed in the world.
struct MeshInstance {
    const scene::Primitive* primitive = nullptr;  // geometry; null: skipped
    const scene::Material* material = nullptr;    // shading; null: skipped
    Mat4 world;                                   // world matrix
    const Mat4* bones = nullptr;                  // world-space skin matrices when skinned
    int32_t boneCount = 0;
    float alphaScale = 1.0f;                      // multiplies the final alpha
    uint8_t pass = 0;                             // 0 before the draw records, 1 after their second group
    uint8_t kind = 0;                             // 6 = cut out of pane quads; other values are tags
    // What a character fills for pipelines that shade it; the classic pipeline reads none of these.
    float lightness = 1.0f;                       // 1 - darkness
    float shade = 1.0f;                           // toward the corpse shade as it darkens
    uint8_t shaded = 0;                           // darkened at all
    float motionBlur = 0.0f;
    float crossFadeWeight = 0.0f;                 // negative: the outgoing model, positive: the incoming
    // Carried for other pipelines; the classic pipeline reads none of these.
    uint8_t spareBytes[2] = {0, 0};
    uint32_t spareWord = 0;
    float spareFloats[2] = {1.0f, 1.0f};          // the menu's tints
    uint8_t spareByte = 0;
    uint16_t spareShort = 0;
    uint8_t spareByte2 = 0;
    uint32_t spareWords[2] = {0, 0};
    float spareFloat = 1.0f;
    const void* sparePointer = nullptr;
};

// A vertex of dynamic geometry: position, 0xAARRGGBB colour (bytes blue, green, red, alpha in
// memory), texture coordinates.
struct DrawVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint32_t color = 0xFFFFFFFF;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(DrawVertex) == 24, "DrawVertex is uploaded as is");

// Dynamic geometry (effects, trails, shadows): 16-bit indexed triangles. The arrays belong to the
// producer and stay valid until the frame is drawn.
struct DrawRecord {
    const scene::Material* material = nullptr;  // required; null: skipped
    const DrawVertex* vertices = nullptr;
    int32_t vertexCount = 0;                    // above 0 to be drawn
    const uint16_t* indices = nullptr;          // triangle list
    int32_t indexCount = 0;                     // above 0 to be drawn
    Mat4 world;
    uint8_t pass = 0;                           // 0, 1 or 2: the draw-record group
    float alphaScale = 1.0f;
    uint8_t order = 0;                          // producer's draw-order tag (sprite sets: 4)
    float viewCentre[3] = {0.0f, 0.0f, 0.0f};   // the record's centre as its producer gives it
    float depthOverride = -1.0f;                // -1 = none
};

struct Point2 {
    float x = 0.0f;
    float y = 0.0f;
};

// A 2D quad in units of the 640 x 480 virtual screen; corners top-left, bottom-left,
// bottom-right, top-right, drawn as triangles 0-1-2 and 0-2-3.
struct Quad2D {
    gl::Texture* texture = nullptr;   // null = white
    Point2 points[4];
    Point2 uvs[4];
    uint32_t colours[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};  // 0xAARRGGBB
    uint8_t blend = 0;                // blend mode 0 to 4
    uint8_t alphaTest = 0;            // discard alpha below 16/255
    uint8_t nearest = 0;              // point sampling, no alpha-weighted filtering
    uint8_t textFlag = 0;             // 1 on glyph quads
    uint8_t kind = 0;                 // 5 pane, 4 centred text, 3 loading-bar label, others by screens
    float anchor = 0.5f;              // 0 left edge, 0.5 centred area, 1 right edge (4:3 layout)
};

// A Direct3D 7 light description and its enabled flag. The default is an enabled white
// directional light shining along +z.
struct Light {
    uint8_t type = 3;                              // 1 point, 2 spot, 3 directional
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float ambient[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Vec3 position;
    Vec3 direction{0.0f, 0.0f, 1.0f};
    float range = 1e30f;                           // point and spot lights reach no farther
    float falloff = 1.0f;                          // spot exponent
    float attenuation0 = 1.0f;                     // 1 / (a0 + a1 d + a2 d^2)
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    float theta = 0.0f;                            // inner cone angle, radians
    float phi = 0.0f;                              // outer cone angle, radians
    uint8_t enabled = 1;
    uint8_t flags[2] = {0, 0};                     // not read by the classic pipeline
};

}  // namespace vexa::render
