// The replay's costs: the state digest of a crowded stage (4 heroes, 20 enemies), and a whole
// replay of a stage1 recording played by the stage state at 64 steps a frame, against real time.
#include "gameplay/stage/stage_world.h"
#include "support/stage/headless_stage.h"
#include "support/stage/state_run.h"
#include "support/test_support.h"
#include "tools/recorder.h"

#include "report.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace vexa::gameplay;
namespace fs = std::filesystem;

void digestOfACrowd(benchmark::State& state) {
    vexa::test::HeadlessStage::Options options;
    options.players = 4;
    vexa::test::HeadlessStage run(options);
    if (!run.spawnThugs(20)) {
        vexa::bench::setupFailed(state, "the pack's thugs do not spawn");
        return;
    }
    // Nothing steps the stage between calls, so each digest covers the same state. One clock
    // reading spans the whole loop, which keeps the clock's own cost out of a short call.
    long long calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(stateDigest(run->world));
        ++calls;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (calls > 0) {
        vexa::bench::report("state digest, 4 heroes and 20 enemies", seconds * 1e6 / double(calls), "us per digest");
    }
}
BENCHMARK(digestOfACrowd);

// One maker serves both the recording and the replay: the runs differ in the environment set
// around them, VEXA_RECORD for the first and VEXA_REPLAY for the second.
StageRecorderMaker replayTool() {
    return [](vexa::GameContext& context, const std::string& stage) {
        return std::unique_ptr<StageRecorder>(Recorder::open(context, stage));
    };
}

// Plays stage1 to its end under the recorder; the recording file, or empty.
fs::path recordStageOne(const fs::path& folder) {
    vexa::test::ScopedEnv into("VEXA_RECORD", folder.c_str());
    {
        // The inner block ends the run before the folder is read, so whatever is written as the
        // run closes is there by then.
        vexa::test::StateRun run(vexa::StageStateSwitches{}, "stage1", replayTool());
        // The cap of 5,000 frames keeps a stage that does not end from hanging the benchmark;
        // normally the quit flag stops the loop.
        for (int i = 0; i < 5000 && !run.services.context.quit; ++i) {
            run.frames(1);
        }
    }
    std::error_code error;
    // Takes the first entry found. With the error code, a folder that does not exist gives an
    // empty walk instead of an exception, and so the empty path below.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        return entry.path();
    }
    return {};
}

void replayOfStageOne(benchmark::State& state) {
    // The seed and the start position are set before the recording and stay set through the
    // replays, so both play under the same settings.
    vexa::test::ScopedEnv seed("VEXA_SEED", "777");
    vexa::test::ScopedEnv start("VEXA_HERO_START", "-19,0");  // the standing hero still reaches the end
    vexa::test::TempDir dir;
    const fs::path file = recordStageOne(dir / "rec");
    if (file.empty()) {
        vexa::bench::setupFailed(state, "stage1 was not recorded");
        return;
    }
    vexa::test::ScopedEnv from("VEXA_REPLAY", file.c_str());
    vexa::StageStateSwitches fast;
    fast.simSteps = 64;
    double wall = 0.0;
    double simulated = 0.0;
    for (auto _ : state) {
        vexa::test::StateRun run(fast, "stage1", replayTool());
        // The clock starts once the run is built, so its construction is left out of the wall
        // time.
        const auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < 5000 && !run.services.context.quit; ++i) {
            run.frames(1);
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        // Adds up the stage's own clock; 120 simulated seconds in 4 seconds of wall time would
        // report 30 x real time.
        simulated += run.stage().world.stageClock;
    }
    if (wall > 0.0) {
        vexa::bench::report("replay of stage1 at 64 steps a frame", simulated / wall, "x real time");
    }
}
BENCHMARK(replayOfStageOne)->Iterations(5);

}  // namespace

VEXA_BENCH_MAIN()
