/*
 * Runs a gameplay stage as scenery and draws it into a render world, cut down to what the camera
 * can see. prefetchStageBackdrop is called repeatedly until the loader has the stage's files;
 * makeStageBackdrop then loads the stage, stands it at checkpoint 0 and wraps it in a Backdrop.
 * The camera has to be set before render or preload, since both look from the stage's own camera.
 * preload draws a frame into a scratch world and lists what survived the cull, so warm-up and
 * drawing go by the same rules. The model paths of each stage are kept in one cache for the whole
 * run.
 */
#include "frontend/selection/stage_backdrop.h"

#include "core/assets/assets.h"
#include "core/base/log.h"
#include "core/math/mat4.h"
#include "gameplay/objects/stage_hints.h"
#include "gameplay/objects/stage_hud.h"
#include "gameplay/stage/stage.h"
#include "gl/texture_cache.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <unordered_set>

namespace vexa::frontend {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// In radians; its cosine, about 0.737, is what keepInstance compares against.
constexpr float kConeHalfAngle = 0.741825f;  // about 42.5 degrees
constexpr float kAlwaysNear = 6.0f;          // beyond an instance's radius
constexpr float kNeverFar = 80.0f;

// One list per stage for the whole run: the description is read once.
std::map<std::string, std::vector<fs::path>>& prefetchCache() {
    // Adding a stage to a std::map does not move the other entries, so the pointers
    // prefetchedBackdropModels hands out stay valid.
    static std::map<std::string, std::vector<fs::path>> cache;
    return cache;
}

bool endsWith(const std::string& text, const std::string& tail) {
    // The size check comes first because the unsigned subtraction would wrap for a text shorter
    // than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A scene name "<name>.x" of three or more characters is an "x" model; any other a stage model.
fs::path sceneModelPath(const Assets& assets, const std::string& name) {
    const bool xModel = name.size() >= 3 && endsWith(name, ".x");
    return assets.modelPath(xModel ? "x" : "stages", name);
}

// A missing file gives null and bad text a discarded value. Neither is an object, so
// backdropModels falls back to names built from the stage.
json readDescription(const Assets& assets, const std::string& stage) {
    std::ifstream in(assets.gameDataPath("stages/" + stage + ".json"), std::ios::binary);
    if (!in) return json();
    return json::parse(in, nullptr, false);
}

Vec3 mul3(const Mat4& m, const Vec3& v) {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Tests a bounding sphere against distance and cone. Instances without a primitive, or with bones,
// are kept because the primitive's resting bounds do not tell where they are drawn.
bool keepInstance(const render::MeshInstance& instance, const Vec3& eye, const Vec3& forward, float cosCone) {
    if (instance.primitive == nullptr || (instance.bones != nullptr && instance.boneCount > 0)) return true;
    const scene::Primitive& p = *instance.primitive;
    const Vec3 centre = instance.world.transformPoint((p.boundsMin + p.boundsMax) * 0.5f);
    // The radius is half the box's diagonal after the instance's rotation and scale. Half extents
    // of (3, 4, 0) at scale 1 give 5: such an instance is kept closer than 11 units, even behind
    // the eye, and dropped from 85 units on.
    const float radius = mul3(instance.world, (p.boundsMax - p.boundsMin) * 0.5f).length();
    const Vec3 d = centre - eye;
    const float distance = d.length();
    if (distance < radius + kAlwaysNear) return true;
    if (distance - radius >= kNeverFar) return false;
    const float seen = std::max(distance, 0.0001f);
    // The radius loosens the cone, so an instance whose centre lies outside can still be kept for
    // its edge. With radius 5 at distance 20 the limit falls from 0.737 to 0.487, or from about
    // 42.5 to about 61 degrees.
    return dot(d * (1.0f / seen), forward) > cosCone - radius / seen;
}

class Backdrop final : public StageBackdrop {
public:
    // Takes over the stage, which must not be null: the methods below use it unchecked.
    explicit Backdrop(std::unique_ptr<gameplay::Stage> stage) : stage_(std::move(stage)) {}

    // The stage camera holds no previous eye or target and no per-checkpoint offset: its eye,
    // wanted eye, target and focus are all it follows.
    void setCamera(const Vec3& eye, const Vec3& target) override {
        gameplay::StageCamera& camera = stage_->camera;
        camera.eye = camera.wantedEye = eye;
        camera.target = camera.focus = target;
    }

    void update(float dt) override { stage_->update(dt); }

    void render(render::RenderWorld& world) override {
        // Counted before the stage draws, so instances already in the world are not culled.
        const size_t first = world.meshInstances.size();
        // The view from the stage's camera; the stage's own drawing may set its own.
        world.view = Mat4::lookAt(stage_->camera.eye, stage_->camera.target, {0.0f, 1.0f, 0.0f});
        world.cameraPos = stage_->camera.eye;
        stage_->render(world);  // the stage's own lights and ambient, none added here
        world.stageList20.clear();
        // Must follow the stage's drawing: the cull reads the view and camera position from the
        // world, and the stage may have replaced those set above.
        cullBackdrop(world, first);
    }

    void preload(render::RenderWorld::Preload& out) override {
        render::RenderWorld scratch;
        render(scratch);
        const PreloadCount added = collectPreload(scratch, out);
        logInfo("stage backdrop: preload {} materials, {} meshes ({} drawn)", added.materials, added.primitives,
                scratch.meshInstances.size());
    }

private:
    std::unique_ptr<gameplay::Stage> stage_;
};

}  // namespace

// Lists the scene model first, then the "x" model, the title and the shared ones. For a stage "s1"
// described by an empty object that is s1.mme, s1.x and the five shared files, seven paths; the
// title is added only if there is an "intro" object. Without a usable description only s1.x and
// the shared files remain.
std::vector<fs::path> backdropModels(const Assets& assets, const json& description, const std::string& stage) {
    std::vector<fs::path> models;
    if (description.is_object()) {
        const auto found = description.find("meshes");
        const json meshes = found != description.end() ? *found : json::object();
        std::string scene = stage + ".mme";
        if (meshes.is_object() && meshes.contains("stage") && meshes["stage"].is_string()) {
            scene = meshes["stage"].get<std::string>();
        }
        models.push_back(sceneModelPath(assets, scene));
        if (meshes.is_object() && meshes.contains("x")) {
            // An "x" that is present but not a string means no such model at all; the default name
            // is used only when the key is absent.
            if (meshes["x"].is_string()) models.push_back(assets.modelPath("x", meshes["x"].get<std::string>()));
        } else {
            models.push_back(assets.modelPath("x", stage + ".x"));
        }
        const auto intro = description.find("intro");
        if (intro != description.end() && intro->is_object()) {
            std::string title = stage + "text.x";
            if (intro->contains("titleFile") && (*intro)["titleFile"].is_string()) {
                title = (*intro)["titleFile"].get<std::string>();
            }
            models.push_back(assets.modelPath("x", title));
        }
    } else {
        models.push_back(assets.modelPath("x", stage + ".x"));
    }
    for (const char* shared : {"poligonalgfx2.x", "powerups.x", "weapons.x", "poligonalgfx1.x", "arrows.x"}) {
        models.push_back(assets.modelPath("x", shared));
    }
    return models;
}

const std::vector<fs::path>* prefetchedBackdropModels(const std::string& stage) {
    const auto found = prefetchCache().find(stage);
    return found == prefetchCache().end() ? nullptr : &found->second;
}

bool prefetchStageBackdrop(GameContext& context, const std::string& stage) {
    auto& cache = prefetchCache();
    auto entry = cache.find(stage);
    // The fallback list for a missing or broken description is kept as well, so a later change to
    // the file is not noticed in this run.
    if (entry == cache.end()) {
        entry = cache.emplace(stage, backdropModels(*context.assets, readDescription(*context.assets, stage), stage))
                    .first;
    }
    bool ready = gameplay::preloadHudTextures(context);
    // The request stands left of the && so that it is made even when something before it is not
    // ready; the other way round, the loader would get the work piece by piece.
    ready = gameplay::preloadPortraits(context) && ready;
    for (const fs::path& path : entry->second) {
        std::error_code error;
        if (!fs::exists(path, error)) continue;  // nothing to make ahead: the stage does without it
        ready = scene::Model::prefetch(path, *context.textures) && ready;
    }
    return ready;
}

std::unique_ptr<StageBackdrop> makeStageBackdrop(GameContext& context, const std::string& stage) {
    auto made = std::make_unique<gameplay::Stage>(context, stage);
    // Both flags are set before load(), so the stage already has them while it loads.
    made->backdrop = true;
    made->silent = true;
    if (!made->load()) {
        logWarn("stage backdrop: {} did not load", stage);
        return nullptr;
    }
    made->jumpToCheckpoints({0}, 0.0f);
    return std::make_unique<Backdrop>(std::move(made));
}

// Closes the gaps in place and keeps the order. With first 2, six instances and number 3 dropped,
// 4 moves to 3, 5 moves to 4 and the list shrinks to five.
void cullBackdrop(render::RenderWorld& world, size_t first) {
    const Vec3 eye = world.cameraPos;
    const Mat4& v = world.view;
    // The third row of the view matrix is the viewing direction in world space.
    const Vec3 forward = Vec3{v[2], v[6], v[10]}.normalized();
    const float cosCone = std::cos(kConeHalfAngle);
    std::vector<render::MeshInstance>& list = world.meshInstances;
    size_t kept = first;
    for (size_t i = first; i < list.size(); ++i) {
        if (!keepInstance(list[i], eye, forward, cosCone)) continue;
        if (kept != i) list[kept] = list[i];
        ++kept;
    }
    list.resize(kept);
}

PreloadCount collectPreload(const render::RenderWorld& world, render::RenderWorld::Preload& out) {
    // Starts from what is already listed, so collecting two views into one preload does not repeat
    // a primitive. Materials are copied for each instance, repeats included: three instances with
    // the same material and primitive add three materials and one primitive.
    std::unordered_set<const scene::Primitive*> seen(out.primitives.begin(), out.primitives.end());
    PreloadCount added;
    for (const render::MeshInstance& instance : world.meshInstances) {
        if (instance.material != nullptr) {
            out.materials.push_back(*instance.material);
            ++added.materials;
        }
        if (instance.primitive != nullptr && seen.insert(instance.primitive).second) {
            out.primitives.push_back(instance.primitive);
            ++added.primitives;
        }
    }
    return added;
}

}  // namespace vexa::frontend
