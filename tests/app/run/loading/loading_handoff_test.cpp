// The hand-off after a load: when the waits are due, the key wait (a held key does not count),
// the moves page (presses before promptAfter ignored) and the VEXA_LOAD_WAIT setting.
#include "app/run/loading_handoff.h"
#include "app/run/loading_screen.h"
#include "io/input/input.h"
#include "render/font.h"
#include "gl/texture.h"
#include "app/run/run_fixture.h"
#include "support/test_support.h"
#include "app/run/loading/loading_pipeline.h"
#include "app/run/loading/loading_test_support.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

// A given value decides alone: "7" turns the waits on and forces them even in a screenshot run
// with a quit state, while "0" and "yes" both turn them off. Only when it is unset do the two
// flags count: either one turns the waits off, since nobody is there to press a key, and the waits
// are never forced.
TEST(KeyWaits, FromTheEnvironment) {
    const struct {
        const char* value;
        bool screenshotRun;
        bool quitOn;
        bool on;
        bool forced;
    } cases[] = {
        {"1", false, false, true, true},   {"7", true, true, true, true},     {"0", false, false, false, false},
        {"yes", false, false, false, false}, {nullptr, false, false, true, false}, {nullptr, true, false, false, false},
        {nullptr, false, true, false, false},
    };
    for (const auto& c : cases) {
        const KeyWaits waits = keyWaitsFrom(c.value, c.screenshotRun, c.quitOn);
        EXPECT_EQ(waits.on, c.on) << (c.value ? c.value : "unset") << " " << c.screenshotRun << c.quitOn;
        EXPECT_EQ(waits.forced, c.forced) << (c.value ? c.value : "unset");
    }
}

// A screen running on the test pipeline, an input and the hand-off between them.
class LoadingHandoffTest : public test::GlTest {
protected:
    // The progress and chapter are set before the start because waitsDue reads the chapter from
    // the screen; -1 stands for no chapter. The delay of 0 lets the page draw at once.
    void startScreen(int32_t chapter) {
        screen = std::make_unique<LoadingScreen>(&window(), nullptr);
        screen->setProgress(1.0f, chapter);
        LoadingPage page;
        page.pipeline = &pipeline;
        page.vsync = false;
        page.delayMs = 0.0f;
        screen->start(page);
    }
    void TearDown() override {
        // The screen draws from its own thread on the window of the base class, so it has to stop
        // before that class's teardown runs.
        screen.reset();
        test::GlTest::TearDown();
    }
    // A key press from update first (counted from the next update) held for frames updates.
    void press(int first, int frames) {
        // Scripted events carry absolute update numbers, so the current counter is added:
        // press(49, 3) at update 2 holds the key from update 51 for three updates.
        input.scriptedEvents.push_back({ScriptedKey, SDL_SCANCODE_SPACE, input.frameCounter + first, frames});
    }

    test::LoadingPipeline pipeline;
    Input input;
    std::unique_ptr<LoadingScreen> screen;
};

TEST_F(LoadingHandoffTest, WhenTheWaitsAreDue) {
    startScreen(0);
    const LoadingHandoff handoff({true, false}, *screen, window(), input);
    EXPECT_TRUE(handoff.waitsDue(0, false));
    EXPECT_FALSE(handoff.waitsDue(0, true)) << "a run started with --state goes straight in";
    EXPECT_TRUE(handoff.waitsDue(1, true));
    // Forced waits override the rule for --state that gave false on frame 0 above. Waits that are
    // off stay off even on a later frame with a chapter and a running screen.
    EXPECT_TRUE(LoadingHandoff({true, true}, *screen, window(), input).waitsDue(0, true));
    EXPECT_FALSE(LoadingHandoff({false, false}, *screen, window(), input).waitsDue(5, false));
    screen->setProgress(1.0f, -1);
    EXPECT_FALSE(handoff.waitsDue(5, false)) << "no chapter, no wait";
    screen->setProgress(1.0f, 0);
    screen->end();
    EXPECT_FALSE(handoff.waitsDue(5, false)) << "no loading screen, no wait";
}

