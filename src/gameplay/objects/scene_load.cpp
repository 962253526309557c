// Loading the stage scene: the stage model, the .x scene and the motion set, then the extras the
// description hangs on their nodes (hidden, extern, animated, see-through, light-ray and puddle
// meshes), the smokes and the light sprites.
#include "core/assets/assets.h"
#include "core/base/log.h"
#include "core/base/number_text.h"
#include "core/base/whole_file.h"
#include "core/settings/settings.h"
#include "gameplay/stage/stage.h"
#include "gameplay/stage/stage_json.h"
#include "gl/texture_cache.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

using nlohmann::json;

// The size test comes first so that the subtraction cannot wrap when the text is shorter than the
// ending.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Null covers missing services as well as a failed load. loadModels treats that as fatal for the
// stage model and as acceptable for the .x scene.
std::unique_ptr<scene::Model> loadModel(GameContext& context, const char* group, const std::string& name) {
    auto model = std::make_unique<scene::Model>();
    if (!context.assets || !context.textures || !model->load(context.assets->modelPath(group, name), *context.textures)) {
        return nullptr;
    }
    return model;
}

// Drawing reads pose.world, so the world matrices are filled in here, right after the rest pose is
// taken.
scene::Pose restPoseWithWorld(const scene::Model& model) {
    scene::Pose pose = model.restPose();
    model.worldMatrices(pose, Mat4());
    return pose;
}

// The latest final key over the channels, in seconds, or 0 when there are no keys. It relies on
// each channel's times being in ascending order, as it looks only at the last one.
float lastKeyTime(const PropMotion& motion) {
    float last = 0.0f;
    for (const scene::Channel* channel : motion.channels) {
        if (!channel->times.empty()) {
            last = std::max(last, channel->times.back());
        }
    }
    return last;
}

// The first primitive of the node's mesh that has a material, or null.
const scene::Material* nodeFirstMaterial(const scene::Model& model, int node, bool firstPrimitiveOnly) {
    // A node without a mesh, or out of range, has no material; the checks also guard the indexing
    // below.
    if (node < 0 || size_t(node) >= model.nodes.size() || model.nodes[size_t(node)].mesh < 0) {
        return nullptr;
    }
    for (const scene::Primitive& prim : model.meshes[size_t(model.nodes[size_t(node)].mesh)].primitives) {
        if (const scene::Material* m = model.material(prim.material)) {
            return m;
        }
        // With firstPrimitiveOnly the search ends here, so a first primitive without a material
        // gives null even if a later one has one.
        if (firstPrimitiveOnly) {
            break;
        }
    }
    return nullptr;
}

}  // namespace

// Holds references to the stage and its description, so both must outlive it. The steps depend on
// each other and loadScene fixes their order: models, motion set, node owners, then the extras.
// Required keys are read with at(), which throws when they are absent.
struct SceneLoader {
    Stage& stage;
    const json& d;

    bool loadModels();
    void chooseMotionSet();
    void loadExternMeshes();
    void applyStillOverlay();
    void loadMeshAnims();
    void loadSeeThrough();
    void loadLightRays();
    void loadPuddles();
    void startSmokes();
    void loadLightSprites();

    // Dereferences motionSet, so callers must first have checked that chooseMotionSet found one.
    PropMotion motionOf(const std::string& mesh) const {
        return findMotion(*stage.motionSet, stage.motionSet->findNode(mesh));
    }
};

