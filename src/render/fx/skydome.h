// Skydome: the sky as a textured spherical cap of rings and columns around an apex, drawn
// without depth writes and with fog.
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

// The dome's shape.
struct SkydomeParams {
    int32_t numSubdiv = 1;       // rings, 1 .. 127
    float vertSweep = 90.0f;     // degrees from the apex to the rim, 0.001 .. 90
    float radius = 1.0f;         // of the rim circle
    float heightScale = 1.0f;    // on every height above the rim
    float textureScaleU = 1.0f;  // repeats around the dome
    float textureScaleV = 1.0f;  // repeats from apex to rim
    Vec3 origin;                 // centre of the rim circle
};

struct Skydome {
    struct Deleter {
        void operator()(Skydome* dome) const { destroy(dome); }
    };
    using Handle = std::unique_ptr<Skydome, Deleter>;

    static constexpr int kMaxRings = 127;  // more would pass 16-bit indices

    static Handle create();
    static void destroy(Skydome* dome);
    // Replaces mesh, texture and transform.
    static void build(Skydome* dome, gl::Texture* texture, const Mat4& transform, const SkydomeParams& params);
    // One record in the pass after the opaque meshes, pointing into the dome's lists.
    static void draw(Skydome* dome, render::RenderWorld& world);

    Mat4 transform;
    std::vector<render::DrawVertex> vertices;
    std::vector<uint16_t> indices;
    scene::Material material;  // its texture is the sky
};

using SkydomeHandle = Skydome::Handle;

}  // namespace vexa::fx
