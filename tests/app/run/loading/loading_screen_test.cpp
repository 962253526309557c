// The loading screen driven directly on a real GL context: its thread, its second context on the
// game's window, the page's contents, turns mode and the summary lines.
#include "app/run/loading_screen.h"
#include "app/run/screenshot.h"
#include "render/font.h"
#include "gl/texture.h"
#include "support/gl/pixels.h"
#include "support/test_support.h"
#include "app/run/loading/loading_pipeline.h"
#include "app/run/loading/loading_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vexa {
namespace {

// A page on a white atlas, so the bar and its label make quads.
struct TestPage {
    TestPage() {
        atlas = gl::createWhiteTexture();
        font.init(atlas.get(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ*?_@.-", 1.0f, 1.0f, 1.0f, 25.0f, 8.0f, 12.0f,
                  256.0f, 256.0f);
    }
    // The page holds plain pointers to this object's pipeline, atlas and font, and the screen's
    // thread uses them. A TestPage therefore has to outlive the screen: each test declares it
    // first, so the screen is destroyed before it.
    LoadingPage page(float delayMs, std::string prompt = "PRESS") {
        LoadingPage page;
        page.pipeline = &pipeline;
        page.fontTexture = atlas.get();
        page.font = &font;
        page.vsync = false;
        page.prompt = std::move(prompt);
        page.delayMs = delayMs;
        return page;
    }
    int labelQuads() {
        // The screen's thread writes this record while it draws, so reads take the pipeline's
        // mutex. The counters such as frames are atomic and are read without it.
        std::lock_guard<std::mutex> lock(pipeline.mutex);
        return pipeline.labelQuads;
    }

    test::LoadingPipeline pipeline;
    std::unique_ptr<gl::Texture> atlas;
    render::Font font;
};

// The screen does not write image files itself; it is handed this callable and gives it the path
// of a shot.
LoadingScreen::ShotWriter shotWriter() {
    return [](const std::string& path) { writeScreenshot(path); };
}

class LoadingScreenTest : public test::GlTest {
protected:
    void SetUp() override {
        // This is called on the class, not on a screen, because what it clears outlives the single
        // screen. Without it a test could start with what an earlier one left behind, and the log
        // counts and the checks of turns would depend on the order of the tests.
        LoadingScreen::forgetEarlierScreens();
        GlTest::SetUp();
    }
};

TEST_F(LoadingScreenTest, AShortLoadDrawsNoFrame) {
    test::LogCapture log;
    TestPage page;
    LoadingScreen screen(&window(), shotWriter());
    screen.setProgress(0.2f, -1);
    // The page is due only after 250 ms and end follows at once, so the thread stops before its
    // first frame. The pipeline still gets its calls before and after the page, once each.
    screen.start(page.page(250.0f));
    EXPECT_TRUE(screen.running());
    screen.end();
    EXPECT_FALSE(screen.running());
    EXPECT_EQ(page.pipeline.frames, 0);
    EXPECT_EQ(page.pipeline.before, 1);
    EXPECT_EQ(page.pipeline.ended, 1);
    EXPECT_TRUE(log.contains("loading screen: 0 frames drawn with the load's GPU work")) << log.text();
    EXPECT_TRUE(log.contains("loading screen: its GL context in ")) << log.text();
    EXPECT_EQ(log.count("loading screen: drawn with the load's GPU work, in turns if its frames crawl"), 1u);
    // end resets the progress; a second start reuses the context and logs the mode no more.
    EXPECT_FLOAT_EQ(screen.progress(), 0.0f);
    screen.start(page.page(250.0f));
    screen.end();
    EXPECT_EQ(log.count("loading screen: its GL context in "), 1u);
    EXPECT_EQ(log.count("in turns if its frames crawl"), 1u);
    EXPECT_EQ(log.count("loading screen: 0 frames drawn"), 2u);
}

TEST_F(LoadingScreenTest, EndWithoutAThreadDoesNothing) {
    test::LogCapture log;
    LoadingScreen screen(&window(), shotWriter());
    screen.setProgress(0.5f, 3);
    // An end without a start has to leave the progress and chapter alone. Only an end that stops a
    // running thread sets the progress back to 0, as the test above shows.
    screen.end();
    EXPECT_FLOAT_EQ(screen.progress(), 0.5f);
    EXPECT_EQ(screen.chapter(), 3);
    EXPECT_FALSE(log.contains("loading screen"));
}

TEST_F(LoadingScreenTest, TheBarNeverGoesBackButResets) {
    LoadingScreen screen(&window(), shotWriter());
    const struct {
        float set;
        float stored;
    } steps[] = {{0.9f, 0.9f}, {0.7f, 0.9f}, {1.5f, 1.0f}, {0.0f, 0.0f}, {0.3f, 0.3f}};
    for (const auto& step : steps) {
        screen.setProgress(step.set, 1);
        EXPECT_FLOAT_EQ(screen.progress(), step.stored) << "after " << step.set;
    }
}

TEST_F(LoadingScreenTest, SwitchedOffByTheEnvironment) {
    const test::ScopedEnv switchOn("VEXA_LOADING_THREAD_OFF", "1");
    test::LogCapture log;
    TestPage page;
    LoadingScreen screen(&window(), shotWriter());
    screen.start(page.page(0.0f));
    EXPECT_FALSE(screen.running());
    EXPECT_TRUE(screen.disabled());
    // The second start is refused like the first but logs nothing, so the line appears once
    // however many loads follow. The pipeline is not told of a page that will not come.
    screen.start(page.page(0.0f));
    EXPECT_EQ(log.count("loading screen: off (VEXA_LOADING_THREAD_OFF)"), 1u);
    EXPECT_EQ(page.pipeline.before, 0);
}

TEST_F(LoadingScreenTest, ThePageDrawsOnTheWindowAndTheMainThreadGetsItBack) {
    test::LogCapture log;
    TestPage page;
    {
        LoadingScreen screen(&window(), shotWriter());
        screen.setProgress(0.5f, 2);
        screen.start(page.page(0.0f));
        // The frames come from another thread, so the test waits for them, for up to 20 s, instead
        // of sleeping for a fixed time. Three frames show that the thread goes on drawing after
        // the first.
        ASSERT_TRUE(test::waitFor([&] { return page.pipeline.frames >= 3; }, 20));
        {
            std::lock_guard<std::mutex> lock(page.pipeline.mutex);
            EXPECT_EQ(page.pipeline.labelQuads, 7);  // "LOADING"
            // The chapter given to setProgress reaches the pipeline in the page's world, where
            // drawLoadingScreen reads it from endScreenBlock.
            EXPECT_EQ(page.pipeline.chapter, 2);
            EXPECT_EQ(page.pipeline.lastWidth, 64);
            EXPECT_EQ(page.pipeline.lastHeight, 64);
        }
        screen.end();
        EXPECT_GE(screen.framesDrawn(), 3u);
    }
    EXPECT_TRUE(log.contains(" frames drawn with the load's GPU work"));
    EXPECT_FALSE(log.contains("GL error"));
    EXPECT_FALSE(log.contains("built on its thread"));
    // The main context is current on the game's window again.
    EXPECT_EQ(SDL_GL_GetCurrentWindow(), window().sdlWindow);
    glViewport(0, 0, 64, 64);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The page clears to blue, so a green pixel can only come from the main thread's own clear:
    // its context is current and draws on the window again.
    EXPECT_TRUE(test::pixelNear(test::readPixels(64, 64), 10, 10, {0, 255, 0, 255}, 2, "loading_after_end"));
}

TEST_F(LoadingScreenTest, ThePromptBlinksWithAFullBar) {
    TestPage page;
    LoadingScreen screen(&window(), shotWriter());
    screen.setProgress(0.1f, 0);
    screen.start(page.page(0.0f));
    screen.showPrompt();
    // "PRESS" for the first 0.55 s of each second, then nothing.
    EXPECT_TRUE(test::waitFor([&] { return page.labelQuads() == 5; }, 20));
    EXPECT_TRUE(test::waitFor([&] { return page.labelQuads() == 0; }, 20));
    EXPECT_TRUE(test::waitFor([&] { return page.labelQuads() == 5; }, 20));
    screen.end();
}

TEST_F(LoadingScreenTest, AnEmptyPromptKeepsTheLabel) {
    TestPage page;
    LoadingScreen screen(&window(), shotWriter());
    screen.start(page.page(0.0f, ""));
    screen.showPrompt();
    ASSERT_TRUE(test::waitFor([&] { return page.pipeline.frames >= 2; }, 20));
    // With no prompt text to put in its place, "LOADING" and its seven quads stay up after
    // showPrompt.
    EXPECT_EQ(page.labelQuads(), 7);
    screen.end();
}

TEST_F(LoadingScreenTest, ACustomPageReplacesTheBar) {
    TestPage page;
    LoadingScreen screen(&window(), shotWriter());
    // The callback runs on the screen's thread while the test reads these values, so they are
    // atomic.
    std::atomic<float> lastSeconds{-1.0f};
    std::atomic<int> sizeSeen{0};
    screen.start(page.page(0.0f));
    screen.showCustomPage([&](render::RenderWorld& world, int width, int height, float seconds) {
        world.addQuad(nullptr, 0, 0, 10, 10, 0, 0, 1, 1);
        lastSeconds = seconds;
        // Both sizes go into one number so that they are stored in one step: 64 by 64 gives 64 *
        // 1000 + 64 = 64064.
        sizeSeen = width * 1000 + height;
    });
    ASSERT_TRUE(test::waitFor([&] { return lastSeconds > 0.05f; }, 20));
    ASSERT_TRUE(test::waitFor([&] {
        std::lock_guard<std::mutex> lock(page.pipeline.mutex);
        // One quad is the callback's own, and no quad of kind 3 means that the bar's label is
        // gone. The wait is needed because a frame of the bar may have been drawn before the page
        // was replaced.
        return page.pipeline.quadCount == 1 && page.pipeline.labelQuads == 0;
    }, 20));
    EXPECT_EQ(sizeSeen, 64064);
    // The callback refers to locals that are declared after the screen and so are destroyed before
    // it. The thread has to stop here, while they still exist.
    screen.end();
}

TEST_F(LoadingScreenTest, ABeginThatFailsDrawsNothing) {
    test::LogCapture log;
    TestPage page;
    page.pipeline.beginAnswer = false;
    LoadingScreen screen(&window(), shotWriter());
    screen.start(page.page(0.0f));
    ASSERT_TRUE(test::waitFor([&] { return page.pipeline.begun == 1; }, 20));
    // Gives a frame drawn by mistake the time to show up before the count is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    screen.end();
    EXPECT_EQ(page.pipeline.frames, 0);
    // A begin that failed is not paired with an end: the pipeline's endLoadingScreen is called
    // only after beginLoadingScreen has returned true.
    EXPECT_EQ(page.pipeline.ended, 0);
    EXPECT_TRUE(log.contains("loading screen: 0 frames drawn with the load's GPU work"));
}

TEST_F(LoadingScreenTest, EightSlowFramesSwitchToTurns) {
    test::LogCapture log;
    TestPage page;
    // Sleeping 90 ms in each frame puts the frames more than 80 ms apart, the limit named in the
    // log line below. Eight such gaps in a row switch to turns.
    page.pipeline.frameSleepMs = 90;
    LoadingScreen screen(&window(), shotWriter());
    screen.start(page.page(0.0f));
    ASSERT_TRUE(test::waitFor([&] { return screen.turns(); }, 30));
    // The first frame has no predecessor: the eighth slow gap comes with the ninth frame.
    EXPECT_TRUE(test::waitFor([&] { return page.pipeline.frames >= 9; }, 30));
    EXPECT_TRUE(log.contains("loading screen: 8 frames in a row over 80 ms apart with the load drawing at the same "
                             "time: the GPU in turns from now on"))
        << log.text();
    // In turns the main thread's GPU work waits for the frame in progress and gives the page one
    // frame after it.
    screen.pause();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    screen.resume();
    screen.end();
    EXPECT_TRUE(log.contains("frames drawn, the load's GPU work in 1 turns between them")) << log.text();
    // A later automatic start begins in turns.
    page.pipeline.frameSleepMs = 0;
    screen.start(page.page(0.0f));
    EXPECT_TRUE(screen.turns());
    screen.end();
}

TEST_F(LoadingScreenTest, TurnsSwitchedOffNeverCome) {
    const test::ScopedEnv switchOn("VEXA_LOADING_TURNS", "0");
    test::LogCapture log;
    TestPage page;
    page.pipeline.frameSleepMs = 90;
    LoadingScreen screen(&window(), shotWriter());
    screen.start(page.page(0.0f));
    // Eleven frames 90 ms apart make ten slow gaps, more than the eight that switch to turns when
    // VEXA_LOADING_TURNS is not set.
    ASSERT_TRUE(test::waitFor([&] { return page.pipeline.frames >= 11; }, 30));
    EXPECT_FALSE(screen.turns());
    screen.pause();  // not in turns: nothing to take
    screen.resume();
    screen.end();
    EXPECT_TRUE(log.contains("loading screen: drawn with the load's GPU work (VEXA_LOADING_TURNS=0)"));
    EXPECT_FALSE(log.contains("in turns from now on"));
    EXPECT_TRUE(log.contains("frames drawn with the load's GPU work"));
}

TEST_F(LoadingScreenTest, ForcedTurnsTakeTheGpuFromThePage) {
    const test::ScopedEnv switchOn("VEXA_LOADING_TURNS", "1");
    test::LogCapture log;
    TestPage page;
    LoadingScreen screen(&window(), shotWriter());
    screen.start(page.page(0.0f));
    // Forced turns hold from the start, before a frame has been drawn or a gap measured.
    EXPECT_TRUE(screen.turns());
    ASSERT_TRUE(test::waitFor([&] { return page.pipeline.frames >= 1; }, 20));
    for (int turn = 0; turn < 3; ++turn) {
        screen.pause();
        // pause returns only once the frame in progress is done, so the count read here is final
        // until resume. The page has no delay and its frames do not sleep, so 40 ms would be
        // enough for a new one to appear if the GPU were not held.
        const int held = page.pipeline.frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        EXPECT_EQ(page.pipeline.frames, held) << "no page frame while the main thread holds the GPU";
        screen.resume();
    }
    screen.end();
    EXPECT_TRUE(log.contains("loading screen: the GPU in turns with the load (VEXA_LOADING_TURNS=1)"));
    // Each of the three rounds of the loop counts as one turn.
    EXPECT_TRUE(log.contains("frames drawn, the load's GPU work in 3 turns between them")) << log.text();
}

// The same thread and window hand-over on the X11 road, where both contexts may share the window.
class LoadingScreenX11 : public test::X11GlTest {
protected:
    void SetUp() override {
        // The same reset as in LoadingScreenTest, needed again because this fixture has another
        // base class.
        LoadingScreen::forgetEarlierScreens();
        X11GlTest::SetUp();
    }
};

TEST_F(LoadingScreenX11, ThePageDrawsAndTheMainThreadGetsTheWindowBack) {
    test::LogCapture log;
    TestPage page;
    {
        LoadingScreen screen(&window(), shotWriter());
        screen.setProgress(0.5f, 0);
        screen.start(page.page(0.0f));
        // Waiting for three frames makes sure that the thread has drawn on the window before end
        // hands it back; the label count then shows that the page had its contents.
        ASSERT_TRUE(test::waitFor([&] { return page.pipeline.frames >= 3; }, 20));
        EXPECT_EQ(page.labelQuads(), 7);
        screen.end();
    }
    EXPECT_FALSE(log.contains("GL error"));
    EXPECT_EQ(SDL_GL_GetCurrentWindow(), window().sdlWindow);
    glViewport(0, 0, 64, 64);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // As in the test above, green can only be the main thread's clear, since the page leaves the
    // window blue.
    EXPECT_TRUE(test::pixelNear(test::readPixels(64, 64), 10, 10, {0, 255, 0, 255}, 2, "loading_x11_after_end"));
}

}  // namespace
}  // namespace vexa