// Only the stage model is required: without it the load fails, while a missing .x scene leaves
// xSceneModel null and the features that need it switched off.
bool SceneLoader::loadModels() {
    GameContext& context = *stage.context;
    const json meshes = d.contains("meshes") ? d["meshes"] : json::object();
    // The name defaults to the stage's own with ".mme". Its ending picks the asset group, so "a.x"
    // is looked up under "x" and "a.mme" under "stages".
    const std::string stageName = stringOr(meshes, "stage", stage.name + ".mme");
    stage.sceneModel = loadModel(context, endsWith(stageName, ".x") ? "x" : "stages", stageName);
    if (!stage.sceneModel) {
        return false;
    }
    stage.scenePose = restPoseWithWorld(*stage.sceneModel);
    // Without an "x" key the stage's own name is tried. A value that is not a string, such as
    // null, turns the .x scene off without a warning.
    const json xName = meshes.contains("x") ? meshes["x"] : json(stage.name + ".x");
    if (xName.is_string()) {
        stage.xSceneModel = loadModel(context, "x", xName.get<std::string>());
        if (stage.xSceneModel) {
            stage.xScenePose = restPoseWithWorld(*stage.xSceneModel);
        } else {
            logWarn("stage {}: no .x scene ({})", stage.name, xName.get<std::string>());
        }
    }
    return true;
}

// Sets motionSet and motionPose as a pair from the same model, as sampling needs both. They point
// into the stage's models, so they are valid only while those live. If neither model has
// animations, both are left as they were and the loaders that need motions skip their entries.
void SceneLoader::chooseMotionSet() {
    // The .x scene wins when both models carry animations.
    if (stage.xSceneModel && !stage.xSceneModel->animations.empty()) {
        stage.motionSet = stage.xSceneModel.get();
        stage.motionPose = &stage.xScenePose;
    } else if (!stage.sceneModel->animations.empty()) {
        stage.motionSet = stage.sceneModel.get();
        stage.motionPose = &stage.scenePose;
        logInfo("stage {}: prop motions from the .mme MotionSet ({} channels)", stage.name,
                stage.sceneModel->animations.front().channels.size());
    }
}

// Each mesh found becomes a looping ExternMesh and its node leaves the static pass.
void SceneLoader::loadExternMeshes() {
    const bool overlay = stage.context->assets && !stage.context->assets->overlay().empty();
    for (const json& entry : listOr(d, "externMeshes")) {
        const std::string mesh = entry.at("mesh").get<std::string>();
        const int node = stage.sceneModel->findNode(mesh);
        // Skipping before the owner is changed leaves the node where it was, so without a motion
        // set the static pass can still draw the mesh in its rest place.
        if (node < 0 || !stage.motionSet) {
            continue;
        }
        ExternMesh extern_;
        extern_.node = node;
        extern_.mesh = mesh;
        // Without this the static pass would draw the mesh a second time at rest. It also replaces
        // OwnerNobody, so a mesh listed in "hideMeshes" too is drawn by the extern loop.
        stage.nodeOwner[size_t(node)] = OwnerAnimated;
        extern_.motion = motionOf(mesh);
        const float last = lastKeyTime(extern_.motion);
        // Key times are seconds and the loop length is in frames: a last key at 2.0 gives 60
        // frames unless the entry sets its own length.
        extern_.loopFrames = floatOr(entry, "frames", last * 30.0f);
        extern_.still = boolOr(entry, "stillWithOverlay", false) && overlay;
        extern_.motionStart = extern_.motion.sample(*stage.motionSet, *stage.motionPose, 0.0f);
        // This sample serves only the log line below. It is taken at half the last key time, even
        // when "frames" sets another loop length.
        const Mat4 mid = extern_.motion.sample(*stage.motionSet, *stage.motionPose, last * 0.5f);
        const float moves = (mid.translationPart() - extern_.motionStart.translationPart()).length();
        logInfo("stage {}: extern mesh {} loops {:.0f} frames, moves {:.2f} by mid-loop", stage.name, mesh,
                extern_.loopFrames, moves);
        stage.externMeshes.push_back(std::move(extern_));
    }
}

