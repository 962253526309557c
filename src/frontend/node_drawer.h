// NodeDrawer: one model's nodes drawn singly at matrices of the caller's, or all in the rest pose,
// each resulting mesh instance passed through a filter and a callback that may change it.
#pragma once

#include "core/math/mat4.h"
#include "models/pose.h"

#include <functional>
#include <unordered_map>

namespace vexa::render {
struct MeshInstance;
struct RenderWorld;
}  // namespace vexa::render
namespace vexa::scene {
class Model;
struct Primitive;
}  // namespace vexa::scene

namespace vexa::frontend {

class NodeDrawer {
public:
    using Each = std::function<void(int node, render::MeshInstance& instance)>;
    using Keep = std::function<bool(int node)>;

    // Keeps the model (not owned) and computes its rest pose; null draws nothing.
    void setModel(const scene::Model* model);
    // The meshes of one node with its world matrix exactly at (its parents play no part).
    void submit(render::RenderWorld& world, int node, const Mat4& at, const Each& each) const;
    // The whole model in its rest pose, the instances of the nodes keep accepts.
    void submitWhere(render::RenderWorld& world, const Keep& keep, const Each& each) const;

    const scene::Model* model() const { return model_; }
    const scene::Pose& rest() const { return rest_; }
    const scene::Pose& working() const { return working_; }
    // The node that carries a primitive's mesh (the last such node), -1 for none.
    int nodeOf(const scene::Primitive* primitive) const;

private:
    // Keeps the instances from first on that keep accepts, in order, after each has seen them.
    void filter(render::RenderWorld& world, size_t first, const Keep& keep, const Each& each) const;

    const scene::Model* model_ = nullptr;
    scene::Pose rest_;                 // rest pose, world matrices under the identity
    mutable scene::Pose working_;      // rest, with one node's matrix replaced during a submit
    std::unordered_map<const scene::Primitive*, int> nodeOfPrimitive_;
};

}  // namespace vexa::frontend
