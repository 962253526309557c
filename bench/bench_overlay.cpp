// The 2D overlay and the post pass on llvmpipe at 640x480: a frame of 40 text lines (about 1,500
// glyph quads) and a panel, drawn with the post pass off and on. Reports the median frame time
// of each, and the layout time of the text alone (the CPU side of the quads).
#include "render/font.h"
#include "gl/texture.h"
#include "render/pipeline/classic_pipeline.h"
#include "support/gl/gl_context.h"

#include "report.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace vexa;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// The line has 43 characters, 5 of them spaces, so 40 lines hold 38 * 40 = 1,520 visible glyphs;
// that is where the 1,500 or so quads of a frame come from.
constexpr int kLines = 40;
constexpr int kFrames = 200;
constexpr const char* kLine = "THE VEXA 0123456789 HI-SCORE *?_@.- LOADING";

// A 256 x 256 atlas of opaque cells on a transparent ground.
std::vector<uint8_t> atlasPixels() {
    std::vector<uint8_t> pixels(256 * 256 * 4, 0);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            uint8_t* p = &pixels[size_t(y * 256 + x) * 4];
            // Each 8 x 12 cell is inked in columns 2 to 5 and rows 3 to 9, a block of 4 x 7 texels
            // with a clear border, so neighbouring glyphs do not touch.
            const bool ink = (x % 8) > 1 && (x % 8) < 6 && (y % 12) > 2 && (y % 12) < 10;
            // The colour is white even where alpha is 0: only alpha shapes a cell, and a filtered
            // sample at its edge picks up no dark fringe.
            p[0] = p[1] = p[2] = 255;
            p[3] = ink ? 255 : 0;
        }
    }
    return pixels;
}

void layText(const render::Font& font, render::RenderWorld& world) {
    for (int i = 0; i < kLines; ++i) {
        // Lines sit 12 pixels apart, from y = 12 for the first to y = 480 for the last, the full
        // height of the window. The last argument alternates, true on even lines.
        world.drawText(font, kLine, 8.0f, 12.0f * float(i + 1), 1.0f, 0xFFFFFFFF, 0, -1, i % 2 == 0);
    }
}

void overlayFrame(benchmark::State& state) {
    test::GlContext gl(test::testWindowParams(kWidth, kHeight));
    if (!gl.ok()) {
        vexa::bench::setupFailed(state, "no GL context");
        return;
    }
    {
        // The GL objects live in this inner block so that they are destroyed while the context
        // still exists.
        render::ClassicPipeline pipeline;
        if (!pipeline.init()) {
            vexa::bench::setupFailed(state, "the pipeline did not start");
            return;
        }
        gl::Texture atlas;
        const std::vector<uint8_t> pixels = atlasPixels();
        atlas.create(256, 256, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data(), gl::TextureDesc{});
        render::Font font;
        font.init(&atlas, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ*?_@.-", 1.0f, 1.0f, 1.0f, 25.0f, 8.0f, 12.0f, 256.0f,
                  256.0f);

        std::vector<double> layoutMs;
        std::vector<double> plainMs;
        std::vector<double> postMs;
        render::RenderWorld world;
        for (auto _ : state) {
            for (int f = 0; f < kFrames; ++f) {
                // Without the clear, each frame would add its quads to those of the frames before,
                // and the times would climb.
                world.clear();
                const auto start = Clock::now();
                layText(font, world);
                layoutMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                // Added after the layout time is taken, so that figure covers the text alone.
                world.drawPanel(&atlas, 100.0f, 100.0f, 540.0f, 380.0f, 1.0f);
                // Both ways draw the same quads in turn within one frame, so a slow spell of the
                // host weighs on both medians alike.
                for (const bool post : {false, true}) {
                    world.brightness = post ? 3000.0f : 0.0f;
                    world.contrast = post ? 0.9f : 1.0f;
                    const auto frameStart = Clock::now();
                    pipeline.render(world, kWidth, kHeight);
                    // Waits for the rasteriser to finish; without it the time would cover little
                    // more than the submission.
                    glFinish();
                    (post ? postMs : plainMs)
                        .push_back(std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count());
                }
            }
        }
        // The world still holds the last frame, since it is cleared only at the start of one.
        vexa::bench::report("overlay quads per frame", double(world.quads.size()), "quads");
        vexa::bench::report("text layout, median", vexa::bench::percentile(layoutMs, 0.5), "ms");
        vexa::bench::report("overlay frame, median", vexa::bench::percentile(plainMs, 0.5), "ms");
        vexa::bench::report("overlay frame with the post pass, median", vexa::bench::percentile(postMs, 0.5), "ms");
    }
}

// One iteration is enough: it already gathers 200 samples for each median.
BENCHMARK(overlayFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

VEXA_BENCH_MAIN()