// Marks meshes named in the overlay's file as still. It must run after loadExternMeshes, whose
// list it searches, and it only ever sets the flag, so a mesh already still stays so.
void SceneLoader::applyStillOverlay() {
    if (!stage.context->assets || stage.context->assets->overlay().empty()) {
        return;
    }
    const std::filesystem::path path =
        stage.context->assets->overlay() / "gamedata" / "stages" / (stage.name + ".still.json");
    const std::optional<std::string> text = readFileBytes(path);
    if (!text) {
        return;
    }
    json still;
    // A malformed file is logged and ignored; the stage goes on loading with the flags it had.
    try {
        still = json::parse(*text);
    } catch (const json::parse_error& error) {
        logError("stage {}: still overlay {}: {}", stage.name, path.string(), error.what());
        return;
    }
    for (const json& name : listOr(still, "meshes")) {
        if (!name.is_string()) {
            continue;
        }
        // The loop does not stop at the first match, so several extern entries for the same mesh
        // all become still.
        for (ExternMesh& mesh : stage.externMeshes) {
            if (mesh.mesh == name.get<std::string>()) {
                mesh.still = true;
                logInfo("stage {}: extern mesh {} still (its animation off: {})", stage.name, mesh.mesh, path.string());
            }
        }
    }
}

// Prepares the animations without starting them: frame keeps its default of -1, which the update
// skips and the draw shows as frame 0.
void SceneLoader::loadMeshAnims() {
    for (const json& entry : listOr(d, "meshAnims")) {
        MeshAnim anim;
        anim.id = stringOr(entry, "id", "");
        const std::string mesh = entry.at("mesh").get<std::string>();
        const int node = stage.sceneModel->findNode(mesh);
        if (node < 0 || !stage.motionSet) {
            continue;
        }
        stage.nodeOwner[size_t(node)] = OwnerAnimated;
        anim.node = node;
        anim.motion = motionOf(mesh);
        anim.motionStart = anim.motion.sample(*stage.motionSet, *stage.motionPose, 0.0f);
        // Without "frames" the length is 0, and updateMeshAnimCues then counts the animation as
        // ended from frame 0 on.
        anim.frames = floatOr(entry, "frames", 0.0f);
        anim.removeAtEnd = boolOr(entry, "removeAtEnd", false);
        anim.fadeFrom = floatOr(entry, "fadeFrom", -1.0f);
        anim.cues = listOr(entry, "cues");
        // One flag per cue, at the same index, so that each cue sounds once.
        anim.cueFired.assign(anim.cues.size(), false);
        stage.meshAnims.push_back(std::move(anim));
    }
}

// Builds two materials per mesh up front, so that drawing only has to choose between them by the
// on flag.
void SceneLoader::loadSeeThrough() {
    const json* list = memberOf(d, "seeThrough");
    if (!list) {
        return;
    }
    for (const auto& [name, value] : list->items()) {
        // Keys that start with "//" are comments in the description, not mesh names.
        if (name.rfind("//", 0) == 0) {
            continue;
        }
        const int node = stage.sceneModel->findNode(name);
        if (node < 0 || stage.sceneModel->nodes[size_t(node)].mesh < 0) {
            logWarn("stage {}: see-through mesh {} not found", stage.name, name);
            continue;
        }
        // Looks past primitives without a material. If none has one, the mesh is skipped and its
        // node keeps its current owner.
        const scene::Material* own = nodeFirstMaterial(*stage.sceneModel, node, false);
        if (!own) {
            continue;
        }
        SeeThroughMesh see;
        see.mesh = name;
        see.node = node;
        scene::Material m = *own;
        // The copy points back at the model's own material, so it depends on sceneModel staying
        // loaded.
        m.source = const_cast<scene::Material*>(own);
        const json* given = memberOf(value, "material");
        if (given) {
            // The current colour is passed as the fallback, so a key that is absent changes
            // nothing. A colour given with three numbers gets alpha 1 and not the material's old
            // alpha.
            const auto copy = [&](const char* key, float (&out)[4]) {
                const std::array<float, 4> c = jsonColor(*given, key, {out[0], out[1], out[2], out[3]});
                std::copy(c.begin(), c.end(), out);
            };
            copy("diffuse", m.diffuse);
            copy("ambient", m.ambient);
            copy("specular", m.specular);
            copy("emissive", m.emissive);
            m.power = floatOr(*given, "power", m.power);
        }
        see.material = withTechnique(m, "KOVR_1LT");
        // Built from see.material, so the colours read from the description carry over.
        // withTechnique changes only the name for "KOVR_1LT", but turns depth writing off and
        // blending on for this one.
        see.seeThroughMaterial = withTechnique(see.material, "KOVR_1LTAld");
        see.on = boolOr(value, "on", false);
        stage.nodeOwner[size_t(node)] = OwnerSeeThrough;
        stage.seeThroughMeshes.push_back(std::move(see));
    }
}

