// Loading the pack's 64 large textures: through the background loader with 4 workers against
// everything on the main thread. Reports the wall-time ratio and how busy the main thread stays.
#include "gl/image_data.h"
#include "gl/loader.h"
#include "gl/texture.h"
#include "support/gl/gl_context.h"
#include "support/test_support.h"

#include "report.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWorkers = 4;  // fixed, so every machine measures the same road
// Shared by both benchmarks, so the serial and the loader figures come from the same load options
// and can be divided by each other.
const vexa::gl::TextureDesc kDesc{true, false, true};

// Names run from bench_00.png to bench_63.png, with a zero put before single digits (7 gives
// bench_07.png). Nothing is checked on disk here: a missing file shows up as a failed load in the
// benchmark that asks for it.
std::vector<fs::path> benchFiles() {
    std::vector<fs::path> files;
    for (int n = 0; n < 64; ++n) {
        const std::string name = "bench_" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".png";
        files.push_back(vexa::bench::packAssets() / "textures/original" / name);
    }
    return files;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Handed from serialLoad to loaderLoad. It stays 0 when the serial run was filtered out or failed,
// and loaderLoad then leaves out the two figures that divide by it.
double serialMs = 0.0;

void serialLoad(benchmark::State& state) {
    vexa::test::GlContext gl;
    if (!gl.ok()) {
        vexa::bench::setupFailed(state, "no GL context");
        return;
    }
    const auto files = benchFiles();
    for (auto _ : state) {
        const auto start = Clock::now();
        // Holds every texture until the clock has been read, so freeing them is not part of the
        // figure.
        std::vector<std::unique_ptr<vexa::gl::Texture>> textures;
        for (const fs::path& file : files) {
            auto texture = std::make_unique<vexa::gl::Texture>();
            if (!texture->load(file, kDesc)) {
                vexa::bench::setupFailed(state, file.string() + " did not load (VEXA_TEST_PACK?)");
                return;
            }
            textures.push_back(std::move(texture));
        }
        // GL may still have work queued when the last load returns; waiting for it puts that work
        // inside the measured time.
        glFinish();
        serialMs = msSince(start);
        vexa::bench::report("serial load, 64 textures", serialMs, "ms");
    }
}

// The game's road: ask for everything ahead, keep the frame going, take each texture once it is
// made. The main thread's busy time is the asking plus the taking; waiting between polls is idle.
void loaderLoad(benchmark::State& state) {
    vexa::test::GlContext gl;
    if (!gl.ok()) {
        vexa::bench::setupFailed(state, "no GL context");
        return;
    }
    const auto files = benchFiles();
    for (auto _ : state) {
        vexa::SharedContext shared = gl.window().createSharedContext();
        bool failed = false;
        {
            // The inner block ends the loader's life before the shared context is destroyed below,
            // since the loader's callbacks make that context current and release it.
            vexa::gl::Loader loader([shared] { return shared.context && shared.makeCurrent(); },
                                    [shared] { shared.release(); }, kWorkers);
            // A failure sets a flag instead of returning, so control still reaches
            // destroySharedContext. Waiting here also keeps the context's start-up out of the
            // timing.
            if (!loader.waitGl()) {
                vexa::bench::setupFailed(state, "the loader has no GL context");
                failed = true;
            }
            const auto start = Clock::now();
            double busyMs = 0.0;
            auto busyStart = Clock::now();
            for (const fs::path& file : files) {
                loader.texture(file, kDesc);
            }
            busyMs += msSince(busyStart);
            std::vector<std::unique_ptr<vexa::gl::Texture>> textures;
            std::vector<bool> taken(files.size(), false);
            while (!failed && textures.size() < files.size()) {
                bool tookAny = false;
                for (size_t i = 0; i < files.size() && !failed; ++i) {
                    busyStart = Clock::now();
                    // Once taken, a file is not polled again. take can still hand back null for a
                    // file reported as made, which counts as a failed load.
                    if (!taken[i] && loader.isMade(files[i])) {
                        textures.push_back(loader.take(files[i]));
                        if (!textures.back()) {
                            vexa::bench::setupFailed(state, files[i].string() + " did not load (VEXA_TEST_PACK?)");
                            failed = true;
                        }
                        taken[i] = true;
                        tookAny = true;
                    }
                    busyMs += msSince(busyStart);
                }
                // Sleeps only after a full pass that took nothing, so finished textures are
                // collected without delay and the sleep stays out of busyMs.
                if (!tookAny) {
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
                }
            }
            const double wallMs = msSince(start);
            if (!failed) {
                vexa::bench::report("loader load, 64 textures, 4 workers", wallMs, "ms");
                // With 1000 ms serial, 400 ms wall and 150 ms busy, this reports 2.5x and 15%,
                // both within their goals.
                if (serialMs > 0.0) {
                    vexa::bench::reportAtLeast("loader speed-up over serial", serialMs / wallMs, "x", 2.5);
                    vexa::bench::reportAtMost("main thread busy, share of serial time", 100.0 * busyMs / serialMs,
                                              "%", 20);
                }
                vexa::bench::report("main thread busy", busyMs, "ms");
            }
        }
        gl.window().destroySharedContext(shared);
    }
}

// Registered before loaderLoad because benchmarks run in registration order and loaderLoad needs
// serialMs.
BENCHMARK(serialLoad)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(loaderLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

VEXA_BENCH_MAIN()
