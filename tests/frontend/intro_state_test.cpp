// The intro stepped headless at a fixed frame time over the pack's files (videos decode, nothing
// is uploaded without a window).
#include "frontend/intro_state.h"

#include "core/assets/assets.h"
#include "core/settings/localization.h"
#include "core/settings/settings.h"
#include "io/input/input.h"
#include "render/render_world.h"
#include "state/game_context.h"
#include "state/state_makers.h"
#include "frontend/screens.h"
#include "support/pack_copy.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace vexa::frontend {
namespace {

// Every test steps its own intro. The context holds plain pointers to the other members, so a test
// can change settings, input or assets in place and the intro sees it without any rewiring. SetUp
// doesn't enter the intro, which leaves each test free to prepare files or settings first.
struct Intro : testing::Test {
    Assets assets;
    Settings settings;
    Localization texts;
    Input input;
    render::RenderWorld world;
    GameContext context;
    IntroState intro;
    void SetUp() override {
        ASSERT_TRUE(assets.load(test::packAssets()));
        ASSERT_TRUE(texts.load(test::packAssets() / "lang", "en"));
        context.assets = &assets;
        context.settings = &settings;
        context.localization = &texts;
        context.input = &input;
        context.renderWorld = &world;
    }
    void frame(float dt = 1.0f / 60.0f) {
        world.clear();
        // The last argument is the same time counted in reference steps of 0.0125 s: a frame of
        // 1/60 s is about 1.33 steps.
        intro.update(context, dt, dt / 0.0125f);
        intro.render(context);
    }
    // The phases the intro passes through, in order, until it hands on to the next state.
    std::vector<int> phases() {
        std::vector<int> order;
        // The cap is 7200 frames, or 120 s. The classic intro takes about 95 s, so a run that
        // never hands on ends the loop and fails a check instead of hanging.
        for (int frames = 0; !context.nextState && frames < 60 * 120; ++frames) {
            frame();
            // Only changes are recorded, so a phase that comes back later is listed again. The
            // phase is read after the frame, so one entered and left within a single update would
            // not appear.
            if (order.empty() || order.back() != intro.phase) {
                order.push_back(intro.phase);
            }
        }
        return order;
    }
    // Loads the assets of a pack copy instead of the pack.
    void useCopy(const test::PackCopy& copy) { ASSERT_TRUE(assets.load(copy.assets())); }
};

TEST_F(Intro, TheClassicSequence) {
    intro.enter(context);
    std::map<int, int> framesIn;  // frames spent in each phase
    std::vector<int> order;
    int frames = 0;
    while (!context.nextState && frames < 60 * 120) {
        frame();
        ++frames;
        // A frame counts for the phase it ends in, so the frame that changes phase belongs to the
        // new one.
        ++framesIn[intro.phase];
        if (order.empty() || order.back() != intro.phase) {
            order.push_back(intro.phase);
        }
    }
    // This has to be an ASSERT, since the next line calls through the pointer.
    ASSERT_TRUE(context.nextState);
    EXPECT_STREQ(context.nextState->name(), "menu");
    const std::vector<int> expected = {IntroState::Wait, IntroState::Logo, IntroState::Choose, IntroState::Story,
                                       IntroState::HeroVideo, IntroState::HeroPicture, IntroState::HeroVideo,
                                       IntroState::HeroPicture, IntroState::HeroVideo, IntroState::HeroPicture,
                                       IntroState::HeroVideo, IntroState::HeroPicture, IntroState::Leaving};
    EXPECT_EQ(order, expected);
    EXPECT_NEAR(framesIn[IntroState::Wait] / 60.0, 3.0, 0.1);
    EXPECT_NEAR(framesIn[IntroState::Logo] / 60.0, 3.0, 0.1);
    // Counts become seconds at 60 frames a second: nine pictures of 7.1 s are 63.9 s, about 3834
    // frames. Each picture can only end on a whole frame, so the tolerance is wider for phases
    // made of several parts.
    EXPECT_NEAR(framesIn[IntroState::Story] / 60.0, 9 * 7.1, 0.5);
    EXPECT_NEAR(framesIn[IntroState::HeroVideo] / 60.0, 4 * 2.0, 0.3);
    EXPECT_NEAR(framesIn[IntroState::HeroPicture] / 60.0, 4 * 4.2, 0.3);
    intro.exit(context);
}

TEST_F(Intro, CaptionsTypeAndTheSmallVideosAtDetailZero) {
    // The detail must be set before enter(), as bigVideos is already checked right after it.
    settings.textureDetail = 0;
    intro.enter(context);
    EXPECT_FALSE(intro.bigVideos);
    while (intro.phase != IntroState::Story) {
        frame();
    }
    // The first picture lasts 7.1 s; its caption types one character each 0.07 s and more.
    for (int i = 0; i < 60; ++i) {
        frame();
    }
    // Sixty frames are 1 s, and 1 / 0.07 is 14.3, so at most 14 whole intervals fit and 15 leaves
    // room for one more character. Slower characters bring the count down, hence the loose lower
    // bound.
    EXPECT_GT(intro.typed, 10);
    EXPECT_LE(intro.typed, 15);
    intro.exit(context);
}

TEST_F(Intro, EscapeDoesNothingInTheChoosingFrames) {
    intro.enter(context);
    // Setting the phase by hand skips the waiting and the logo, so the keys below meet the
    // choosing frames from the first one.
    intro.phase = IntroState::Choose;
    intro.chooseFrames = 0;
    input.keysNow[41] = 1;
    // Nothing in the test clears the key or the pause, or copies them into the previous frame's
    // state, so they stay down through all three frames.
    input.pauseNow[0] = true;
    frame();
    EXPECT_FALSE(context.nextState);
    EXPECT_EQ(intro.phase, IntroState::Choose);
    frame();
    frame();
    EXPECT_EQ(intro.phase, IntroState::Story);
    intro.exit(context);
}

TEST_F(Intro, WithoutTheLogoVideosTheWaitGoesStraightToThePictures) {
    const test::PackCopy noLogo;
    // Both files go, so the result doesn't depend on which of them the texture detail selects.
    noLogo.remove("video/zelkologob.mpg");
    noLogo.remove("video/zelkologos.mpg");
    useCopy(noLogo);
    intro.enter(context);
    std::vector<int> order = phases();
    // The range below reads three entries from the start and would run past the end of a shorter
    // list.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 3),
              (std::vector<int>{IntroState::Wait, IntroState::Choose, IntroState::Story}));
    intro.exit(context);
}

