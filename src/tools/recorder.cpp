/*
 * Records the input of a played stage to a JSON file, or plays such a file back and checks that
 * the game still runs the same way. open() chooses the mode from the environment; the seed and the
 * players are then synced, and after that each step goes through syncInput() and then check(),
 * which relies on the step count syncInput() has just raised. The sync methods work in both
 * directions: a recording copies the game's values into the recorder, a replay writes the recorded
 * ones over the game's. A recording stays in memory until the recorder is destroyed, and the
 * destructor writes the file.
 */
#include "tools/recorder.h"
#include "core/base/env_switch.h"

#include "core/base/log.h"
#include "core/base/whole_file.h"
#include "core/settings/settings.h"
#include "gameplay/stage/stage_world.h"
#include "io/input/input.h"
#include "state/game_context.h"

#include <fmt/chrono.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace vexa::gameplay {

namespace {

// The developer switches that change a replayed game, in lookup order.
constexpr const char* kRecordedSwitches[] = {
    "VEXA_GOD",      "VEXA_NO_GAMEPLAY_CHANGES", "VEXA_PLAYERS",   "VEXA_AUTOPLAY_WARP",
    "VEXA_GAMEOVER_AT", "VEXA_LAY_ITEMS",        "VEXA_BREAK_PROP",
};

// An unset variable and one set to nothing both come back empty, so callers need only one test.
std::string envValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A hero or skin name becomes part of an asset path, so it must stay a plain file name.
bool plainFileName(const std::string& name) {
    return name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// Why a file's players cannot be played, or empty. Only names are checked here; a "players"
// that is not an object is the JSON library's to refuse when the players are synced.
std::string unsafePlayerNames(const nlohmann::json& players) {
    // A file without a slots array has no names to check and passes; syncPlayers() then leaves the
    // world's slots as they are.
    if (!players.is_object() || !players.contains("slots") || !players["slots"].is_array()) {
        return {};
    }
    const nlohmann::json& slots = players["slots"];
    for (size_t i = 0; i < slots.size(); ++i) {
        for (const char* key : {"hero", "skin"}) {
            if (!slots[i].is_object() || !slots[i].contains(key) || !slots[i][key].is_string()) {
                continue;
            }
            const std::string name = slots[i][key].get<std::string>();
            if (!plainFileName(name)) {
                return fmt::format("slot {} {} \"{}\" is not a plain file name", i, key, name);
            }
        }
    }
    return {};
}

// These keys must match the ones applySlot() reads, or a recorded value would silently be replaced
// by the slot's own.
nlohmann::json slotObject(const PlayerSlot& slot) {
    return {{"hero", slot.hero},       {"skin", slot.skin},   {"life", slot.life},
            {"points", slot.points},   {"lives", slot.lives}, {"credits", slot.credits},
            {"active", slot.active}};
}

// A key that is absent keeps the slot's present value, since that is passed as the default. A key
// of the wrong type makes the JSON library throw.
void applySlot(const nlohmann::json& recorded, PlayerSlot& slot) {
    slot.hero = recorded.value("hero", slot.hero);
    slot.skin = recorded.value("skin", slot.skin);
    slot.life = recorded.value("life", slot.life);
    slot.points = recorded.value("points", slot.points);
    slot.lives = recorded.value("lives", slot.lives);
    slot.credits = recorded.value("credits", slot.credits);
    slot.active = recorded.value("active", slot.active);
}

}  // namespace

Recorder::~Recorder() {
    // The end of the recorder's life is what saves a recording, so it must be destroyed before the
    // process ends. A replay has nothing to save.
    if (!replaying_) {
        write();
    }
}

bool Recorder::recordingOn() {
    static EnvSwitch record("VEXA_RECORD");
    const std::optional<std::string> value = record.value();
    // A variable that is set but empty counts as off, because its value is the folder that write()
    // puts the file in.
    return value && !value->empty();
}

std::unique_ptr<Recorder> Recorder::open(GameContext& context, const std::string& stage) {
    // A replay takes precedence over recording. If its file is refused the result is null, and no
    // recording is started in its place.
    const std::string replay = envValue("VEXA_REPLAY");
    if (!replay.empty()) {
        return openReplay(context, stage, replay);
    }
    if (recordingOn()) {
        return openRecording(context, stage);
    }
    return nullptr;
}

std::unique_ptr<Recorder> Recorder::openReplay(GameContext& context, const std::string& stage,
                                               const std::string& path) {
    nlohmann::json document;
    try {
        const std::optional<std::string> bytes = readFileBytes(path);
        if (!bytes) {
            logError("replay: {} unreadable: {}", path, "the file cannot be opened");
            return nullptr;
        }
        document = parseJsonStrict(*bytes);
    } catch (const nlohmann::json::exception& e) {
        logError("replay: {} unreadable: {}", path, e.what());
        return nullptr;
    }
    // Type errors in the read keys are not caught here: they end the run as fatal.
    ReplayData data = readReplay(document);
    if (data.format != kReplayFormat) {
        logError("replay: {} is not a recording ({})", path, kReplayFormat);
        return nullptr;
    }
    // The recorded input only makes sense in the stage it was made in, so a replay for another
    // stage is refused, not adapted.
    if (data.stage != stage) {
        logError("replay: {} records stage {}, this is {}: not played", path, data.stage, stage);
        return nullptr;
    }
    // The names are checked before the recorder exists, so a refused file never reaches
    // syncPlayers(), which copies them into the world.
    if (const std::string unsafe = unsafePlayerNames(nlohmann::json::parse(data.playersText)); !unsafe.empty()) {
        logError("replay: {} unreadable: {}", path, unsafe);
        return nullptr;
    }

    auto recorder = std::make_unique<Recorder>();
    recorder->context = &context;
    recorder->replaying_ = true;
    recorder->stage = stage;
    recorder->stamp = path;
    recorder->stepSeconds = data.dt;
    recorder->seed = data.seed;
    recorder->playersText = data.playersText;
    recorder->runs = std::move(data.runs);
    recorder->checks = std::move(data.checks);

    const Settings* settings = context.settings;
    const int32_t difficulty = settings ? settings->difficulty : 0;
    const int32_t violence = settings ? settings->violence : 0;
    // A value missing from the file is taken as equal to the present one and raises no warning;
    // the message shows it as -1 if the other one differs. A difference only warns, and check()
    // finds out whether it matters.
    if (data.difficulty.value_or(difficulty) != difficulty || data.violence.value_or(violence) != violence) {
        logWarn("replay: recorded at difficulty {} violence {}, now {} {}: it may diverge",
                data.difficulty.value_or(-1), data.violence.value_or(-1), difficulty, violence);
    }
    const nlohmann::json now = recordedSwitches();
    if (data.env != now) {
        logWarn("replay: recorded with {}, now {}: it may diverge", data.env.dump(), now.dump());
    }
    if (std::getenv("VEXA_AUTOPLAY") != nullptr) {
        logWarn("replay: VEXA_AUTOPLAY is set - the recording's input wins");
    }
    int64_t total = 0;
    // Each run stands for count equal steps, so the length is the sum: runs of 3 and 2 make 5
    // steps, not 2.
    for (const InputRun& run : recorder->runs) {
        total += run.count;
    }
    logInfo("replay: {} - stage {}, {} steps ({}), {} checks, seed {}", path, stage, total,
            formatStepTime(total, recorder->stepSeconds), recorder->checks.size(), recorder->seed);
    return recorder;
}

std::unique_ptr<Recorder> Recorder::openRecording(GameContext& context, const std::string& stage) {
    auto recorder = std::make_unique<Recorder>();
    recorder->context = &context;
    recorder->stage = stage;
    // One reading of the clock serves both the file name's stamp and the header's date, so the two
    // agree.
    const std::tm now = fmt::localtime(std::time(nullptr));
    recorder->stamp = fmt::format("{:%Y%m%d-%H%M%S}", now);
    nlohmann::json settings = nlohmann::json::object();
    if (const Settings* s = context.settings) {
        settings = {{"difficulty", s->difficulty}, {"violence", s->violence}, {"lives", s->lives},
                    {"credits", s->credits}};
    }
    const nlohmann::json header = {
        {"format", kReplayFormat},
        {"date", fmt::format("{:%Y-%m-%d %H:%M:%S}", now)},
        {"stage", stage},
        {"dt", static_cast<double>(1.0f / 60.0f)},
        {"settings", settings},
        {"env", recordedSwitches()},
    };
    // The header is fixed now, with the settings and switches as they are at the start; write()
    // parses it again and adds the seed, players, inputs and checks.
    recorder->headerText = header.dump();
    logInfo("record: stage {} is recorded (a step = {:.4f} s, the frame rate capped at 60)", stage, 1.0f / 60.0f);
    return recorder;
}

nlohmann::json Recorder::recordedSwitches() {
    nlohmann::json switches = nlohmann::json::object();
    for (const char* name : kRecordedSwitches) {
        // Unset switches are left out, while one set to nothing is kept with an empty value, so
        // the two count as different when a replay compares them.
        if (const char* value = std::getenv(name)) {
            switches[name] = value;
        }
    }
    return switches;
}

uint64_t Recorder::stateDigest(const StageWorld& world) {
    // The namespace is needed: a plain stateDigest(world) would find this member first and call
    // itself without end.
    return gameplay::stateDigest(world);
}

// A replay replaces the caller's seed through the reference, so the caller must not use its seed
// before this call.
void Recorder::syncSeed(uint32_t& stageSeed) {
    if (replaying_) {
        stageSeed = seed;
    } else {
        seed = stageSeed;
    }
}

void Recorder::syncPlayers(StageWorld& world) {
    if (!replaying_) {
        nlohmann::json slots = nlohmann::json::array();
        for (const PlayerSlot& slot : world.players) {
            slots.push_back(slotObject(slot));
        }
        // The players are kept as text from this moment, so later changes to life or points during
        // the stage do not alter the recorded start.
        playersText = nlohmann::json{{"numPlayers", world.playerCount}, {"slots", slots}}.dump();
        return;
    }
    // A "players" that is not an object throws here and ends the run as fatal.
    const nlohmann::json players = nlohmann::json::parse(playersText);
    world.playerCount = players.value("numPlayers", world.playerCount);
    const nlohmann::json slots = players.value("slots", nlohmann::json::array());
    // The world has four slots; further ones in the file are ignored, and a shorter list leaves
    // the remaining slots unchanged.
    for (size_t i = 0; i < slots.size() && i < 4; ++i) {
        applySlot(slots[i], world.players[i]);
    }
    logInfo("replay: players {}", playersText);
}

// Supplies the input of one step and counts it. It returns false only when a replay has run out,
// and then out and outPause are not written and the step is not counted.
bool Recorder::syncInput(StageWorld& world, bool pauseEdge, PlayerInput out[4], bool& outPause) {
    if (replaying_) {
        // Moves on once the current run is used up; a loop, so that runs with a count of 0 are
        // skipped too. With runs of 3 and 2 steps, the fourth call finds runStep at 3 and moves to
        // the second run, and the sixth call finds no run left.
        while (runIndex < runs.size() && runStep >= runs[runIndex].count) {
            ++runIndex;
            runStep = 0;
        }
        if (runIndex >= runs.size()) {
            // The end is logged once, however often the method is called afterwards.
            if (!over_) {
                logInfo("replay: over at step {} ({}), all {} checks matched", steps,
                        formatStepTime(steps, stepSeconds), matched);
            }
            over_ = true;
            return false;
        }
        unpackInput(runs[runIndex].bits, out, outPause);
        ++runStep;
    } else {
        const Input* input = context ? context->input : nullptr;
        for (int p = 0; p < 4; ++p) {
            // An input set on the world for this player goes before the device input; with
            // neither, the player gets a default PlayerInput.
            if (world.playerInputs[p]) {
                out[p] = *world.playerInputs[p];
            } else {
                out[p] = input ? input->playerInputs[p] : PlayerInput{};
            }
        }
        outPause = pauseEdge;
        const uint64_t bits = packInput(out, pauseEdge);
        // Steps with the same packed input share one run, so holding a key for 120 steps adds a
        // single entry. The pause edge is part of the bits, so a pause starts a new run.
        if (runs.empty() || runs.back().bits != bits) {
            runs.push_back({1, bits});
        } else {
            ++runs.back().count;
        }
    }
    ++steps;
    return true;
}

// Called after syncInput(), so steps already includes the step just played. Recording and replay
// must call it at the same point of the step, or their digests describe different moments.
bool Recorder::check(StageWorld& world) {
    if (steps % kReplayCheckEvery != 0) {
        return true;
    }
    const uint64_t digest = stateDigest(world);
    if (!replaying_) {
        checks.push_back({steps, digest});
        return true;
    }
    // Recorded checks for earlier steps are passed over, so the list must be in rising step order,
    // as recording makes it.
    while (checkIndex < checks.size() && checks[checkIndex].step < steps) {
        ++checkIndex;
    }
    // A step without a recorded check cannot be compared and counts as neither matched nor
    // diverged.
    if (checkIndex >= checks.size() || checks[checkIndex].step != steps) {
        return true;
    }
    if (checks[checkIndex].digest == digest) {
        ++matched;
        return true;
    }
    logError("replay: diverged at step {}, {} into the stage (check {:016x}, recorded {:016x}): the game plays "
             "differently since the recording - play it again",
             steps, formatStepTime(steps, stepSeconds), digest, checks[checkIndex].digest);
    // Marking the replay as over here also keeps syncInput() from later logging that all checks
    // matched.
    over_ = true;
    return false;
}

void Recorder::write() const {
    // A recorder that never played a step leaves no file behind.
    if (replaying_ || steps == 0) {
        return;
    }
    nlohmann::json document = nlohmann::json::parse(headerText);
    // The text is empty when syncPlayers() never ran, and parsing an empty text would throw.
    const nlohmann::json players = playersText.empty() ? nlohmann::json::object() : nlohmann::json::parse(playersText);
    document["seed"] = seed;
    document["players"] = players;
    document["steps"] = steps;
    document["length"] = formatStepTime(steps, stepSeconds);
    nlohmann::json inputs = nlohmann::json::array();
    for (const InputRun& run : runs) {
        // Each run becomes a pair of count and bits, in playing order; the order alone tells at
        // which step a run begins.
        inputs.push_back({run.count, run.bits});
    }
    document["inputs"] = inputs;
    nlohmann::json digests = nlohmann::json::array();
    for (const DigestCheck& c : checks) {
        digests.push_back({c.step, fmt::format("{:016x}", c.digest)});
    }
    document["checks"] = digests;

    const std::filesystem::path folder = envValue("VEXA_RECORD");
    // A failure to make the folder is not reported here; it shows when the file cannot be written,
    // which is logged below.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::filesystem::path path = folder / replayFileName(stage, players, stamp);
    const std::string text = replayText(document);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Flushed before the test, so that a write error still held back in the buffer is noticed by
    // good().
    file.flush();
    if (file.good()) {
        logInfo("record: stage {} - {} steps ({}), {} input runs -> {}", stage, steps, formatStepTime(steps, stepSeconds),
                runs.size(), path.string());
    } else {
        logError("record: {} not written", path.string());
    }
}

}  // namespace vexa::gameplay
