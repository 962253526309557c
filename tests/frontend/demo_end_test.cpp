/*
 * Drives the demo's end screen by hand, frame by frame. The fixture links an input, a render world
 * and a player's points into one context; each test enters the state, then steps it in frames of
 * an eighth of a second. Outcomes are read from the log, the quads and the context's next state.
 */
#include "frontend/demo_end_state.h"

#include "io/input/input.h"
#include "render/render_world.h"
#include "state/game_context.h"
#include "state/state_makers.h"
#include "frontend/screens.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vexa::frontend {
namespace {

struct DemoEnd : testing::Test {
    GameContext context;
    Input input;
    render::RenderWorld world;
    DemoEndState state;
    void SetUp() override {
        unsetenv("VEXA_AUTOPLAY");
        context.input = &input;
        context.renderWorld = &world;
        context.game.players[0].points = 12345;
    }
    // Clearing first leaves only the latest frame's quads in world. The third argument is dt in
    // units of 0.0125 s, so 0.125 gives 10.
    void frame(float dt) {
        world.clear();
        state.update(context, dt, dt / 0.0125f);
        state.render(context);
    }
};

TEST_F(DemoEnd, ThePromptStartsInThe29thUpdateOfAnEighth) {
    test::LogCapture log;
    state.enter(context);
    EXPECT_TRUE(log.contains("demo: the end (12345 points)\n"));
    int started = 0;
    for (int update = 1; update <= 40 && started == 0; ++update) {
        frame(0.125f);
        if (state.promptClock >= 0.0f) {
            started = update;
        }
    }
    // 28 updates make 3.5 s and must not start the prompt; the 29th brings 3.625 s. The loop stops
    // there, so the quads below are that frame's.
    EXPECT_EQ(started, 29);
    // The veil, the two lines and (blinking on at its start) the prompt; the first three carry kind 7.
    ASSERT_FALSE(world.quads.empty());
    EXPECT_EQ(world.quads[0].kind, 7);
    EXPECT_EQ(world.quads.back().kind, 4);
}

TEST_F(DemoEnd, OnlyANewPressAfterThePromptLeaves) {
    state.enter(context);
    input.keysNow[40] = 1;  // held from the start
    for (int i = 0; i < 40; ++i) {
        frame(0.125f);
        // Only the first frame sees key 40 down now and up before, a new press that comes too
        // early; from then on it counts as held.
        input.keysBefore[40] = 1;
    }
    EXPECT_FALSE(context.nextState);
    input.keysNow[40] = 0;
    frame(0.125f);
    input.keysBefore[40] = 0;
    input.keysNow[40] = 1;
    test::LogCapture log;
    frame(0.125f);
    EXPECT_TRUE(log.contains("demo: back to the menu"));
    ASSERT_TRUE(context.nextState);
    EXPECT_STREQ(context.nextState->name(), "menu");
}

TEST_F(DemoEnd, UnderAutoplayItLeavesAtFiveSeconds) {
    setenv("VEXA_AUTOPLAY", "1", 1);
    test::LogCapture log;
    state.enter(context);
    EXPECT_TRUE(log.contains("demo: the end (12345 points) (auto-advance)"));
    // 39 frames of 0.125 s reach 4.875 s, and the next one makes 5 s.
    for (int i = 0; i < 39; ++i) {
        frame(0.125f);
    }
    EXPECT_FALSE(context.nextState);
    frame(0.125f);
    EXPECT_TRUE(context.nextState);
    unsetenv("VEXA_AUTOPLAY");
}

}  // namespace
}  // namespace vexa::frontend
