/*
 * Draws parts of a model by letting the model append its mesh instances to the world and then
 * cutting the new tail down to the wanted nodes. setModel prepares the poses and the map from
 * primitive to node, which the filter needs to tell whose instance it sees. Instances that were in
 * the list before a submit are not filtered.
 */
#include "frontend/node_drawer.h"

#include "models/model_data.h"
#include "render/render_world.h"

#include <cassert>

namespace vexa::frontend {

void NodeDrawer::setModel(const scene::Model* model) {
    model_ = model;
    nodeOfPrimitive_.clear();
    if (model == nullptr) {
        return;
    }
    rest_ = model->restPose();
    model->worldMatrices(rest_, Mat4());
    working_ = rest_;
    for (size_t n = 0; n < model->nodes.size(); ++n) {
        const int mesh = model->nodes[n].mesh;
        if (mesh < 0) {
            continue;
        }
        for (const scene::Primitive& primitive : model->meshes[size_t(mesh)].primitives) {
            nodeOfPrimitive_[&primitive] = int(n);  // a later node carrying the mesh wins
        }
    }
}

int NodeDrawer::nodeOf(const scene::Primitive* primitive) const {
    const auto found = nodeOfPrimitive_.find(primitive);
    return found == nodeOfPrimitive_.end() ? -1 : found->second;
}

void NodeDrawer::submit(render::RenderWorld& world, int node, const Mat4& at, const Each& each) const {
    if (model_ == nullptr || node < 0 || size_t(node) >= working_.world.size()) {
        return;
    }
    // working_ equals the rest pose except between these two assignments; without the restore the
    // next submit would still carry this node's matrix.
    working_.world[size_t(node)] = at;
    const size_t first = world.meshInstances.size();
    model_->submit(world, working_, 1.0f);
    working_.world[size_t(node)] = rest_.world[size_t(node)];
    filter(world, first, [node](int carrier) { return carrier == node; }, each);
}

void NodeDrawer::submitWhere(render::RenderWorld& world, const Keep& keep, const Each& each) const {
    if (model_ == nullptr) {
        return;
    }
    const size_t first = world.meshInstances.size();
    model_->submit(world, rest_, 1.0f);
    filter(world, first, keep, each);
}

void NodeDrawer::filter(render::RenderWorld& world, size_t first, const Keep& keep, const Each& each) const {
    assert(keep && "a filter needs a target");
    std::vector<render::MeshInstance>& list = world.meshInstances;
    size_t kept = first;
    for (size_t i = first; i < list.size(); ++i) {
        render::MeshInstance instance = list[i];
        const int node = nodeOf(instance.primitive);
        if (!keep(node)) {
            continue;
        }
        if (each) {
            each(node, instance);
        }
        // kept never passes i, so an unread instance is not overwritten. With first at 10, four
        // instances appended and the second and fourth accepted, they land at 10 and 11 and the
        // list ends with 12.
        list[kept++] = instance;
    }
    list.resize(kept);
}

}  // namespace vexa::frontend
