/*
 * Checks the rules that choose what follows a stage, a story or a new game. The flow functions
 * read the stage index and demo settings from a GameContext and store the chosen state in
 * nextState. Test makers supply tagged states, so each test only compares a tag such as
 * "stage:stage1b". Log lines are checked too, because some outcomes lead to the same state and
 * differ only in what is logged.
 */
#include "state/flow.h"

#include "state/game_context.h"
#include "state/test_states.h"
#include "support/test_support.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace vexa {
namespace {

using test::tagOf;

class FlowTest : public ::testing::Test {
protected:
    // Has to run before any flow call, as the tags that next() reads come from these makers.
    void SetUp() override { test::installTestMakers(); }

    // Plays the named stage to its end with the result.
    void endStage(const std::string& stage, int result) {
        // The name must be in the stage list, since an unknown one gives index -1.
        context.game.stageIndex = flow::stageIndex(stage);
        flow::afterStage(context, result);
    }
    // Reads "none" when no state has been stored.
    std::string next() const { return tagOf(context.nextState.get()); }

    GameContext context;
    // Collects for the whole test, so in a loop it still holds the lines of earlier cases.
    test::LogCapture log;
};

TEST(FlowTables, StageListAndChapters) {
    const auto& stages = flow::stageList();
    ASSERT_EQ(stages.size(), 14u);
    EXPECT_EQ(stages.front(), "stage1");
    EXPECT_EQ(stages.back(), "stage6b");
    // Counted from 0 with the b stages as entries of their own: stage1, stage1b, stage2, stage2b.
    // The lookup is exact, so capitals do not match.
    EXPECT_EQ(flow::stageIndex("stage2b"), 3);
    EXPECT_EQ(flow::stageIndex("STAGE1"), -1);
    EXPECT_EQ(flow::stageIndex("playroom"), -1);

    // chapterOf is set only for a stage that closes a chapter; chapterAfter is the chapter that
    // closes at that stage or later. stage3 has -1 and 2, because chapter 2 closes with stage3c.
    // Unknown names give -1 for both.
    struct Case {
        const char* stage;
        int chapterOf;
        int chapterAfter;
    };
    const Case cases[] = {
        {"stage1", -1, 0},  {"stage1b", 0, 0}, {"stage2", -1, 1},  {"stage3", -1, 2},
        {"stage3b", -1, 2}, {"stage3c", 2, 2}, {"stage4", -1, 3},  {"stage5b", 4, 4},
        {"stage6", -1, 5},  {"stage6b", 5, 5}, {"unknown", -1, -1}, {"", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(flow::chapterOfStage(c.stage), c.chapterOf) << c.stage;
        EXPECT_EQ(flow::chapterAfterStage(c.stage), c.chapterAfter) << c.stage;
    }
}

TEST_F(FlowTest, StageResultsChooseTheNextState) {
    struct Case {
        const char* stage;
        int result;
        const char* next;
        const char* stageAfter;
    };
    // Result 1 goes on to the next stage, or to the menu after the last; 2 goes to the menu, 3 to
    // the credits, and 4 to the chapter's story or, without one, to the next stage. Other values
    // store nothing. The index moves only when a stage follows directly; a story leaves it for
    // afterStory.
    const Case cases[] = {
        {"stage1", 1, "stage:stage1b", "stage1b"},
        {"stage6b", 1, "menu", "stage6b"},
        {"stage2", 2, "menu", "stage2"},
        {"stage2", 3, "closing_credits", "stage2"},
        {"stage2b", 4, "story:1", "stage2b"},
        {"stage6b", 4, "story:5", "stage6b"},
        {"stage3", 4, "stage:stage3b", "stage3b"},
        {"stage1", 0, "none", "stage1"},
        {"stage1", 5, "none", "stage1"},
        {"stage1", -1, "none", "stage1"},
    };
    for (const Case& c : cases) {
        // Emptied so that a case which stores nothing reads "none" and not the state of the case
        // before.
        context.nextState.reset();
        endStage(c.stage, c.result);
        EXPECT_EQ(next(), c.next) << c.stage << " " << c.result;
        EXPECT_EQ(flow::stageList()[context.game.stageIndex], c.stageAfter) << c.stage << " " << c.result;
        EXPECT_TRUE(log.contains(fmt::format("[info ] flow: {} ended with result {}", c.stage, c.result)));
    }
}

TEST_F(FlowTest, ANextAfterStoryWithoutChapterWarnsAndGoesOn) {
    // Result 1 would reach the same stage, so the warning is what sets this case apart.
    endStage("stage3", 4);
    EXPECT_TRUE(log.contains("[WARN ] flow: stage3 ended with 'next after story' but has no chapter"));
    EXPECT_EQ(next(), "stage:stage3b");
}

TEST_F(FlowTest, ThePlayroomEndsAsTheFirstStage) {
    context.game.stageIndex = 0;  // what "playroom" sets
    flow::afterStage(context, 2);
    EXPECT_TRUE(log.contains("flow: stage1 ended with result 2"));
}

TEST_F(FlowTest, TheDemoEndsAfterItsChapter) {
    context.demo.demo = true;
    context.demo.endsAfter = "stage1b";
    // Index 1 is stage1b, which closes chapter 0, the chapter the demo ends after. The index must
    // still be 1 afterwards, as no further stage is started.
    context.game.stageIndex = 1;
    flow::afterStory(context, 0);
    EXPECT_TRUE(log.contains("[info ] flow: the demo ends after chapter 0"));
    EXPECT_EQ(next(), "demo_end");
    EXPECT_EQ(context.game.stageIndex, 1);
}

TEST_F(FlowTest, StoriesOutsideTheDemoGoOnToTheNextStage) {
    struct Case {
        bool demo;
        const char* endsAfter;
        int chapter;
        const char* afterStage;
        const char* next;
    };
    // The first three cases each break one condition for ending the demo: the flag, the stage it
    // ends after, or the chapter. The last shows that the stage index decides what follows:
    // chapter 3 is not the final one, but nothing comes after stage6b.
    const Case cases[] = {
        {false, "stage1b", 0, "stage1b", "stage:stage2"},
        {true, "", 0, "stage1b", "stage:stage2"},
        {true, "stage1b", 1, "stage2b", "stage:stage3"},  // the demo's chapter is 0
        {false, "", 4, "stage5b", "stage:stage6"},
        {false, "", 5, "stage6b", "menu"},                // the last chapter
        {false, "", 3, "stage6b", "menu"},                // no stage follows
    };
    for (const Case& c : cases) {
        context.demo.demo = c.demo;
        context.demo.endsAfter = c.endsAfter;
        context.game.stageIndex = flow::stageIndex(c.afterStage);
        flow::afterStory(context, c.chapter);
        EXPECT_EQ(next(), c.next) << c.chapter << " after " << c.afterStage;
    }
    // One check after the loop covers all cases, since the log is not emptied between them.
    EXPECT_FALSE(log.contains("the demo ends"));
}

TEST_F(FlowTest, NewGameStartsTheChosenStage) {
    context.game.playerCount = 2;
    flow::newGame(context, 4);
    EXPECT_EQ(context.game.stageIndex, 4);
    EXPECT_EQ(next(), "stage:stage3");
    EXPECT_TRUE(log.contains("[info ] flow: new game (2 players) at stage3"));
}

}  // namespace
}  // namespace vexa
