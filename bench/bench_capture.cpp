// The video capture's cost per frame at 1280 x 720 on llvmpipe: a cleared frame read back from
// the window and written into the encoder's pipe, with its sound, against the same frame without
// the capture. The encoder is a stand-in that reads its input and discards it.
#include "core/base/env_switch.h"
#include "io/audio/audio.h"
#include "support/gl/gl_context.h"
#include "support/test_support.h"
#include "tools/video_capture.h"

#include "report.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using namespace vexa;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 240;

// Gives one frame's milliseconds; a null capture gives the plain baseline. Red follows n, so frame
// 90 clears with 30 / 60 = 0.5 in both variants.
double drawFrame(int n, VideoCapture* capture, Audio& audio) {
    const auto start = Clock::now();
    glClearColor(float(n % 60) / 60.0f, 0.3f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Waits for the clear to complete, so that its cost falls inside the plain frame too instead
    // of showing up only as waiting in the read-back.
    glFinish();
    if (capture != nullptr) {
        capture->grabFrame(kWidth, kHeight);
        capture->writeSound(audio);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void captureFrame(benchmark::State& state) {
    // Declared first and so destroyed last, after the capture and the GL context: the script and
    // the output's folder outlive the capture on every return.
    test::TempDir dir;
    const std::filesystem::path reader = dir / "discard";
    test::writeFile(reader, "#!/bin/sh\nexec cat >/dev/null\n");
    std::filesystem::permissions(reader, std::filesystem::perms::owner_all);
    setenv("VEXA_FFMPEG", reader.c_str(), 1);
    setenv("VEXA_CAPTURE", (dir / "bench.mkv").c_str(), 1);
    rereadEnvSwitches();

    test::GlContext gl(test::testWindowParams(kWidth, kHeight));
    if (!gl.ok()) {
        vexa::bench::setupFailed(state, "no GL context");
        return;
    }
    Audio audio;
    std::unique_ptr<VideoCapture> capture = VideoCapture::create();
    // This first grab is made outside the timed frames, so what it costs to get going stays out of
    // the samples.
    if (!capture || !capture->grabFrame(kWidth, kHeight)) {
        vexa::bench::setupFailed(state, "the capture did not start");
        return;
    }
    std::vector<double> plainMs;
    std::vector<double> capturedMs;
    for (auto _ : state) {
        for (int n = 0; n < kFrames; ++n) {
            // Each plain frame is followed by its captured twin, so a drift in the machine's speed
            // touches both lists alike and the medians stay comparable.
            plainMs.push_back(drawFrame(n, nullptr, audio));
            capturedMs.push_back(drawFrame(n, capture.get(), audio));
        }
    }
    // drawFrame drops the result of grabFrame, so a capture that broke off midway is noticed only
    // here, before its frames go into the figures.
    if (capture->failed()) {
        vexa::bench::setupFailed(state, "the capture stopped");
        return;
    }
    capture.reset();
    const double plain = vexa::bench::percentile(plainMs, 0.5);
    const double captured = vexa::bench::percentile(capturedMs, 0.5);
    vexa::bench::report("frame without capture, median", plain, "ms");
    vexa::bench::report("frame with capture, median", captured, "ms");
    vexa::bench::report("frame with capture, 99th percentile", vexa::bench::percentile(capturedMs, 0.99), "ms");
    vexa::bench::report("capture cost per frame, median", captured - plain, "ms");
}

}  // namespace

BENCHMARK(captureFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

VEXA_BENCH_MAIN()
