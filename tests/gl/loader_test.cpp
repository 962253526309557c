/*
 * Exercises the background texture loader: workers decode files, a GL thread with a shared context
 * makes the textures, and the test's thread takes them by path. Without that context, take makes
 * the texture itself from the decoded pixels. Gates hold a thread on purpose so that the order of
 * events is fixed, and taken textures are read back and compared with a plain decode. A loader has
 * to be gone before its shared context is destroyed.
 */
#include "gl/loader.h"

#include "gl/run_loader.h"
#include "pack_textures.h"
#include "support/gl/gl_context.h"
#include "support/test_support.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

namespace vexa::gl {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;

// Holds a worker (or the GL thread) until opened.
struct Gate {
    std::promise<void> opened;
    // A shared_future can be copied, which lets the job live in a std::function and keep its own
    // handle instead of pointing back at the Gate. open may be called once; a second set_value
    // throws.
    std::shared_future<void> wait = opened.get_future().share();
    std::function<void()> job() {
        auto w = wait;
        return [w] { w.wait(); };
    }
    void open() { opened.set_value(); }
};

// Level 0 of a texture, read back in the current context.
std::vector<uint8_t> readBack(const Texture& texture) {
    texture.bind(0);
    std::vector<uint8_t> out(size_t(texture.width) * texture.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

std::vector<uint8_t> decoded(const fs::path& file) {
    ImageData image;
    EXPECT_TRUE(image.load(file));
    return std::vector<uint8_t>(image.pixels.get(), image.pixels.get() + size_t(image.width) * image.height * 4);
}

TEST(LoaderWorkers, HalfTheThreadsLessOneBetweenOneAndFour) {
    // threads / 2 - 1, held between 1 and 4: 6 gives 2, 10 gives 4, and 64 would give 31 but is
    // held at 4. A count of 0, which the standard library reports when it cannot tell, still gives
    // one worker.
    const std::pair<unsigned, int> cases[] = {{0, 1}, {1, 1}, {4, 1}, {6, 2}, {8, 3}, {10, 4}, {64, 4}};
    for (const auto& [threads, workers] : cases) {
        EXPECT_EQ(loaderWorkerCount(threads), workers) << threads;
    }
}

using LoaderGl = test::GlTest;

// The run's own road: the GL thread gets a shared context (a hidden window of its own on EGL)
// and really makes the textures there.
void expectTheGlThreadMakesTextures(Window& window) {
    LogCapture log;
    auto run = RunLoader::start(window, 8);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->hasContext());
    EXPECT_TRUE(log.contains("loader: 3 workers and a GL context of its own"));
    Loader* loader = run->loader();
    ASSERT_EQ(Loader::instance(), loader);
    EXPECT_TRUE(loader->waitGl());
    std::atomic<bool> ranThere{false};
    EXPECT_TRUE(loader->postGl([&] { ranThere = SDL_GL_GetCurrentContext() != nullptr; }));
    loader->texture(packTexture("rgba.png"), TextureDesc{true, false, true});
    // take waits for the texture requested just above. The GL job was posted before that request,
    // so ranThere can be checked once take returns, provided the GL thread keeps the order.
    auto texture = loader->take(packTexture("rgba.png"));
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(ranThere);
    EXPECT_TRUE(texture->hasMipmaps);
    EXPECT_TRUE(texture->hasAlpha);
    EXPECT_EQ(readBack(*texture), decoded(packTexture("rgba.png")));
    run.reset();
    EXPECT_EQ(Loader::instance(), nullptr);
}

TEST_F(LoaderGl, TheGlThreadRunsOnItsOwnContextOffscreen) { expectTheGlThreadMakesTextures(window()); }

TEST(LoaderX11, TheGlThreadRunsOnItsOwnContextUnderX11) {
    const char* display = std::getenv("VEXA_TEST_XDISPLAY");
    if (!display) {
        GTEST_SKIP() << "VEXA_TEST_XDISPLAY is not set";
    }
    // Both variables must be set before the context is made, as SDL picks its video driver and
    // display when video starts. Being declared first, they are restored only after the context is
    // gone.
    const test::ScopedEnv onDisplay("DISPLAY", display);
    const test::ScopedEnv x11("SDL_VIDEODRIVER", "x11");
    test::GlContext gl;
    ASSERT_TRUE(gl.ok());
    expectTheGlThreadMakesTextures(gl.window());
}

TEST_F(LoaderGl, TheSwitchLeavesTheRunWithoutALoader) {
    const test::ScopedEnv off("VEXA_LOADER_OFF", "1");
    EXPECT_EQ(RunLoader::start(window(), 8), nullptr);
    EXPECT_EQ(Loader::instance(), nullptr);
}

TEST_F(LoaderGl, OnePathWrittenTwoWaysIsDecodedOnce) {
    EXPECT_EQ(Loader::instance(), nullptr);
    test::TempDir dir;
    fs::create_directories(dir / "d");
    fs::copy_file(packTexture("rgb.png"), dir / "d/x.png");
    const fs::path missing = dir / "d/none.png";
    LogCapture log;
    SharedContext shared = window().createSharedContext();
    {
        // The callables carry their own copies of shared, and the GL thread needs that context
        // until the loader is destroyed. The inner scope ends the loader before
        // destroySharedContext runs.
        Loader loader([shared] { return shared.makeCurrent(); }, [shared] { shared.release(); }, 2);
        loader.texture(dir / "d/x.png", TextureDesc{});
        // Four requests name two files, since . and .. parts do not make a path different. The
        // missing file therefore logs one failure, not two.
        loader.texture(dir / "d/../d/x.png", TextureDesc{});
        loader.texture(missing, TextureDesc{});
        loader.texture(dir / "d/./none.png", TextureDesc{});
        auto texture = loader.take(dir / "d/../d/x.png");
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(loader.take(dir / "d/x.png"), nullptr);  // one entry, already taken
        EXPECT_EQ(loader.take(missing), nullptr);           // did not decode
        EXPECT_EQ(loader.take(dir / "never/asked.png"), nullptr);
        EXPECT_EQ(log.count("texture load failed: "), 1u);
    }
    window().destroySharedContext(shared);
    EXPECT_EQ(Loader::instance(), nullptr);
}

TEST_F(LoaderGl, IsMadeTurnsTrueWhenDoneAndFalseAfterTake) {
    SharedContext shared = window().createSharedContext();
    {
        Loader loader([shared] { return shared.makeCurrent(); }, [shared] { shared.release(); }, 1);
        Gate gate;
        // The gate takes the only worker first, so the decode has to queue behind it and isMade
        // can be checked as false without a race.
        loader.post(gate.job());
        const fs::path file = packTexture("villain.tga");
        loader.texture(file, TextureDesc{});
        EXPECT_FALSE(loader.isMade(file));  // the only worker is held
        gate.open();
        EXPECT_TRUE(eventually([&] { return loader.isMade(file); }));
        auto texture = loader.take(file);
        ASSERT_NE(texture, nullptr);
        EXPECT_FALSE(loader.isMade(file));
        EXPECT_EQ(readBack(*texture), decoded(file));
    }
    window().destroySharedContext(shared);
}

TEST_F(LoaderGl, WithoutAContextTheTakerMakesTheTexture) {
    // A false from the first callable means there is no context, so nothing may be released, and
    // waitGl and postGl answer false. isMade still turns true once the pixels are decoded; the
    // texture itself is made inside take, on this thread.
    Loader loader([] { return false; }, [] { ADD_FAILURE() << "release without a context"; }, 2);
    EXPECT_FALSE(loader.waitGl());
    EXPECT_FALSE(loader.postGl([] { ADD_FAILURE() << "a GL job ran without a context"; }));
    const fs::path file = packTexture("rgba.png");
    loader.texture(file, TextureDesc{true, false, true});
    EXPECT_TRUE(eventually([&] { return loader.isMade(file); }));
    auto texture = loader.take(file);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->id, 0u);
    EXPECT_TRUE(glIsTexture(texture->id));
    EXPECT_TRUE(texture->hasMipmaps);  // made by GL from the pixels
    EXPECT_EQ(readBack(*texture), decoded(file));
}

TEST_F(LoaderGl, StoppingDropsWaitingWorkerJobsAndDrainsGlJobs) {
    SharedContext shared = window().createSharedContext();
    std::atomic<bool> workerJobRan{false};
    std::atomic<int> glJobsRan{0};
    Gate worker;
    Gate gl;
    auto loader = std::make_unique<Loader>([shared] { return shared.makeCurrent(); }, [shared] { shared.release(); }, 1);
    ASSERT_TRUE(loader->waitGl());
    loader->post(worker.job());
    loader->post([&] { workerJobRan = true; });
    ASSERT_TRUE(loader->postGl(gl.job()));
    ASSERT_TRUE(loader->postGl([&] { ++glJobsRan; }));
    ASSERT_TRUE(loader->postGl([&] { ++glJobsRan; }));
    Loader* raw = loader.get();
    // The destructor gets a thread of its own because it has to wait for the held jobs. While the
    // gates are shut it cannot finish, which keeps raw usable for the poll below. Empty jobs
    // accepted before the stop do not touch glJobsRan.
    std::thread stopper([&] { loader.reset(); });
    // The loader refuses GL jobs once it is stopping.
    EXPECT_TRUE(eventually([&] { return !raw->postGl([] {}); }));
    // Opening only after the stop is seen settles the outcome: the worker finds the loader
    // stopping and drops its next job, while the GL thread still runs both counted jobs it had
    // accepted.
    worker.open();
    gl.open();
    stopper.join();
    EXPECT_FALSE(workerJobRan);
    EXPECT_EQ(glJobsRan, 2);
    EXPECT_EQ(Loader::instance(), nullptr);
    window().destroySharedContext(shared);
}

}  // namespace
}  // namespace vexa::gl