TEST_F(Intro, WithoutMaxsVideoTheMenuFollowsThePictures) {
    const test::PackCopy noMax;
    noMax.remove("video/maxintrob.mpg");
    noMax.remove("video/maxintros.mpg");
    useCopy(noMax);
    intro.enter(context);
    const std::vector<int> order = phases();
    ASSERT_TRUE(context.nextState);
    EXPECT_STREQ(context.nextState->name(), "menu");
    // Only Max's videos are missing, yet no hero phase follows the pictures: the other heroes are
    // not shown without his.
    EXPECT_EQ(std::vector<int>(order.end() - 2, order.end()),
              (std::vector<int>{IntroState::Story, IntroState::Leaving}));
    intro.exit(context);
}

TEST_F(Intro, AnOutputDelayHoldsTheFirstFrame) {
    intro.enter(context);
    while (intro.phase != IntroState::Logo) {
        frame();
    }
    intro.outputDelay = 0.08;
    int frames = 0;
    // The clock reads 0, 0.017, 0.033, 0.05 and 0.067 in the loop, then 0.083, which ends it after
    // five frames.
    for (; intro.videoClock < 0.08f - 1e-4f; ++frames) {
        EXPECT_EQ(intro.lastVideoTime, 0.0) << "frame " << frames;
        frame();
    }
    EXPECT_EQ(frames, 5);  // 5 frames of 1/60 s stay on no picture
    frame();
    EXPECT_GT(intro.lastVideoTime, 0.0);
    intro.exit(context);
}

