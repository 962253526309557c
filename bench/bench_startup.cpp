// Start-up of a whole run on this machine: the testbed edition started as a process with
// "test:clear" and a screenshot at its first frame, timed from the spawn to the process's end (so
// the figure holds the first drawn frame and the shutdown after it), with the process's peak
// resident memory as /usr/bin/time reports it.
#include "support/test_support.h"

#include "report.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// The testbed beside the bench folder, or in VEXA_TEST_BIN.
std::filesystem::path testbed() {
    if (std::getenv("VEXA_TEST_BIN") != nullptr) {
        return vexa::test::buildFile("thevexa-testbed");
    }
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "thevexa-testbed";
}

struct StartupRun {
    bool ok = false;
    double ms = 0.0;      // spawn to exit
    double peakMb = 0.0;  // peak resident memory
};

StartupRun startOnce(const vexa::test::TempDir& dir) {
    std::vector<std::string> argv = {"/usr/bin/time", "-f", "peak-kb %M", testbed().string(), "--settings",
                                     (dir / "settings.json").string(), "--state", "test:clear",
                                     "--screenshot", "out.png", "1"};
    // Another pack named by VEXA_TEST_PACK is given to the run; otherwise the testbed finds its
    // own beside it, as a player's start does.
    if (std::getenv("VEXA_TEST_PACK") != nullptr) {
        argv.insert(argv.end(), {"--assets", vexa::bench::packAssets().string()});
    }
    const std::map<std::string, std::string> env = {
        {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}, {"VEXA_TEST_BIN", ""}};
    const auto start = std::chrono::steady_clock::now();
    const vexa::test::ProcessResult result = vexa::test::runProcess(argv, dir.path(), env, 60);
    const auto end = std::chrono::steady_clock::now();
    StartupRun run;
    run.ok = result.exitCode == 0;
    run.ms = std::chrono::duration<double, std::milli>(end - start).count();
    const size_t at = result.err.rfind("peak-kb ");
    if (at != std::string::npos) {
        run.peakMb = std::atof(result.err.c_str() + at + 8) / 1024.0;
    }
    return run;
}

void startupToFirstFrame(benchmark::State& state) {
    vexa::test::TempDir dir;
    std::vector<double> times;
    double peakMb = 0.0;
    if (!std::filesystem::is_regular_file(testbed())) {
        vexa::bench::setupFailed(state, testbed().string() + " is missing (build thevexa-testbed)");
        return;
    }
    // Written once: the first run saves it in the game's own layout, and the later runs start
    // from that file as a player's next start does.
    vexa::test::writeFile(dir / "settings.json", R"({"windowWidth": 640, "windowHeight": 480, "vsync": false})");
    for (auto _ : state) {
        const StartupRun run = startOnce(dir);
        if (!run.ok) {
            vexa::bench::setupFailed(state, "the testbed run failed: " + testbed().string());
            return;
        }
        times.push_back(run.ms);
        peakMb = std::max(peakMb, run.peakMb);
    }
    std::sort(times.begin(), times.end());
    vexa::bench::reportAtMost("start-up to the first frame and exit, median", times[times.size() / 2], "ms", 200);
    vexa::bench::reportAtMost("peak resident memory", peakMb, "MB", 110);
}

}  // namespace

BENCHMARK(startupToFirstFrame)->Iterations(7)->Unit(benchmark::kMillisecond);

VEXA_BENCH_MAIN()