// Takes the ray meshes out of the static pass. They all share one material, made from the last
// listed mesh whose first primitive has one.
void SceneLoader::loadLightRays() {
    for (const json& entry : listOr(d, "lightRays")) {
        const int node = stage.sceneModel->findNode(entry.at("mesh").get<std::string>());
        if (node < 0) {
            continue;
        }
        stage.nodeOwner[size_t(node)] = OwnerLightRay;
        stage.lightRayNodes.push_back(node);
        if (const scene::Material* m = nodeFirstMaterial(*stage.sceneModel, node, true)) {
            stage.lightRayMaterial = withTechnique(*m, "KOVR_LightRay");
        }
    }
}

// Puddles need three things: a description entry, an .x scene and enough atmosphere detail. Their
// nodes come from the .x model, so nodeOwner, which covers the stage model, is not touched.
void SceneLoader::loadPuddles() {
    const json* puddles = memberOf(d, "puddles");
    const Settings* settings = stage.context->settings;
    // Without settings the default value of the field decides. The minimum defaults to 1, so a
    // detail of 0 means no puddles unless the description lowers it.
    const int detail = settings ? settings->atmosphereDetail : Settings().atmosphereDetail;
    if (!puddles || !stage.xSceneModel || detail < intOr(*puddles, "minAtmosphereDetail", 1)) {
        return;
    }
    const scene::Model& x = *stage.xSceneModel;
    for (const json& name : listOr(*puddles, "meshes")) {
        const std::string mesh = name.get<std::string>();
        const int node = x.findNode(mesh);
        if (node < 0) {
            continue;
        }
        const int meshIndex = x.nodes[size_t(node)].mesh;
        // Only the first primitive is examined: it must have texture coordinates for the mesh to
        // be accepted, and it also supplies the base material.
        const scene::Primitive* first =
            meshIndex >= 0 && !x.meshes[size_t(meshIndex)].primitives.empty() ? &x.meshes[size_t(meshIndex)].primitives[0]
                                                                              : nullptr;
        if (!first || !first->hasTexcoords) {
            logWarn("stage {}: puddle {} has no UVs in the glb, not drawn", stage.name, mesh);
            continue;
        }
        stage.puddleNodes.push_back(node);
        // A technique name marks the shared material as built. The first accepted puddle builds it
        // and later ones only add their node.
        if (!stage.puddleMaterial.technique.empty()) {
            continue;
        }
        const scene::Material* own = x.material(first->material);
        // The description's technique sets the blend states first; texture, colours and lighting
        // are then set over whatever the mesh's material had.
        scene::Material m = withTechnique(own ? *own : scene::Material(), stringOr(*puddles, "renderState", "KOVR_1LTAlp"));
        m.texture = stage.context->textures ? stage.context->textures->get(stringOr(*puddles, "texture", "splash1.tga"))
                                            : nullptr;
        std::fill(std::begin(m.diffuse), std::end(m.diffuse), 1.0f);
        std::fill(std::begin(m.ambient), std::end(m.ambient), 0.0f);
        std::fill(std::begin(m.specular), std::end(m.specular), 0.0f);
        std::fill(std::begin(m.emissive), std::end(m.emissive), 0.0f);
        m.power = 15.0f;
        m.lighting = true;
        stage.puddleMaterial = std::move(m);
    }
}

