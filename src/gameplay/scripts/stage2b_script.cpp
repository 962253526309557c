// The disco's rig at load, its see-through wall, its fog and its drawing.
#include "gameplay/scripts/stage2b_script.h"

#include "core/base/log.h"
#include "gameplay/objects/node_submit.h"
#include "gameplay/stage/stage.h"
#include "gl/texture_cache.h"
#include "models/model_data.h"
#include "render/render_world.h"
#include "state/game_context.h"

namespace vexa::gameplay {

namespace {

// The two tables are paired by index: head i and ray i are drawn with the same headWorld[i], so
// reordering one means reordering the other.
constexpr const char* kHeadNames[4] = {"fari04", "fari03", "fari02", "fari01"};
constexpr const char* kRayNames[4] = {"lightray04", "lightray03", "lightray02", "lightray01"};

scene::Material firstMaterial(const scene::Model& model, int node) {
    const scene::Node& n = model.nodes[size_t(node)];
    // A node may carry no mesh, or a mesh without primitives; the caller then gets a default
    // material. Otherwise the first primitive's material stands for the whole node.
    if (n.mesh >= 0 && !model.meshes[size_t(n.mesh)].primitives.empty()) {
        if (const scene::Material* first = model.material(model.meshes[size_t(n.mesh)].primitives.front().material)) {
            return *first;
        }
    }
    return {};
}

// The ray look: additive, unlit, unfogged, drawn over the scene without writing depth.
scene::Material rayLook(const scene::Model& model, int node) {
    return withTechnique(firstMaterial(model, node), "KOVR_LightRay");
}

// The node of that name, marked as the script's to draw; -1 when the model lacks it.
int claimNode(Stage& stage, const char* name) {
    const int node = stage.sceneModel->findNode(name);
    // A node beyond the owner list is still returned, only without the mark.
    if (node >= 0 && size_t(node) < stage.nodeOwner.size()) {
        stage.nodeOwner[size_t(node)] = OwnerScript;
    }
    return node;
}

}  // namespace

Stage2bScript::~Stage2bScript() = default;

void Stage2bScript::onLoad(Stage& stage) {
    if (!stage.sceneModel) {
        logInfo("stage2b: disco rig (0 heads, floor missing)");
        return;
    }
    const scene::Model& model = *stage.sceneModel;
    int heads = 0;
    bool rayMade = false;
    for (int i = 0; i < 4; ++i) {
        headNodes[i] = claimNode(stage, kHeadNames[i]);
        rayNodes[i] = claimNode(stage, kRayNames[i]);
        heads += headNodes[i] >= 0 ? 1 : 0;
        // The four rays share one material, built from the first ray the model has. If lightray04
        // is missing, lightray03 supplies it.
        if (rayNodes[i] >= 0 && !rayMade) {
            rayMaterial = rayLook(model, rayNodes[i]);
            rayMade = true;
        }
    }
    extraRayNode = claimNode(stage, "lightray05");
    if (extraRayNode >= 0) {
        extraRayMaterial = rayLook(model, extraRayNode);
    }
    floorNode = claimNode(stage, "pista01");
    if (floorNode >= 0) {
        floorMaterial = firstMaterial(model, floorNode);
    }
    // Without a texture cache the two floor textures keep the values they had.
    if (gl::TextureCache* textures = stage.context->textures) {
        floorTextureA = textures->get("discog2.bmp");
        floorTextureB = textures->get("discog3.bmp");
    }
    for (int i = 0; i < 4; ++i) {
        // The timers start apart, at 0, 0.2, 0.4 and 0.6, so that the four heads do not begin in
        // step.
        blinkTimer[i] = 0.2f * float(i);
    }
    logInfo("stage2b: disco rig ({} heads, floor {})", heads, floorNode >= 0 ? "ok" : "missing");
}

void Stage2bScript::bossUpdate(Stage& stage, float dt, int phase) {
    (void)dt, (void)phase;
    // After checkpoint 0 the wall keeps the state it last had.
    if (stage.checkpoint != 0) {
        return;
    }
    bool on = false;
    for (const Hero* hero : stage.world.heroes) {
        // One hero beyond x -4.7 is enough to turn the see-through on; with no heroes it is off.
        on = on || hero->position.x < -4.7f;
    }
    SeeThroughMesh* first = nullptr;
    for (SeeThroughMesh& see : stage.seeThroughMeshes) {
        if (see.mesh == "murotras01" && !first) {
            first = &see;
        }
    }
    // The first wall of that name speaks for all of them, as the loop below sets them together.
    // Without such a wall, first is null and counts as off.
    if (on == (first && first->on)) {
        return;
    }
    for (SeeThroughMesh& see : stage.seeThroughMeshes) {
        if (see.mesh == "murotras01") {
            see.on = on;
        }
    }
}

void Stage2bScript::preRender(Stage& stage, render::RenderWorld& world) {
    (void)stage;
    // The fog is copied from the script's fields at every call, so a change to them shows at the
    // next one.
    world.fogEnabled = true;
    world.fogColor = {fogColour[0], fogColour[1], fogColour[2]};
    world.fogStart = fogStart;
    world.fogEnd = fogEnd;
}

void Stage2bScript::render(Stage& stage, render::RenderWorld& world) {
    if (!stage.sceneModel) {
        return;
    }
    const scene::Model& model = *stage.sceneModel;
    // Call this only with a node that was found: -1 cast to size_t would index far past the end of
    // the pose.
    const auto rest = [&](int node) { return stage.scenePose.world[size_t(node)]; };
    for (int i = 0; i < 4; ++i) {
        if (headNodes[i] >= 0) {
            submitNodeMeshesDefault(world, model, headNodes[i], headWorld[i], nullptr, false);
        }
        // The ray takes its head's matrix, not its own rest pose, so the beam moves with the lamp.
        // Hiding a ray leaves its head drawn.
        if (rayNodes[i] >= 0 && rayVisible[i]) {
            submitNodeMeshesDefault(world, model, rayNodes[i], headWorld[i], &rayMaterial, true);
        }
    }
    if (extraRayNode >= 0) {
        submitNodeMeshesDefault(world, model, extraRayNode, rest(extraRayNode), &extraRayMaterial, true);
    }
    if (floorNode >= 0) {
        // The texture is chosen at each draw and replaces the one copied from the model, so
        // flipping floorAlt is all it takes to change the floor's pattern.
        floorMaterial.texture = floorAlt ? floorTextureB : floorTextureA;
        submitNodeMeshesDefault(world, model, floorNode, rest(floorNode), &floorMaterial, false);
    }
}

}  // namespace vexa::gameplay
