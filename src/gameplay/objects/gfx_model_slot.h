// GfxModelSlot: a small pool of short-lived copies of one effect model (an explosion's ring, a
// hero's shock ring), each placed, grown and faded out within 0.6 s by its holder.
#pragma once

#include "core/math/mat4.h"
#include "core/math/vec3.h"
#include "models/material.h"
#include "models/model_2001_binding.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vexa {
struct GameContext;
}
namespace vexa::render {
struct RenderWorld;
}
namespace vexa::scene {
class Model;
}

namespace vexa::gameplay {

class GfxModelSlot {
public:
    static constexpr float kLifetime = 0.6f;  // seconds an instance shows

    struct Instance {
        bool active = false;
        float age = 0.0f;        // seconds since placed
        float scale = 1.0f;
        Vec3 position{0, 0, 0};
        float yaw = 0.0f;        // radians about y
        uint8_t glow = 0;        // hands a glow point to the frame
        float glowValue = -1e30f;
    };

    // Loads models/x/<name>; false (and no model) when it cannot be loaded. The slot gets
    // instanceCount inactive instances and the growth per reference step.
    bool load(GameContext& context, const std::string& name, int instanceCount, float growthPerStep);
    // The active instances' mesh instances, faded by their age; nothing without a model.
    void draw(render::RenderWorld& world);
    // A holder's placement: the record at next, made active at age 0 and scale 1; the cursor
    // moves on and wraps at the instance count. Nothing without instances (no model loaded).
    void place(const Vec3& position, float yaw, bool glow, float glowValue);
    // One step of dt seconds (k reference steps) for every active instance: it ages, grows by
    // (1 + growth)^k while younger than the lifetime, and goes inactive at the lifetime.
    void ageInstances(float dt, float k);

    std::unique_ptr<scene::Model> model;  // empty until loaded
    scene::Model2001Binding binding;
    std::vector<int32_t> meshNodes;       // the model's nodes with a mesh, in node order
    std::vector<Instance> instances;
    std::vector<scene::Material> materials;  // this frame's, reserved so no entry moves
    int32_t next = 0;                     // the instance the next placement reuses
    float growth = 0.11f;                 // scale growth per reference step
    float radius = 0.0f;                  // farthest rest-pose box corner from the origin

private:
    std::vector<Mat4> restWorld_;         // per mesh node, its rest-pose world matrix
};

}  // namespace vexa::gameplay