TEST_F(LoadingHandoffTest, AKeyHeldFromBeforeDoesNotCount) {
    test::LogCapture log;
    startScreen(0);
    LoadingHandoff handoff({true, false}, *screen, window(), input);
    press(1, 30);
    input.update();
    input.update();  // held now
    press(49, 3);    // pressed again well after the held key is let go
    const int32_t begin = input.frameCounter;
    EXPECT_TRUE(handoff.keyWait());
    // The held key is let go about 29 updates after begin. The second press starts at 49 and lasts
    // 3, so 52 also shows that the wait goes on until that key is released.
    EXPECT_GE(input.frameCounter - begin, 52) << "the wait ended on the held key";
    screen->end();
    EXPECT_TRUE(test::missingInOrder(log.text(), {"loading: done, waiting for a key (chapter 0)",
                                                  "loading: a key after ", " ms, the stage starts",
                                                  "loading screen: "})
                    .empty())
        << log.text();
}

TEST_F(LoadingHandoffTest, TheMovesPageIgnoresEarlyPresses) {
    test::LogCapture log;
    startScreen(0);
    std::unique_ptr<gl::Texture> atlas = gl::createWhiteTexture();
    render::Font font;
    font.init(atlas.get(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ*?_@.-", 1, 1, 1, 25, 8, 12, 256, 256);
    LoadingHandoff handoff({true, false}, *screen, window(), input);
    press(2, 2);     // within the first 0.6 s: ignored
    press(200, 2);   // at least a second in (every poll waits 5 ms)
    const int32_t begin = input.frameCounter;
    ASSERT_TRUE(handoff.movesPage(test::packAssets(), "en", "PRESS", &font));
    ASSERT_TRUE(handoff.page.page) << log.text();
    // Taking the early press would end the wait after a handful of updates. Passing 200 shows that
    // only the second press counted.
    EXPECT_GE(input.frameCounter - begin, 201);
    // The page was drawn by the loading screen's thread meanwhile.
    {
        std::lock_guard<std::mutex> lock(pipeline.mutex);
        EXPECT_GT(pipeline.quadCount, 0);
        EXPECT_EQ(pipeline.labelQuads, 0);
    }
    screen->end();
    const std::string text = log.text();
    EXPECT_TRUE(test::missingInOrder(text, {"moves: shown, waiting for a key", "moves: a key after "}).empty()) << text;
    const size_t at = text.find("moves: a key after ");
    ASSERT_NE(at, std::string::npos);
    // The 19 skips the length of "moves: a key after ", so atof starts at the number of
    // milliseconds and stops at the text behind it. Less than 600 would mean that a press within
    // the ignored span was taken.
    EXPECT_GE(std::atof(text.c_str() + at + 19), 600.0);
}

TEST_F(LoadingHandoffTest, NoMovesPageNoWait) {
    startScreen(0);
    LoadingHandoff handoff({true, false}, *screen, window(), input);
    const test::TempDir empty;
    const int32_t begin = input.frameCounter;
    // A folder without a moves page is no failure: the call returns true without a single input
    // update, so the stage starts as if the page had been shown.
    EXPECT_TRUE(handoff.movesPage(empty.path(), "en", "PRESS", nullptr));
    EXPECT_EQ(input.frameCounter, begin);
    EXPECT_FALSE(handoff.page.page);
}

TEST_F(LoadingHandoffTest, AQuitRequestEndsTheWait) {
    startScreen(0);
    LoadingHandoff handoff({true, false}, *screen, window(), input);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // No key is scripted, so only the quit event can end this wait. False tells the caller to stop
    // instead of starting the stage, where a key press gives true.
    EXPECT_FALSE(handoff.keyWait());
}

}  // namespace
}  // namespace vexa
