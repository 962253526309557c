// Decoding the 640x360 intro videos to RGBA through the video player, one frame per step.
#include "report.h"

#include "io/video/video_player.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path introVideo(const char* name) { return vexa::bench::packAssets() / "video" / name; }

// Each iteration advances by one frame time, so it decodes and converts one frame.
void decodeFrames(benchmark::State& state, const char* name, const std::string& figure) {
    vexa::VideoPlayer player;
    // The player falls back to the .mpg beside a missing .mp4: without this check the figure
    // would be the other file's under this one's name.
    if (!std::filesystem::is_regular_file(introVideo(name))) {
        vexa::bench::setupFailed(state, introVideo(name).string() + " is missing (VEXA_TEST_PACK?)");
        return;
    }
    if (!player.open(introVideo(name))) {
        vexa::bench::setupFailed(state, "cannot open " + introVideo(name).string() + " (VEXA_TEST_PACK?)");
        return;
    }
    double seconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool shown = player.advance(1.0 / 30);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames += shown ? 1 : 0;
        if (player.finished()) {
            state.PauseTiming();
            const bool reopened = player.open(introVideo(name));
            state.ResumeTiming();
            if (!reopened) {
                vexa::bench::setupFailed(state, "cannot open " + introVideo(name).string() + " again");
                return;
            }
        }
    }
    if (frames == 0) {
        vexa::bench::setupFailed(state, introVideo(name).string() + " showed no frame");
        return;
    }
    const double ms = seconds * 1000.0 / double(frames);
    vexa::bench::report(figure + " per frame", ms, "ms");
    vexa::bench::report(figure + " share of a 30 fps frame", ms / (1000.0 / 30) * 100.0, "%");
}

void BM_DecodeIntroMp4(benchmark::State& state) { decodeFrames(state, "intro.mp4", "intro.mp4 decode to RGBA"); }
void BM_DecodeIntroMpg(benchmark::State& state) { decodeFrames(state, "intro.mpg", "intro.mpg decode to RGBA"); }

BENCHMARK(BM_DecodeIntroMp4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeIntroMpg)->Unit(benchmark::kMillisecond);

}  // namespace

VEXA_BENCH_MAIN()
