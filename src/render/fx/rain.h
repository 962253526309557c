// Rain: nested open cylinders around the camera whose texture scrolls down their height, and a
// ground quad at their foot with an animated splash texture that stays fixed to the world.
#pragma once

#include "core/math/mat4.h"
#include "core/math/vec3.h"
#include "models/material.h"
#include "render/render_records.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vexa::render {
struct RenderWorld;
}

namespace vexa::fx {

struct Rain {
    struct Deleter {
        void operator()(Rain* rain) const { destroy(rain); }
    };
    using Handle = std::unique_ptr<Rain, Deleter>;

    static Handle create();
    static void destroy(Rain* rain);

    // Builds count cylinders of the given segments, radius growing by deltaRadius from the inner
    // one, from height base up by height, and the ground quad. Counts whose vertices would not
    // fit 16-bit indices are cut down, with a warning.
    static void build(Rain* rain, float base, float height, float radius, float deltaRadius, int count,
                      int segments, gl::Texture* rainTexture, gl::Texture* splash);
    static void setSplashTextures(Rain* rain, gl::Texture* first, gl::Texture* second, gl::Texture* third);
    static void setSpeed(Rain* rain, float speed);
    // time: the stage's running time in seconds; camera: the point the rain follows.
    static void update(Rain* rain, float time, const Vec3& camera);
    // The cylinders' record, then the ground's; both point into the rain's vertices.
    static void draw(Rain* rain, render::RenderWorld& world);

    int32_t count = 0;                          // cylinders
    int32_t verticesPerCylinder = 0;            // 2 x segments + 2
    float speed = 2.0f;                         // texture scroll speed
    float radius = 0.0f;                        // innermost cylinder
    Mat4 transform;                             // under the camera
    float scroll = 0.0f;                        // cylinders' v offset before wrapping
    float groundU = 0.0f;                       // ground's texture offsets before wrapping
    float groundV = 0.0f;
    Vec3 lastCamera;                            // camera point of the previous update
    int32_t splashFrame = 1;                    // 1 .. 3
    gl::Texture* splashTextures[3] = {nullptr, nullptr, nullptr};  // not owned
    bool built = false;
    std::vector<render::DrawVertex> baseVertices;  // as built
    std::vector<render::DrawVertex> vertices;      // with this step's texture coordinates
    std::vector<uint16_t> cylinderIndices;
    std::vector<uint16_t> groundIndices;
    scene::Material materials[2];               // cylinders (rain texture), ground (splash frame)
};

using RainHandle = Rain::Handle;

}  // namespace vexa::fx
