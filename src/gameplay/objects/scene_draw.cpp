// Drawing the scene and the props into the frame: the static meshes, every visible prop at its
// animated place (faded when broken, dirtied when a wreck, with its glass), the extern meshes and
// mesh animations, the see-through meshes, the light rays and the puddles.
#include "core/base/log.h"
#include "gameplay/objects/node_submit.h"
#include "gameplay/stage/stage.h"
#include "gameplay/stage/stage_json.h"
#include "gl/texture_cache.h"
#include "models/model_data.h"
#include "render/render_world.h"
#include "state/game_context.h"

#include <algorithm>
#include <cstdlib>

namespace vexa::gameplay {

namespace {

// The prop whose placement the trace prints, -1 for none (VEXA_TRACE_PROPANIM, read once).
int tracedProp() {
    // The static is set by the first call and kept, so later changes to the variable go unseen.
    // Text that is not a number goes through atoi as 0 and traces prop 0.
    static const int prop = [] {
        const char* text = std::getenv("VEXA_TRACE_PROPANIM");
        return text ? std::atoi(text) : -1;
    }();
    return prop;
}

// The range checks come first because callers pass -1 for "no node"; only then is it allowed to
// index the nodes.
bool hasMesh(const scene::Model& model, int node) {
    return node >= 0 && size_t(node) < model.nodes.size() && model.nodes[size_t(node)].mesh >= 0;
}

// Null when the node has no mesh or the mesh no primitives, so callers must have a default
// material ready.
const scene::Material* firstPrimitiveMaterial(const scene::Model& model, int node) {
    if (!hasMesh(model, node)) {
        return nullptr;
    }
    const scene::Mesh& mesh = model.meshes[size_t(model.nodes[size_t(node)].mesh)];
    return mesh.primitives.empty() ? nullptr : model.material(mesh.primitives.front().material);
}

// A node outside the pose gets a default matrix instead of an out-of-range read.
Mat4 nodeWorld(const scene::Pose& pose, int node) {
    return node >= 0 && size_t(node) < pose.world.size() ? pose.world[size_t(node)] : Mat4();
}

}  // namespace

// The body is submitted in one of three ways: faded when broken, with a dirt texture when it is a
// wreck, otherwise with its own materials. Glass follows at the same placement.
void Stage::drawProp(render::RenderWorld& out, size_t index) {
    const Prop& prop = props[index];
    Mat4 placed = nodeWorld(scenePose, prop.node);
    // A sampled motion replaces the rest placement. Frames run at 30 a second and sample() takes
    // seconds, so frame 45 is sampled at 1.5. For a still prop a negative frame counts as 0.
    if (motionSet && prop.motion.animated()) {
        const float frame = prop.anim == PropStill ? std::max(prop.frame, 0.0f) : prop.frame;
        placed = prop.motion.sample(*motionSet, *motionPose, frame / 30.0f);
    }
    if (tracedProp() == int(index)) {
        logInfo("prop {} anim {} t {:.1f} at ({:.4f},{:.4f},{:.4f})", index, prop.anim, prop.frame, placed.m[12],
                placed.m[13], placed.m[14]);
    }
    // Model and node must switch together, since xSceneNode indexes only the .x model. The
    // placement still comes from prop.node or the motion, whichever model gives the mesh.
    const bool fromX = prop.xSceneNode >= 0 && xSceneModel;
    const scene::Model& model = fromX ? *xSceneModel : *sceneModel;
    const int node = fromX ? prop.xSceneNode : prop.node;
    // Submission takes a pointer to the material, so one built here is handed to frameMaterials
    // instead of being left in a local that ends with the call.
    if (prop.broken) {
        submitNode(out, model, node, placed, frameMaterials.keep(nodeMaterial(model, node, prop.alpha)), true, 1.0f);
    } else if (prop.detailTexture) {
        // The model's material is copied before it is changed, so other users of the same material
        // keep their look.
        const scene::Material* own = firstPrimitiveMaterial(model, node);
        scene::Material m = own ? *own : scene::Material();
        const nlohmann::json* cars = memberOf(description->description, "carExplosions");
        const std::string detail = cars ? stringOr(*cars, "detailTexture", "sporco.bmp") : "sporco.bmp";
        m.detailTexture = context->textures ? context->textures->get(detail) : nullptr;
        // The name is set directly and not through withTechnique, so the blend and depth states
        // stay those of the copied material.
        m.technique = "KOVR_1LT2Blf";
        submitNode(out, model, node, placed, frameMaterials.keep(std::move(m)), false, 1.0f);
    } else {
        submitNode(out, model, node, placed, nullptr, false, 1.0f);
    }
    // Glass is a separate .x node. It shares the prop's alpha only while the prop is broken;
    // otherwise it is built with alpha 1.
    if (prop.glassNode >= 0 && xSceneModel) {
        scene::Material glass = nodeMaterial(*xSceneModel, prop.glassNode, prop.broken ? prop.alpha : 1.0f);
        glass.alphaSource = prop.broken ? 3 : 0;
        submitNode(out, *xSceneModel, prop.glassNode, placed, frameMaterials.keep(std::move(glass)), true, 1.0f);
    }
}

void Stage::drawMeshAnim(render::RenderWorld& out, const MeshAnim& anim) {
    // An animation that has not started (frame -1) is drawn at frame 0, and one that ran past its
    // end holds its last frame.
    const float f = anim.frame < 0.0f ? 0.0f : std::min(anim.frame, anim.frames);
    const Mat4 placed = motionSet ? anim.motion.sample(*motionSet, *motionPose, f / 30.0f) : Mat4();
    // Requiring fadeFrom below frames keeps the division from being by zero. With fadeFrom 30 and
    // frames 60, frame 45 gives alpha 0.5, stored as 127 in the top byte: 0x7FFFFFFF.
    if (anim.fadeFrom >= 0.0f && f > anim.fadeFrom && anim.fadeFrom < anim.frames) {
        const float alpha = 1.0f - (f - anim.fadeFrom) / (anim.frames - anim.fadeFrom);
        const scene::Material* own = firstPrimitiveMaterial(*sceneModel, anim.node);
        scene::Material m = own ? *own : scene::Material();
        m.depthWrite = false;
        m.blend = 2;
        m.textureFactor = (uint32_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f) << 24) | 0xFFFFFFu;
        m.alphaSource = 3;
        submitNode(out, *sceneModel, anim.node, placed, frameMaterials.keep(std::move(m)), true, 1.0f);
    } else {
        submitNode(out, *sceneModel, anim.node, placed, nullptr, false, 1.0f);
    }
}

