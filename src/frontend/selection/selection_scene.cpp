// The selection's stage scene: built by the menu's enter (or taken from the intro's work ahead),
// and the menu's drawing placed into the stage's world.
#include "frontend/selection/selection_scene.h"

#include "core/assets/assets.h"
#include "core/base/log.h"
#include "core/timing/perf_counter.h"
#include "frontend/hero_selection.h"
#include "frontend/menu/menu_state.h"
#include "frontend/selection/stage_backdrop.h"
#include "gl/texture_cache.h"
#include "render/render_world.h"
#include "state/game_context.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace vexa::frontend {
namespace {

using nlohmann::json;

// The longest that waitForLoader holds up its caller. buildScene goes on to make the stage after
// that, whether or not the loader has finished.
constexpr double kLoaderWaitMs = 3000.0;
const Vec3 kMenuTarget{0.0f, 1.15f, 0.0f};

Vec3 menuEye(float lift) { return {0.0f, 1.5f + lift, -4.5f}; }

// Applies the rotation and scale columns and leaves out the translation in m[12] to m[14], so a
// direction turns with the placement without being shifted by it.
Vec3 turned(const Mat4& m, const Vec3& v) {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

// The backdrop seen from the raised and the lowered menu camera, both into one preload.
void preloadBothLifts(StageBackdrop& backdrop, const Mat4& placement, render::RenderWorld::Preload& out) {
    // The backdrop's cull can keep different instances for the eye at y 2.5 (lift 1) and at y 1.5
    // (lift 0), so one view alone could miss meshes the other draws. The lowered view comes last
    // and is the camera the backdrop is left with.
    for (const float lift : {1.0f, 0.0f}) {
        backdrop.setCamera(placement.transformPoint(menuEye(lift)), placement.transformPoint(kMenuTarget));
        backdrop.preload(out);
    }
}

// Polls about once a millisecond and blocks the calling thread meanwhile. The mask is asked for
// before the stage, outside the &&, so both requests go out on each pass. The clock is read after
// asking: work that is already ready returns true at once, and false means the limit has passed.
bool waitForLoader(GameContext& context, const std::string& stage, const std::string& mask, uint64_t start) {
    for (;;) {
        const bool maskReady = mask.empty() || context.textures->prefetch(mask);
        if (prefetchStageBackdrop(context, stage) && maskReady) return true;
        if (elapsedMs(start) >= kLoaderWaitMs) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Fills the scene from the selection file. A file that does not open leaves the scene as it was,
// and malformed JSON throws out of here to loadSelectionScene. The fields are written after the
// whole file has been read, so a parse error does not leave them half changed.
void buildScene(MenuState& menu, GameContext& context, const std::filesystem::path& path) {
    SelectionScene& scene = menu.selection;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    const SelectionFile file = readSelectionFile(json::parse(in));
    scene.stage = file.stage;
    scene.placement = selectionPlacement(file.place, file.yawDegrees);
    scene.spot = file.spot;
    scene.beam = file.beam;
    scene.hide = file.hide;
    scene.marker = file.marker;
    scene.marker.maskTexture = nullptr;
    const uint64_t start = perfCounter();

    double loaderMs = 0.0;
    // The work ahead counts only if it finished a backdrop for this very stage. The placement may
    // still differ, so it is taken from the file just read and the preload is collected again
    // below.
    const bool ahead = context.menuAhead.backdrop != nullptr && context.menuAhead.stage == file.stage;
    if (ahead) {
        scene.backdrop = std::move(context.menuAhead.backdrop);
    } else {
        waitForLoader(context, file.stage, file.marker.mask, start);
        loaderMs = elapsedMs(start);
        scene.backdrop = makeStageBackdrop(context, file.stage);
    }
    // Step 3 ends the work ahead, so a later prepareMenuAhead does not make a second backdrop. The
    // reset drops one made for another stage; after the move above the pointer is already empty.
    context.menuAhead.step = 3;
    context.menuAhead.backdrop.reset();
    if (!scene.backdrop) return;

    if (!scene.marker.mask.empty()) scene.marker.maskTexture = context.textures->get(scene.marker.mask);
    preloadBothLifts(*scene.backdrop, scene.placement, menu.preload);
    logInfo("menu: the hero selection in {} at ({:.2f}, {:.2f}, {:.2f}), yaw {:.0f} (loaded in {:.0f} ms, {:.0f} of "
            "it the loader's{})",
            file.stage, file.place.x, file.place.y, file.place.z, file.yawDegrees, elapsedMs(start), loaderMs,
            ahead ? "; made while the intro played" : "");
}

// State 0 of the work ahead: the file's stage and placement, read without exceptions.
bool readAhead(GameContext& context) {
    // True means there is nothing to make ahead. Step 3 is set first, so each early return below
    // also ends the work for later calls; only a file that passes the checks moves on to step 1.
    GameContext::MenuAhead& ahead = context.menuAhead;
    ahead.step = 3;
    if (context.assets == nullptr || std::getenv("VEXA_MENU_AHEAD_OFF") != nullptr) return true;
    const std::filesystem::path path = selectionFilePath(*context.assets);
    if (path.empty()) return true;
    std::ifstream in(path, std::ios::binary);
    // With exceptions off, bad text gives a discarded value and a file that does not open gives
    // null. Neither is an object, so the next check turns both away.
    const json root = in ? json::parse(in, nullptr, false) : json();
    if (!root.is_object() || !root.contains("stage") || !root.contains("place")) return true;
    const json& place = root["place"];
    const json yaw = root.value("yaw", json(0.0));
    if (!root["stage"].is_string() || !place.is_array() || place.size() != 3 || !yaw.is_number()) return true;
    // The elements are checked before get<float>(), which throws on a value that is not a number.
    for (const json& v : place) {
        if (!v.is_number()) return true;
    }
    ahead.stage = root["stage"].get<std::string>();
    ahead.placement = selectionPlacement({place[0].get<float>(), place[1].get<float>(), place[2].get<float>()},
                                         yaw.get<float>());
    ahead.step = 1;
    return false;
}

// Returns false while there is more to do: either the loader is still busy and step 1 is tried
// again on the next call, or the backdrop is made and step 2 follows. True comes back only when
// the stage did not load.
bool makeAhead(GameContext& context) {
    GameContext::MenuAhead& ahead = context.menuAhead;
    // The results of these two requests are not looked at, so the pictures do not hold back the
    // backdrop.
    context.textures->prefetch("omisc.tga");
    context.textures->prefetch("panels1.tga");
    if (!prefetchStageBackdrop(context, ahead.stage)) return false;
    const uint64_t start = perfCounter();
    std::unique_ptr<StageBackdrop> made = makeStageBackdrop(context, ahead.stage);
    if (!made) {
        ahead.step = 3;
        return true;
    }
    preloadBothLifts(*made, ahead.placement, ahead.preload);
    ahead.backdrop = std::move(made);
    ahead.step = 2;
    logInfo("menu: its stage backdrop {} made while the intro plays ({:.0f} ms here)", ahead.stage, elapsedMs(start));
    return false;
}

}  // namespace

SelectionScene::SelectionScene() {
    for (auto& sprites : markerSprites) sprites = fx::SpriteSet::create();
}

SelectionScene::~SelectionScene() = default;

double elapsedMs(uint64_t start) {
    return spanMs(start, perfCounter(), perfFrequency());
}

// The old backdrop and skins go first, so the early returns leave the menu with its own scene
// only. The placed skins are keyed by the addresses of bone lists, which mean nothing once those
// lists are gone.
void loadSelectionScene(MenuState& menu, GameContext& context) {
    SelectionScene& scene = menu.selection;
    scene.backdrop.reset();
    scene.placedSkins.clear();
    if (context.assets == nullptr || context.textures == nullptr) return;
    const std::filesystem::path path = selectionFilePath(*context.assets);
    if (path.empty()) return;
    try {
        buildScene(menu, context, path);
    } catch (const json::exception& error) {
        // The exception may come after the backdrop was assigned, so it is dropped here too.
        // Exceptions of other kinds pass through to the caller.
        scene.backdrop.reset();
        logWarn("menu: {}: {}", path.string(), error.what());
    }
}

// Advances the work ahead by one call: step 0 reads the file, 1 waits for the loader and makes the
// backdrop, 2 feeds the pipeline, 3 is finished. The caller repeats it until it returns true. A
// readable file goes from step 0 into step 1 within the same call.
bool prepareMenuAhead(GameContext& context) {
    GameContext::MenuAhead& ahead = context.menuAhead;
    switch (ahead.step) {
    case 0:
        if (readAhead(context)) return true;
        [[fallthrough]];
    case 1:
        return makeAhead(context);
    case 2: {
        float progress = 1.0f;
        if (context.preload && !context.preload(ahead.preload, progress)) return false;
        ahead.step = 3;
        logInfo("menu: its stage backdrop {} made ready while the intro plays", ahead.stage);
        return true;
    }
    default:
        return true;
    }
}

// Moves what the menu added to the world, from the two first indices on, out of menu space;
// entries before them are left alone. Eye and target are given in menu space. The matrices are
// multiplied in place, so a second call on the same entries would place them twice.
void placeSceneInBackdrop(MenuState& menu, render::RenderWorld& world, size_t firstInstance, size_t firstLight,
                          const Vec3& eye, const Vec3& target) {
    SelectionScene& scene = menu.selection;
    const Mat4& placement = scene.placement;
    scene.placedThisFrame.clear();
    for (size_t i = firstInstance; i < world.meshInstances.size(); ++i) {
        render::MeshInstance& instance = world.meshInstances[i];
        instance.world = placement * instance.world;
        if (instance.bones == nullptr || instance.boneCount <= 0) continue;
        std::vector<Mat4>& placed = scene.placedSkins[instance.bones];
        // Instances that share a bone list share one placed copy, worked out for the first of them
        // in this call. With three meshes on one list, the first fills the copy and the other two
        // only take its pointer.
        if (std::find(scene.placedThisFrame.begin(), scene.placedThisFrame.end(), instance.bones) ==
            scene.placedThisFrame.end()) {
            placed.resize(size_t(instance.boneCount));
            for (int b = 0; b < instance.boneCount; ++b) placed[size_t(b)] = placement * instance.bones[b];
            scene.placedThisFrame.push_back(instance.bones);
        }
        // The instance now points into memory owned by placedSkins, so that map must keep its
        // entries until the world has been drawn.
        instance.bones = placed.data();
    }
    for (size_t i = firstLight; i < world.lights.size(); ++i) {
        render::Light& light = world.lights[i];
        light.position = placement.transformPoint(light.position);
        light.direction = turned(placement, light.direction);
    }
    world.view = Mat4::lookAt(placement.transformPoint(eye), placement.transformPoint(target), {0.0f, 1.0f, 0.0f});
    world.cameraPos = placement.transformPoint(eye);
}

// Also frees the bone matrices that placed instances point to, so a world filled by
// placeSceneInBackdrop must not be drawn after this. The stage name, placement and marker look
// stay as they were.
void releaseSelectionScene(MenuState& menu) {
    menu.selection.backdrop.reset();
    menu.selection.placedSkins.clear();
}

}  // namespace vexa::frontend
