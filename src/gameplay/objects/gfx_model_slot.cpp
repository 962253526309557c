/*
 * Keeps one model and a fixed ring of instances that grow, fade and expire. load measures the
 * model and sizes the ring, place fills the next slot, ageInstances advances the live ones, and
 * draw emits their meshes and glow points. The emitted instances point into this object's
 * materials and into the drawn model, so both must stay unchanged until the frame has been
 * rendered.
 */
#include "gameplay/objects/gfx_model_slot.h"

#include "core/assets/assets.h"
#include "gameplay/objects/node_submit.h"
#include "gl/texture_cache.h"
#include "models/model_data.h"
#include "render/render_world.h"
#include "state/game_context.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

// Scales, turns about y, then moves. At a yaw of a quarter turn, the model's +z points along world
// +x.
Mat4 placement(const GfxModelSlot::Instance& in) {
    const float c = std::cos(in.yaw), s = std::sin(in.yaw);
    Mat4 m;
    m.m[0] = c * in.scale;
    m.m[2] = -s * in.scale;
    m.m[5] = in.scale;
    m.m[8] = s * in.scale;
    m.m[10] = c * in.scale;
    m.m[12] = in.position.x;
    m.m[13] = in.position.y;
    m.m[14] = in.position.z;
    return m;
}

}  // namespace

bool GfxModelSlot::load(GameContext& context, const std::string& name, int instanceCount, float growthPerStep) {
    model = std::make_unique<scene::Model>();
    meshNodes.clear();
    restWorld_.clear();
    if (!context.assets || !context.textures || !model->load(context.assets->modelPath("x", name), *context.textures)) {
        // Without a model draw does nothing, so a failed load is harmless to it.
        model.reset();
        return false;
    }
    scene::Pose rest = model->restPose();
    model->worldMatrices(rest, Mat4());
    radius = 0.0f;
    for (size_t n = 0; n < model->nodes.size(); ++n) {
        if (model->nodes[n].mesh < 0) {
            continue;
        }
        meshNodes.push_back(int32_t(n));
        // Kept parallel to meshNodes: draw reads both with the same index.
        restWorld_.push_back(rest.world[n]);
        for (const scene::Primitive& p : model->meshes[size_t(model->nodes[n].mesh)].primitives) {
            for (int corner = 0; corner < 8; ++corner) {
                // The bits of corner choose min or max per axis; 5 takes max x, min y, max z. The
                // radius is thus the farthest box corner from the model's origin at rest.
                const Vec3 at{corner & 1 ? p.boundsMax.x : p.boundsMin.x, corner & 2 ? p.boundsMax.y : p.boundsMin.y,
                              corner & 4 ? p.boundsMax.z : p.boundsMin.z};
                radius = std::max(radius, rest.world[n].transformPoint(at).length());
            }
        }
    }
    instances.assign(size_t(std::max(0, instanceCount)), Instance{});
    next = 0;
    growth = growthPerStep;
    binding.bind(context.assets, context.textures, context.settings, *model, name);
    return true;
}

void GfxModelSlot::draw(render::RenderWorld& world) {
    if (!model) {
        return;
    }
    materials.clear();
    // One material is added per instance and mesh node, so this capacity is enough. Without it, a
    // growing vector would move the materials and break the pointers already handed out.
    materials.reserve(instances.size() * meshNodes.size());
    const bool classic = binding.active();
    const scene::Model& drawn = classic ? *binding.model : *model;
    for (const Instance& in : instances) {
        if (!in.active) {
            continue;
        }
        const Mat4 T = placement(in);
        for (size_t e = 0; e < meshNodes.size(); ++e) {
            const int E = meshNodes[e];
            const int F = classic ? (size_t(E) < binding.nodeMap.size() ? binding.nodeMap[size_t(E)] : -1) : E;
            const Mat4 M = classic ? binding.nodeMatrix(E, T * restWorld_[e]) : T * restWorld_[e];
            // The material fades linearly with age: half of kLifetime gives 0.5.
            materials.push_back(nodeMaterial(drawn, F, 1.0f - in.age / kLifetime));
            if (F < 0 || drawn.nodes[size_t(F)].mesh < 0) {
                continue;
            }
            for (const scene::Primitive& p : drawn.meshes[size_t(drawn.nodes[size_t(F)].mesh)].primitives) {
                render::MeshInstance instance;
                instance.primitive = &p;
                instance.material = &materials.back();
                instance.world = M;
                instance.pass = 1;
                instance.kind = 2;
                world.meshInstances.push_back(instance);
            }
        }
        if (in.glow) {
            world.effectModelPoints.push_back(
                {in.position.x, in.position.y, in.position.z, in.age, radius * in.scale, in.glowValue});
        }
    }
}

void GfxModelSlot::place(const Vec3& position, float yaw, bool glow, float glowValue) {
    if (instances.empty()) {
        return;
    }
    next = next >= 0 && size_t(next) < instances.size() ? next : 0;
    // Slots are taken in turn, even when still active: with 4 slots, the fifth placement replaces
    // the first.
    instances[size_t(next)] = {true, 0.0f, 1.0f, position, yaw, uint8_t(glow ? 1 : 0), glowValue};
    next = (next + 1) % int32_t(instances.size());
}

void GfxModelSlot::ageInstances(float dt, float k) {
    // Growth compounds over k steps: 0.1 with k = 2 gives 1.21, the same as two single steps.
    const float grown = std::pow(1.0f + growth, k);
    for (Instance& in : instances) {
        if (!in.active) {
            continue;
        }
        in.age += dt;
        if (in.age < kLifetime) {
            in.scale *= grown;
        } else {
            in.active = false;
        }
    }
}

}  // namespace vexa::gameplay
