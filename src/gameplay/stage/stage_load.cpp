// Stage::load: the description (with the planes overlay), the seed and the recorder, then the
// stage's parts in a fixed order, reporting progress to the loading page and, with
// VEXA_LOAD_TRACE, the time of each step.
#include "gameplay/stage/stage.h"
#include "core/base/env_switch.h"

#include "core/assets/assets.h"
#include "core/base/log.h"
#include "core/base/whole_file.h"
#include "core/settings/settings.h"
#include "gameplay/stage/planes_overlay.h"
#include "gameplay/stage/stage_json.h"
#include "gameplay/stage/stage_load_steps.h"
#include "render/fx/effect_random.h"
#include "state/game_context.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace vexa::gameplay {

using nlohmann::json;

namespace {

bool loadTrace() {
    // Static, so one switch object serves every call.
    static EnvSwitch on("VEXA_LOAD_TRACE");
    return on.set();
}

// Null means the variable is not set; one that holds an empty text still counts as set for callers
// that test only for null.
const char* envText(const char* name) {
    return std::getenv(name);
}

// The planes overlay of the stage, when the asset index has an overlay folder; a file that does
// not open is passed over, one that does not parse or merge is logged and the load goes on.
void applyPlanesOverlay(const std::string& name, const Assets& assets, json& description) {
    if (assets.overlay().empty() || envText("VEXA_NO_PLANES_OVERLAY")) {
        return;
    }
    std::filesystem::path path = assets.overlay() / "gamedata" / "stages" / (name + ".planes.json");
    const char* given = envText("VEXA_PLANES_OVERLAY");
    // A given path replaces the default file, but only when the index has an overlay folder, since
    // its absence has already returned above.
    if (given && *given) {
        path = given;
    }
    const std::optional<std::string> text = readFileBytes(path);
    if (!text) {
        return;
    }
    try {
        const std::string summary = mergePlanesOverlay(description, parseJsonStrict(*text));
        logInfo("stage {}: planes overlay {}: {}", name, path.string(), summary);
    } catch (const std::exception& error) {
        logError("stage {}: planes overlay {}: {}", name, path.string(), error.what());
    }
}

uint32_t stageSeed() {
    // Without VEXA_SEED the low 32 bits of the clock's count vary the seed between runs.
    // VEXA_SEED=42 gives 42 each time, and a text that does not begin with a number gives 0.
    uint32_t seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    if (const char* text = envText("VEXA_SEED")) {
        seed = static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
    }
    return seed;
}

void lookUpSounds(GameContext& context, StageWorld& world) {
    for (int i = 0; i < kStageSoundCount; ++i) {
        // The two tables run in parallel: a sound's place in kStageSoundFiles is its place in
        // world.sounds.
        world.sounds[i] = soundIdByName(context, kStageSoundFiles[i]);
    }
    world.pointsSound = soundIdByName(context, "hpoints1.wav");
    world.lifeUpSound = soundIdByName(context, "hlifeup.wav");
    world.oneLifeSound = soundIdByName(context, "honelife.wav");
}

// Enemy kinds in the description's order; a kind that fails keeps an empty entry so that an
// enemy's type still indexes the right kind.
void loadEnemyKinds(Stage& stage) {
    const std::vector<std::string>& kinds = stage.description->enemyTypes;
    const size_t n = kinds.size();
    for (size_t i = 0; i < n; ++i) {
        stage.enemyTypes.push_back(stage.characterCache.load(kinds[i]));
        // Enemy kinds fill the span from 0.35 to 0.75: with four kinds, the first ends at 0.45.
        // With none the loop does not run, so n is not zero in the division.
        stage.loadProgress(0.35f + 0.4f * static_cast<float>(i + 1) / static_cast<float>(n));
    }
}

int32_t playerLimit(const GameContext& context) {
    int32_t limit = context.maxPlayers;
    if (context.demo.demo && context.demo.players > 0) {
        // A demo can lower the limit but not raise it: 4 allowed with 2 in the demo give 2, 1
        // allowed with 2 in the demo gives 1.
        limit = std::min(limit, context.demo.players);
    }
    return limit;
}

int32_t firstCheckpoint(size_t count) {
    const char* text = envText("VEXA_CHECKPOINT");
    // Returning on a count of 0 keeps the upper bound below from becoming -1, which clamp does not
    // allow with a lower bound of 0.
    if (!text || count == 0) {
        return 0;
    }
    const long wanted = std::strtol(text, nullptr, 10);
    // Of 5 checkpoints, 9 gives the last, index 4, and -2 or a text without a number gives 0.
    return static_cast<int32_t>(std::clamp<long>(wanted, 0, static_cast<long>(count) - 1));
}

// A backdrop keeps the look its first checkpoint and script gave it, to go back to.
void saveVisibleState(Stage& stage) {
    stage.savedLightSwitches = stage.lightSwitches;
    stage.savedMeshVisibility = stage.nodeOwner;
    const std::vector<SeeThroughMesh>& list = stage.seeThroughMeshes;
    // One bit per mesh, rounded up to whole words: 33 meshes take 2 words, and the mesh at index
    // 32 is bit 0 of word 1.
    stage.savedSeeThrough.assign((list.size() + 31) / 32, 0u);
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].on) {
            stage.savedSeeThrough[i / 32] |= 1u << (i % 32);
        }
    }
}

}  // namespace

