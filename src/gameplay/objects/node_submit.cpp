/*
 * Turns a model's node into mesh instances appended to the frame's list, and builds the faded
 * material copy such a node can be drawn with. Both paths resolve the node through one
 * bounds-checked lookup, so an invalid or meshless node yields a default-based material or no
 * instance. Instances store only pointers to primitives and materials, so a material from
 * nodeMaterial must first be kept somewhere that outlives the instance.
 */
#include "gameplay/objects/node_submit.h"

#include "models/model_data.h"
#include "render/render_world.h"

#include <algorithm>

namespace vexa::gameplay {

namespace {

const scene::Mesh* nodeMesh(const scene::Model& model, int node) {
    if (node < 0 || size_t(node) >= model.nodes.size()) {
        return nullptr;
    }
    const int mesh = model.nodes[size_t(node)].mesh;
    return mesh >= 0 && size_t(mesh) < model.meshes.size() ? &model.meshes[size_t(mesh)] : nullptr;
}

}  // namespace

scene::Material nodeMaterial(const scene::Model& model, int node, float alpha) {
    scene::Material m;
    const scene::Mesh* mesh = nodeMesh(model, node);
    if (mesh && !mesh->primitives.empty()) {
        if (scene::Material* own = model.material(mesh->primitives.front().material)) {
            m = *own;
            // The copy still refers to the model's own material; sceneMaterial clears this link.
            m.source = own;
        }
    }
    m.blend = 2;
    m.depthWrite = false;
    m.alphaSource = 2;
    // Clamped before the conversion, since a negative float does not fit an unsigned type and a
    // value above 1 would overflow the top byte. Alpha 0.5 becomes 127, giving the factor
    // 0x7FFFFFFF: white, with just the alpha changed.
    const uint32_t a = uint32_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    m.textureFactor = (a << 24) | 0xFFFFFFu;
    return m;
}

void submitNode(render::RenderWorld& world, const scene::Model& model, int node, const Mat4& matrix,
                const scene::Material* material, bool blended, float alphaScale) {
    const scene::Mesh* mesh = nodeMesh(model, node);
    if (!mesh) {
        return;
    }
    for (const scene::Primitive& prim : mesh->primitives) {
        const scene::Material* m = material ? material : model.material(prim.material);
        if (!m) {
            continue;
        }
        render::MeshInstance instance;
        instance.primitive = &prim;
        instance.material = m;
        instance.world = matrix;
        instance.alphaScale = alphaScale;
        // A transparent mesh goes to pass 1 even when the caller did not ask for blending.
        instance.pass = blended || mesh->transparent ? 1 : 0;
        world.meshInstances.push_back(instance);
    }
}

void submitNodeMeshesDefault(render::RenderWorld& world, const scene::Model& model, int node, const Mat4& matrix,
                             const scene::Material* material, bool blended) {
    submitNode(world, model, node, matrix, material, blended, 1.0f);
}

}  // namespace vexa::gameplay
