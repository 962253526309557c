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
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace vexa::frontend {
namespace {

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
        intro.update(context, dt, dt / 0.0125f);
        intro.render(context);
    }
};

TEST_F(Intro, TheClassicSequence) {
    intro.enter(context);
    std::map<int, int> framesIn;  // frames spent in each phase
    std::vector<int> order;
    int frames = 0;
    while (!context.nextState && frames < 60 * 120) {
        frame();
        ++frames;
        ++framesIn[intro.phase];
        if (order.empty() || order.back() != intro.phase) {
            order.push_back(intro.phase);
        }
    }
    ASSERT_TRUE(context.nextState);
    EXPECT_STREQ(context.nextState->name(), "menu");
    const std::vector<int> expected = {IntroState::Wait, IntroState::Logo, IntroState::Choose, IntroState::Story,
                                       IntroState::HeroVideo, IntroState::HeroPicture, IntroState::HeroVideo,
                                       IntroState::HeroPicture, IntroState::HeroVideo, IntroState::HeroPicture,
                                       IntroState::HeroVideo, IntroState::HeroPicture, IntroState::Leaving};
    EXPECT_EQ(order, expected);
    EXPECT_NEAR(framesIn[IntroState::Wait] / 60.0, 3.0, 0.1);
    EXPECT_NEAR(framesIn[IntroState::Logo] / 60.0, 3.0, 0.1);
    EXPECT_NEAR(framesIn[IntroState::Story] / 60.0, 9 * 7.1, 0.5);
    EXPECT_NEAR(framesIn[IntroState::HeroVideo] / 60.0, 4 * 2.0, 0.3);
    EXPECT_NEAR(framesIn[IntroState::HeroPicture] / 60.0, 4 * 4.2, 0.3);
    intro.exit(context);
}

TEST_F(Intro, CaptionsTypeAndTheSmallVideosAtDetailZero) {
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
    EXPECT_GT(intro.typed, 10);
    EXPECT_LE(intro.typed, 15);
    intro.exit(context);
}

TEST_F(Intro, EscapeDoesNothingInTheChoosingFrames) {
    intro.enter(context);
    intro.phase = IntroState::Choose;
    intro.chooseFrames = 0;
    input.keysNow[41] = 1;
    input.pauseNow[0] = true;
    frame();
    EXPECT_FALSE(context.nextState);
    EXPECT_EQ(intro.phase, IntroState::Choose);
    frame();
    frame();
    EXPECT_EQ(intro.phase, IntroState::Story);
    intro.exit(context);
}

}  // namespace
}  // namespace vexa::frontend
