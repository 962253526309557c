/*
 * Loads the base version of a model beside the one in use and pairs their nodes by name, storing a
 * correction matrix per node. nodeMatrix later applies that correction to a world matrix of the
 * model in use. When bind returns early, the model and both lists stay empty, so active is false
 * and nodeMatrix returns world unchanged.
 */
#include "models/model_2001_binding.h"

#include "core/base/log.h"
#include "core/settings/settings.h"
#include "gl/texture_cache.h"
#include "core/assets/assets.h"

#include <filesystem>

namespace vexa::scene {

Mat4 modelNodeRestMatrix(const Model& m, int node) {
    if (node < 0 || size_t(node) >= m.nodes.size()) {
        return Mat4();
    }
    Pose pose = m.restPose();
    m.worldMatrices(pose, Mat4());
    return pose.world[size_t(node)];
}

Model2001Binding::Model2001Binding() = default;
Model2001Binding::~Model2001Binding() = default;

void Model2001Binding::bind(const Assets* assets, gl::TextureCache* textures, const Settings* gameSettings,
                            const Model& inUse, std::string_view name) {
    model.reset();
    nodeMap.clear();
    fixes.clear();
    settings = gameSettings;
    if (!assets || !textures) {
        return;
    }
    const std::filesystem::path inUsePath = assets->modelPath("x", name);
    const std::filesystem::path basePath = assets->baseModelPath("x", name);
    if (inUsePath == basePath || !std::filesystem::exists(basePath)) {
        return;
    }
    auto loaded = std::make_unique<Model>();
    if (!loaded->load(basePath, *textures)) {
        logWarn("{}: its 2001 model {} did not load", name, basePath.string());
        return;
    }
    // Nodes without a namesake keep -1 and the identity, so nodeMatrix leaves their world matrix
    // as it is.
    nodeMap.assign(inUse.nodes.size(), -1);
    fixes.assign(inUse.nodes.size(), Mat4());
    int matched = 0;
    for (size_t i = 0; i < inUse.nodes.size(); ++i) {
        const int t = loaded->findNode(inUse.nodes[i].name);
        if (t < 0) {
            continue;
        }
        nodeMap[i] = t;
        // Chosen so that the in-use node's rest matrix times the fix gives the 2001 node's rest
        // matrix. If the rests are pure shifts of 2 and 5 along x, the fix is a shift of 3, and a
        // node posed at 10 puts its 2001 partner at 13.
        fixes[i] = modelNodeRestMatrix(inUse, int(i)).inverse() * modelNodeRestMatrix(*loaded, t);
        ++matched;
    }
    model = std::move(loaded);
    logInfo("{}: its 2001 model for the classic pipeline ({} of {} nodes by name)", name, matched,
            inUse.nodes.size());
}

Mat4 Model2001Binding::nodeMatrix(int node, const Mat4& world) const {
    return node >= 0 && size_t(node) < fixes.size() ? world * fixes[size_t(node)] : world;
}

bool Model2001Binding::active() const { return model && settings && settings->renderPipeline == "classic"; }

}  // namespace vexa::scene
