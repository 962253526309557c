/*
 * Plays a headless two-checkpoint road and checks when checkpoint 0 lets the stage move on, holds
 * it or ends it. The tests describe the road through exitRoad, set PhasePlay themselves and then
 * count steps of 0.0125 s, because exits are judged inside the step. Results are read back from
 * the stage's checkpoint, phase and captured log. The things that can hold an exit are tried in
 * turn: camera, zone, props, script, a player's countdown, a branch's delay and a wave.
 */
#include "support/stage/headless_stage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vexa::test {
namespace {

using nlohmann::json;
using namespace vexa::gameplay;

// Two checkpoints; the first with the test's exit and keys. A tiny lengthSq puts the camera (a
// metre past the start) at the end from the first step, a huge one keeps it short of it.
HeadlessStage::Options exitRoad(json exit, bool atEnd, json keys = json::object()) {
    json first = {{"start", {-1, 0, 0}}, {"end", {10, 0, 0}}, {"lengthSq", atEnd ? 1e-4 : 1e6}, {"exit", exit}};
    first.update(keys);
    // The second exit never opens, so a run that leaves checkpoint 0 stays at 1 however many steps
    // follow.
    json second = {{"start", {10, 0, 0}}, {"end", {20, 0, 0}}, {"exit", {{"never", true}}}};
    HeadlessStage::Options options;
    options.stage = "road";
    options.description = {{"id", "road"}, {"enemies", {"thug"}}, {"checkpoints", {first, second}}};
    return options;
}

// Refuses every request to clear a checkpoint and counts the requests, so a test sees both that
// the exit held and how often the script was asked.
class Unwilling : public StageScript {
public:
    bool mayClearCheckpoint(Stage&, int) override {
        ++asked;
        return false;
    }
    int asked = 0;
};

TEST(CheckpointExits, TheRulesTable) {
    struct Case {
        const char* name;
        json exit;
        bool atEnd;
        int checkpoint;  // after 10 steps of play
        int phase;
    };
    // With two checkpoints, a next of 2 or -1 names none of them and ends the stage, leaving
    // checkpoint at 0. Prop 99 does not exist and so holds nothing. With orEndPassed the camera's
    // end stands in for the zone at x 100, where no hero is. The branch states no delay, yet ten
    // steps, 0.125 s, are too few for it to decide.
    const Case cases[] = {
        {"{} at the end", json::object(), true, 1, PhasePlay},
        {"{} short of the end", json::object(), false, 0, PhasePlay},
        {"requireEndPassed false", {{"requireEndPassed", false}}, false, 1, PhasePlay},
        {"never", {{"never", true}}, true, 0, PhasePlay},
        {"a zone nobody stands in", {{"allPlayers", {{"axis", "x"}, {"ge", 100.0}}}}, true, 0, PhasePlay},
        {"orEndPassed at the end",
         {{"requireEndPassed", false}, {"allPlayers", {{"axis", "x"}, {"ge", 100.0}}}, {"orEndPassed", true}}, true, 1,
         PhasePlay},
        {"orEndPassed short of it",
         {{"requireEndPassed", false}, {"allPlayers", {{"axis", "x"}, {"ge", 100.0}}}, {"orEndPassed", true}}, false,
         0, PhasePlay},
        {"next equal to the count", {{"next", 2}}, true, 0, PhaseEnd},
        {"end", {{"end", true}}, true, 0, PhaseEnd},
        {"a negative next", {{"next", -1}}, true, 0, PhaseEnd},
        {"a prop index outside the props", {{"requirePropsDestroyed", {99}}}, true, 1, PhasePlay},
        {"a branch before its delay", {{"branch", {{"whenEndPassed", {{"next", 1}}}}}}, true, 0, PhasePlay},
    };
    for (const Case& c : cases) {
        HeadlessStage run(exitRoad(c.exit, c.atEnd));
        run->phase = PhasePlay;
        run.step(10);
        EXPECT_EQ(run->checkpoint, c.checkpoint) << c.name;
        EXPECT_EQ(run->phase, c.phase) << c.name;
    }
}

TEST(CheckpointExits, TheExitLinesAndTheZoomOut) {
    LogCapture log;
    HeadlessStage run(exitRoad(json::object(), true));
    run->phase = PhasePlay;
    run.step(1);
    EXPECT_EQ(run->checkpoint, 1);
    EXPECT_TRUE(log.contains("stage road: checkpoint 0 exit to 1, heroes at (0.000, 0.000), the camera at its end"));
    EXPECT_FALSE(log.contains("cleared"));
    EXPECT_GT(run->checkpointChangeTimer, 0.9f);
    EXPECT_EQ(run->checkpointsEntered.back(), 1);
}

TEST(CheckpointExits, AStandingPropHoldsTheExit) {
    HeadlessStage run(exitRoad({{"requirePropsDestroyed", {0}}}, true));
    Prop crate;
    crate.life = 5;
    // The list holds a copy of the crate, so its life has to be changed through props[0] below.
    run->props.push_back(crate);
    run->phase = PhasePlay;
    run.step(5);
    EXPECT_EQ(run->checkpoint, 0);
    run->props[0].life = 0;
    run.step(1);
    EXPECT_EQ(run->checkpoint, 1);
}

TEST(CheckpointExits, TheScriptIsAskedEveryStepAndMayHold) {
    HeadlessStage run(exitRoad(json::object(), true));
    auto script = std::make_unique<Unwilling>();
    // Taken before the move below hands the script to the stage, which owns it from then on.
    Unwilling* unwilling = script.get();
    run->script = std::move(script);
    run->phase = PhasePlay;
    run.step(20);
    EXPECT_EQ(run->checkpoint, 0);
    EXPECT_EQ(unwilling->asked, 20);
}

TEST(CheckpointExits, TheEndWaitsForTheDropIn) {
    HeadlessStage run(exitRoad({{"end", true}}, true));
    run->phase = PhasePlay;
    // Player 2 is out of lives with a credit: its CONTINUE countdown has half a second left.
    run->world.playerCount = 2;
    run->world.players[1].lives = 0;
    run->world.players[1].credits = 1;
    run->playerJoin.countdown[1] = 8.5f;
    run->playerJoin.selectionOpen = true;  // as the step before left it
    // These 30 steps are 0.375 s, short of the half second left; the next 30 make 0.75 s, and the
    // end that was due all along goes through.
    run.step(30);
    EXPECT_EQ(run->phase, PhasePlay);
    run.step(30);
    EXPECT_EQ(run->phase, PhaseEnd);
}

TEST(CheckpointExits, ABranchDecidesAfterItsDelayCountedFromTheLoad) {
    const json branch = {{"branch",
                          {{"delay", 5.0},
                           {"whenEndPassed", {{"next", 1}, {"camera", "end"}}},
                           {"otherwise", {{"next", 1}, {"camera", "before"}}}}}};
    // A delay of 5 s is 400 steps: 395 fall short of it and 401 pass it. The camera stays short of
    // the end, so the otherwise side is the one that fires.
    HeadlessStage run(exitRoad(branch, false));
    run->phase = PhasePlay;
    run.step(395);  // 4.9375 s
    EXPECT_EQ(run->checkpoint, 0);
    run.step(6);
    EXPECT_EQ(run->checkpoint, 1);
}

TEST(CheckpointExits, ClearedWhenTheLastEnemyLeaves) {
    LogCapture log;
    HeadlessStage run(
        exitRoad({{"excludeBoss", true}}, false, {{"onCleared", {{{"op", "setMaxEvilsPerGood"}, {"value", 7}}}}}));
    ASSERT_EQ(run->enemyTypeIndex("thug"), 0);
    EnemySpawn spawn;
    spawn.life = 40;
    // Because of excludeBoss this enemy does not count, and it is still alive when the checkpoint
    // clears.
    run->boss = run->spawnEnemy(0, spawn);
    Enemy* other = run->spawnEnemy(0, spawn);
    run->phase = PhasePlay;
    run.step(3);
    EXPECT_FALSE(log.contains("cleared"));
    other->removed = 1;
    run.step(1);  // it leaves the list at the end of this step
    run.step(1);
    EXPECT_EQ(log.count("stage road: checkpoint 0 cleared t="), 1u);
    EXPECT_EQ(run->world.maxEvilsPerGood, 7);
    // The camera is short of the end, so the stage stays in checkpoint 0 and a repeated clearing
    // would show up in the count.
    run.step(5);
    EXPECT_EQ(log.count("cleared"), 1u);
}

TEST(CheckpointExits, AWaveHoldsTheExitUntilItStarts) {
    for (const bool blocks : {true, false}) {
        HeadlessStage run(exitRoad(json::object(), true, {{"wave", {{"after", 100.0}, {"blocksExit", blocks}}}}));
        run->phase = PhasePlay;
        // Five steps are 0.0625 s and the wave is due after 100 s, so it has not started in either
        // run and blocksExit alone decides.
        run.step(5);
        EXPECT_EQ(run->checkpoint, blocks ? 0 : 1) << blocks;
    }
}

}  // namespace
}  // namespace vexa::test