// Nodes are shared out by nodeOwner: the static pass draws only OwnerScene, and the later loops
// draw from their own lists. The frame's material store is restarted before the early return, so
// it happens with or without a scene.
void Stage::drawScene(render::RenderWorld& out) {
    frameMaterials.startFrame();
    if (!sceneModel) {
        return;
    }
    const scene::Model& model = *sceneModel;
    // scenePose.world is indexed without a check here, so the pose must hold a matrix for each
    // node of the model.
    for (size_t n = 0; n < model.nodes.size() && n < nodeOwner.size(); ++n) {
        if (model.nodes[n].mesh >= 0 && nodeOwner[n] == OwnerScene) {
            submitNode(out, model, int(n), scenePose.world[n], nullptr, false, 1.0f);
        }
    }
    for (size_t i = 0; i < props.size(); ++i) {
        if (!props[i].gone && !props[i].hidden && props[i].node >= 0) {
            drawProp(out, i);
        }
    }
    for (const ExternMesh& mesh : externMeshes) {
        // A still mesh is sampled at 0 although updateExternMeshes keeps advancing its frame.
        const float t = mesh.still ? 0.0f : mesh.frame / 30.0f;
        const Mat4 placed = motionSet ? mesh.motion.sample(*motionSet, *motionPose, t) : Mat4();
        submitNode(out, model, mesh.node, placed, nullptr, false, 1.0f);
    }
    for (const MeshAnim& anim : meshAnims) {
        if (!anim.done) {
            drawMeshAnim(out, anim);
        }
    }
    // The on flag picks the material and is also passed to submitNode, so the two stay in step.
    for (const SeeThroughMesh& see : seeThroughMeshes) {
        submitNode(out, model, see.node, nodeWorld(scenePose, see.node), see.on ? &see.seeThroughMaterial : &see.material,
                   see.on, 1.0f);
    }
    for (const int node : lightRayNodes) {
        submitNode(out, model, node, nodeWorld(scenePose, node), &lightRayMaterial, true, 1.0f);
    }
    if (xSceneModel) {
        // Puddle nodes index the .x model and need its pose; scenePose belongs to the other model.
        for (const int node : puddleNodes) {
            submitNode(out, *xSceneModel, node, nodeWorld(xScenePose, node), &puddleMaterial, true, 1.0f);
        }
    }
}

}  // namespace vexa::gameplay