void Stage::loadMark(const char* step) {
    if (!loadTrace()) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - lastLoadMark).count();
    logInfo("stage {}: load - {} {:.1f} ms", name, step, ms);
    // now was taken before the log call, so the time spent logging falls into the next step.
    lastLoadMark = now;
}

void Stage::loadProgress(float fraction) {
    if (context->loadingDraw && !silent) {
        // The steps of load share the first 0.4 of the page's range, so a fraction of 0.85 is
        // drawn as 0.34.
        context->loadingDraw(fraction * 0.4f);
    }
}

bool Stage::load() {
    (void)loadTrace();
    // Set before the first step, or the first loadMark would measure from an older time.
    lastLoadMark = std::chrono::steady_clock::now();
    const std::optional<std::string> text = readFileBytes(context->assets->gameDataPath("stages/" + name + ".json"));
    if (!text) {
        logError("stage {}: no StageDef", name);
        return false;
    }
    json parsed;
    try {
        parsed = parseJsonStrict(*text);
    } catch (const json::parse_error& error) {
        logError("stage {}: {}", name, error.what());
        return false;
    }
    // The overlay goes in before readStageDef, so the stage's description is built from the merged
    // JSON.
    applyPlanesOverlay(name, *context->assets, parsed);
    description = readStageDef(parsed);
    const json& d = description->description;

    uint32_t seed = stageSeed();
    if (!backdrop && name != "playroom" && recorderMaker) {
        recorder = recorderMaker(*context, name);
    }
    if (recorder) {
        // Called before either generator is seeded, so both start from the value seed holds after
        // this call.
        recorder->syncSeed(seed);
    }
    world.random = seed;
    fx::seedRandom(seed);
    autoplay = envText("VEXA_AUTOPLAY") != nullptr;
    logInfo("stage {}: seed {}{}", name, seed, autoplay ? " (autoplay)" : "");
    loadMark("its data");

    world.services = this;
    world.effects = &effects;
    // d is const, and the library does not allow [] on a const object for a missing key, hence the
    // contains test.
    fx::readGfxLibrary(effects, d.contains("gfx") ? d["gfx"] : json::object(), *context->textures);
    loadMark("its effects");

    const std::string scriptName = stringOr(d, "script", "");
    script = scriptMaker ? scriptMaker(scriptName) : makeStageScript(scriptName);
    lookUpSounds(*context, world);
    if (!silent) {
        context->loadingStage = name;
    }
    loadMark("its sounds");
    loadProgress(0.05f);

    // The last step whose failure makes load return false; missing arrows or a missing gfx slot
    // further down only log a warning.
    if (!loadScene()) {
        return false;
    }
    loadMark("its models");
    loadProgress(0.35f);

    if (!backdrop) {
        loadEnemyKinds(*this);
    }
    loadMark("its enemies");

    hud.load(*context);
    if (!hints.load(*context)) {
        logWarn("stage {}: arrows missing, no guide arrows", name);  // the stage plays on without them
    }
    playerJoin.init(playerLimit(*context));
    exitMenu.reset();
    loadMark("its HUD and hints");

    loadFlashesAndSparks(*this);
    loadEmitters(*this);
    if (!gfxSlot.load(*context, "poligonalgfx2.x", 6, 0.11f)) {
        logWarn("stage {}: poligonalgfx2 missing", name);
    }
    loadMark("its particles and shells");

    if (!backdrop) {
        spawnPlayers();
    }
    loadProgress(0.85f);
    placeCamera();
    checkpoints = description->checkpoints;
    setupProps();
    setupLights();
    loadMark("its players, props and lights");

    powerUps.load(*context);
    weapons.load(*context, world);
    loadMark("its pick-ups and weapons");

    layWeapons(*this);
    loadSky(*this);
    loadRain(*this);
    startAmbientSounds(*this);
    loadMark("its sky, rain and ambient sounds");

    loadTitle(*this);
    startMusic(*this);
    if (!silent) {
        preloadStage(*this);
    }
    loadMark("its title and music");

    computePathData(*this);
    nextPendingEnemy = -1;
    // Needs checkpoints filled from the description above, because their count bounds the choice.
    checkpoint = firstCheckpoint(checkpoints.size());
    startCheckpoint(checkpoint);
    branchClock = 0.0f;
    if (script) {
        // Runs after startCheckpoint, so the script finds the first checkpoint already started.
        script->onLoad(*this);
    }
    phase = 0;
    if (backdrop) {
        phase = 1;
        // Must follow startCheckpoint and onLoad, or the saved look would lack what they changed.
        saveVisibleState(*this);
    }
    if (!silent && context->loadingDraw) {
        // The end of this load's share, the same value loadProgress would draw for a fraction of
        // 1.
        context->loadingDraw(0.4f);
    }
    loadMark("its path and first checkpoint");
    logInfo("stage {} loaded: {} props, {} checkpoints, {} lights, {} heroes", name, props.size(), checkpoints.size(),
            lights.size(), ownedHeroes.size());
    return true;
}

}  // namespace vexa::gameplay