// Starts at most one smoke per slot, so a count above the number of slots is cut down. The three
// lists grow together and must keep matching indices.
void SceneLoader::startSmokes() {
    const json* smokes = memberOf(d, "smokes");
    if (!smokes) {
        return;
    }
    const int n = intOr(*smokes, "count", 0);
    for (int l = 0; l < n && size_t(l) < stage.smokeSlots.size(); ++l) {
        fx::SpriteSet::Handle smoke = fx::SpriteSet::create();
        fx::fillEffect(stage.effects, smoke.get(), 8);
        fx::SpriteSet::setDrawOrder(smoke.get(), 6);
        stage.smokes.push_back(std::move(smoke));
        // Start times are staggered by 0.1, so the fourth smoke begins at 0.3 and the smokes do
        // not move in step.
        stage.smokeTimes.push_back(float(l) * 0.1f);
        stage.smokePositions.push_back(stage.smokeSlots[size_t(l)]);
    }
}

// Each sprite is a single textured quad with one key at time 0, so it does not animate. Its
// vertices are stored as given, and the entry's position is passed separately through setTime.
void SceneLoader::loadLightSprites() {
    for (const json& entry : listOr(d, "lightSprites")) {
        fx::SpriteFrame frame;
        if (stage.context->textures) {
            frame.texture = stage.context->textures->get(stringOr(entry, "texture", "light1.bmp"));
        }
        const json& vertices = entry.at("vertices");
        // at() throws when an entry has fewer than four vertices; further ones are ignored.
        for (size_t k = 0; k < 4; ++k) {
            const json& v = vertices.at(k);
            const Vec3 pos = jsonVec3(v.at("pos"));
            const json& uv = v.at("uv");
            // "color" is preferred over "diffuse". Both are hexadecimal text, and opaque white is
            // used when neither is present.
            const std::string colour = v.contains("color") ? v["color"].get<std::string>()
                                                           : stringOr(v, "diffuse", "0xffffffff");
            frame.vertices[k] = {pos.x, pos.y, pos.z, stoul32(colour, 16), jsonFloat(uv.at(0)), jsonFloat(uv.at(1))};
        }
        fx::SpriteSet::Handle sprite = fx::SpriteSet::create();
        fx::SpriteSet::setDrawOrder(sprite.get(), 11);
        fx::SpriteSet::addKey(sprite.get(), 0.0f, frame);
        fx::SpriteSet::setTime(sprite.get(), 0.0f, jsonVec3(entry.at("position")));
        stage.lightSprites.push_back(std::move(sprite));
    }
}

// Fails only when the stage model cannot be loaded; the extras that are not found are skipped.
bool Stage::loadScene() {
    SceneLoader loader{*this, description->description};
    if (!loader.loadModels()) {
        return false;
    }
    loader.chooseMotionSet();
    // Must come after the models and before the loaders, which write nodeOwner by node index
    // without checking its size.
    nodeOwner.assign(sceneModel->nodes.size(), OwnerScene);
    // Hiding runs first so that the loaders below can still claim a hidden node for themselves.
    for (const json& name : listOr(description->description, "hideMeshes")) {
        const int node = sceneModel->findNode(name.get<std::string>());
        if (node >= 0) {
            nodeOwner[size_t(node)] = OwnerNobody;
        }
    }
    loader.loadExternMeshes();
    loader.applyStillOverlay();
    loader.loadMeshAnims();
    loader.loadSeeThrough();
    loader.loadLightRays();
    loader.loadPuddles();
    loader.startSmokes();
    loader.loadLightSprites();
    return true;
}

}  // namespace vexa::gameplay
