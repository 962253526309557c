// BoxShadow: a character's cheap shadow. Every joint box of its model, placed by the current
// pose and widened along x, is squashed onto the floor height and drawn as a dark silhouette.
#pragma once

#include "models/material.h"
#include "render/render_records.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vexa::render {
struct RenderWorld;
}
namespace vexa::scene {
class Model;
struct Pose;
}

namespace vexa::fx {

struct BoxShadow {
    struct Deleter {
        void operator()(BoxShadow* shadow) const { destroy(shadow); }
    };
    using Handle = std::unique_ptr<BoxShadow, Deleter>;

    static constexpr int kMaxBoxes = 8192;  // 65536 vertices under 16-bit indices

    static Handle create();
    static void destroy(BoxShadow* shadow);
    // Rebuilds the silhouette at the floor height in the colour (ARGB) from the model's joint
    // boxes and the pose's node world matrices; boxes past the first 8192 placed are left out.
    static void build(BoxShadow* shadow, const scene::Model& model, const scene::Pose& pose, float height,
                      uint32_t color);
    // One record in the first dynamic pass, pointing into the shadow's lists.
    static void draw(BoxShadow* shadow, render::RenderWorld& world);

    std::vector<render::DrawVertex> vertices;  // 8 per box
    std::vector<uint16_t> indices;             // 36 per box, refilled only when the count changes
    scene::Material material;
    bool warnedTooMany = false;                // the box limit was reported once
};

using BoxShadowHandle = BoxShadow::Handle;

}  // namespace vexa::fx