// The overlay's intro.json in a folder of its own.
struct IntroOverlay : Intro {
    test::TempDir overlay;
    void write(const std::string& json) {
        // The file is written before the overlay is set, and both must be done before enter(). A
        // second call replaces the description.
        test::writeFile(overlay.path() / "video" / "intro.json", json);
        assets.setOverlay(overlay.path());
    }
};

TEST_F(IntroOverlay, AnUnreadableDescriptionGivesTheClassicIntro) {
    // Both texts are valid JSON, but neither has a clip to play: the first has an empty list, the
    // second no list at all.
    for (const std::string json : {R"({"background": ["a", "b", "c"], "clips": []})", R"({"music": "x.mp3"})"}) {
        // A capture for each round keeps the first round's messages from satisfying the second
        // round's checks.
        test::LogCapture log;
        write(json);
        intro.enter(context);
        EXPECT_TRUE(intro.clips.empty()) << json;
        EXPECT_TRUE(log.contains("intro: " + (overlay.path() / "video" / "intro.json").string() + " unreadable ("))
            << log.text();
        EXPECT_TRUE(log.contains("): the 2001 intro")) << log.text();
        intro.exit(context);
    }
}

TEST_F(IntroOverlay, AFirstClipThatDoesNotOpenGivesTheClassicPictures) {
    write(R"({"clips": [{"video": "nothere.mpg"}]})");
    test::LogCapture first;
    intro.enter(context);
    const std::vector<int> order = phases();
    EXPECT_TRUE(first.contains("intro: clip 0 (nothere.mpg) did not open")) << first.text();
    EXPECT_NE(std::find(order.begin(), order.end(), IntroState::Story), order.end());
    intro.exit(context);
}

TEST_F(IntroOverlay, ALaterClipThatDoesNotOpenEndsTheIntro) {
    write(R"({"clips": [{"video": "maxintros.mpg"}, {"video": "nothere.mpg"}]})");
    test::LogCapture second;
    intro.enter(context);
    const std::vector<int> order = phases();
    ASSERT_TRUE(context.nextState);
    EXPECT_STREQ(context.nextState->name(), "menu");
    // The line for a clip that plays counts from one and the line for a failure counts from zero,
    // so both say clip 1 here about different clips.
    EXPECT_TRUE(second.contains("intro: clip 1 maxintros.mpg")) << second.text();
    EXPECT_TRUE(second.contains("intro: clip 1 (nothere.mpg) did not open")) << second.text();
    // Once a clip has played, a failure goes on to the menu and not back to the classic pictures.
    EXPECT_EQ(std::find(order.begin(), order.end(), IntroState::Story), order.end());
    intro.exit(context);
}

TEST_F(IntroOverlay, TheClipsDecodingTimeIsCounted) {
    test::ScopedEnv perf("VEXA_PERF", "1");
    write(R"({"clips": [{"video": "maxintros.mpg"}, {"video": "maxintros.mpg"}]})");
    intro.enter(context);
    for (int frames = 0; intro.phase != IntroState::Clips && frames < 60 * 30; ++frames) frame();
    ASSERT_EQ(intro.phase, IntroState::Clips);
    // Every frame of a clip gives its video time to decode; the counters start again each second.
    for (int i = 0; i < 30 && intro.phase == IntroState::Clips; ++i) {
        // This is a copy because the next frame changes the counters.
        const IntroState::Perf before = intro.perf();
        frame();
        const IntroState::Perf& after = intro.perf();
        // If the frame count went from 12 to 13, the frame's time is the difference. If it did
        // anything else the counters have restarted, and the new total is that frame's alone.
        const double decoded = after.frames == before.frames + 1 ? after.decodeMs - before.decodeMs : after.decodeMs;
        EXPECT_GT(decoded, 0.0) << "frame " << i << " of the clips";
    }
    intro.exit(context);
}

}  // namespace
}  // namespace vexa::frontend
