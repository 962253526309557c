// Model::submit: a posed model into the frame's mesh instances. It lives with the renderer, which
// owns the RenderWorld, so the models library never reaches up into the render library.
#include "models/model_data.h"

#include "render/render_world.h"

namespace vexa::scene {

void Model::submit(render::RenderWorld& world, const Pose& pose, float alphaScale) const {
    for (size_t n = 0; n < nodes.size(); ++n) {
        const Node& node = nodes[n];
        if (node.mesh < 0) {
            continue;
        }
        const Mesh& mesh = meshes[size_t(node.mesh)];
        for (const Primitive& prim : mesh.primitives) {
            render::MeshInstance instance;
            instance.primitive = &prim;
            instance.material = material(prim.material);
            instance.world = pose.world[n];
            if (prim.skinned && node.skin >= 0 && !pose.skin.empty()) {
                instance.bones = pose.skin.data();
                instance.boneCount = static_cast<int32_t>(pose.skin.size());
            }
            instance.alphaScale = alphaScale;
            instance.pass = mesh.transparent ? 1 : 0;
            world.meshInstances.push_back(instance);
        }
    }
}

}  // namespace vexa::scene
