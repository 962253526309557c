/*
 * Checks how names turn into game states, both through makeBuiltInState and through
 * makeStartState, which asks an edition's hook first. The fixture registers makers that return
 * tagged states, so comparing tags shows which maker ran and with what argument. Stage names also
 * write to the GameContext, so those tests check its game fields beside the returned state.
 */
#include "state/state_factory.h"

#include "state/game_context.h"
#include "state/test_states.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

using test::tagOf;

class StateFactoryTest : public ::testing::Test {
protected:
    void SetUp() override { test::installTestMakers(); }
    GameContext context;
};

TEST_F(StateFactoryTest, PlainNamesGiveTheirStates) {
    const char* names[] = {"intro", "menu", "menu:graphics", "credits", "sandbox", "demo_end"};
    for (const char* name : names) {
        auto state = makeBuiltInState(context, name);
        // tagOf gives "none" for a null state, so a missing state is a failed comparison, not a
        // crash.
        EXPECT_EQ(tagOf(state.get()), name) << name;
    }
}

TEST_F(StateFactoryTest, StageNamesStartAOnePlayerGame) {
    struct Case {
        const char* name;
        const char* state;
        int index;
        const char* hero;
    };
    // A missing or empty hero part gives max. The playroom has index 0 like stage1, so only the
    // tag tells the two apart.
    const Case cases[] = {
        {"stage:stage2b:lisa", "stage:stage2b", 3, "lisa"},
        {"stage:stage2b", "stage:stage2b", 3, "max"},
        {"stage:stage1", "stage:stage1", 0, "max"},
        {"stage:stage6b:bruce", "stage:stage6b", 13, "bruce"},
        {"playroom", "stage:playroom", 0, "max"},
        {"playroom:", "stage:playroom", 0, "max"},
        {"playroom:bruce", "stage:playroom", 0, "bruce"},
    };
    for (const Case& c : cases) {
        GameContext fresh;
        // Three players and stage 7 match no expected value, so a pass shows that the call wrote
        // both.
        fresh.game.playerCount = 3;
        fresh.game.stageIndex = 7;
        auto state = makeBuiltInState(fresh, c.name);
        EXPECT_EQ(tagOf(state.get()), c.state) << c.name;
        EXPECT_EQ(fresh.game.stageIndex, c.index) << c.name;
        EXPECT_EQ(fresh.game.playerCount, 1) << c.name;
        EXPECT_EQ(fresh.game.players[0].hero, c.hero) << c.name;
        EXPECT_TRUE(fresh.game.players[0].active) << c.name;
    }
}

TEST_F(StateFactoryTest, UnknownNamesGiveNoneAndLeaveTheGameAlone) {
    // Upper and lower case differ, and "menu:" or "stage:" with nothing behind it gives null.
    const char* names[] = {"stage:nowhere", "stage:", "stage:Stage1", "nosuch", "", "Intro", "menu:", "stage"};
    for (const char* name : names) {
        context.game.stageIndex = 5;
        EXPECT_EQ(makeBuiltInState(context, name), nullptr) << name;
        EXPECT_EQ(context.game.stageIndex, 5) << name;
        EXPECT_FALSE(context.game.players[0].active) << name;
    }
}

TEST_F(StateFactoryTest, StoryNumbersAreReadLikeAtoiAndClamped) {
    struct Case {
        const char* name;
        const char* state;
    };
    // Leading digits count and the rest is dropped, then the number is held between 0 and 5. The
    // last one is too big for an int and must still end at 5.
    const Case cases[] = {
        {"story:9", "story:5"},   {"story:-2", "story:0"}, {"story:", "story:0"},
        {"story:3", "story:3"},   {"story:2x", "story:2"}, {"story:x", "story:0"},
        {"story:99999999999999", "story:5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tagOf(makeBuiltInState(context, c.name).get()), c.state) << c.name;
    }
}

TEST_F(StateFactoryTest, TheEditionHookComesFirstAndFallsBackWhenItYieldsNone) {
    AppConfig config;
    // Takes "menu", which the built-in factory knows too, to show that the hook wins.
    config.makeState = [](GameContext&, const std::string& name) -> std::unique_ptr<GameState> {
        if (name == "test:own" || name == "menu") {
            return std::make_unique<test::TaggedState>("edition:" + name);
        }
        return nullptr;
    };
    EXPECT_EQ(tagOf(makeStartState(config, context, "test:own").get()), "edition:test:own");
    EXPECT_EQ(tagOf(makeStartState(config, context, "menu").get()), "edition:menu");
    EXPECT_EQ(tagOf(makeStartState(config, context, "intro").get()), "intro");
    EXPECT_EQ(makeStartState(config, context, "nosuch"), nullptr);
    EXPECT_EQ(tagOf(makeStartState(AppConfig{}, context, "credits").get()), "credits");
}

}  // namespace
}  // namespace vexa
