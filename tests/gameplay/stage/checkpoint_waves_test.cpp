/*
 * Drives the stage's enemy lists, waves, actions and corpses by calling its methods directly,
 * mostly without playing whole steps. The usual path is start, which prepares a checkpoint's
 * entries, then spawnPendingEnemy for one entry at a time, then updateWave for the second wave.
 * These share nextPendingEnemy, the index of the entry to spawn next, or -1 when none waits. Calls
 * that measure time read world.worldDt, so the tests set it first. The log is captured around the
 * calls whose lines matter.
 */
#include "gameplay/objects/scene_records.h"
#include "models/model_data.h"
#include "support/stage/headless_stage.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace vexa::test {
namespace {

using nlohmann::json;
using namespace vexa::gameplay;

// The position at x 4 tells these entries apart in the log from ones added without a position,
// which appear at the origin.
json entry(int players) { return {{"type", 0}, {"pos", {4, 0, 0}}, {"players", players}}; }

// A one-checkpoint stage of the thug kind with the test's checkpoint keys and root keys.
HeadlessStage::Options wavesYard(json checkpoint, json root = json::object(), int players = 1) {
    checkpoint["start"] = {0, 0, 0};
    checkpoint["end"] = {10, 0, 0};
    json description = {{"id", "yard"}, {"enemies", {"thug"}}, {"checkpoints", {checkpoint, checkpoint}}};
    // A root key replaces a whole top-level key of the same name; nothing is merged inside it.
    description.update(root);
    HeadlessStage::Options options;
    options.stage = "yard";
    options.description = description;
    options.players = players;
    return options;
}

// Enters a checkpoint as the stage would, loading the thug first because the entries name their
// kind as type 0. A failed ASSERT_EQ returns from this helper only, so the calling test goes on.
void start(HeadlessStage& run, int c = 0) {
    if (run->enemyTypes.empty()) {
        ASSERT_EQ(run->enemyTypeIndex("thug"), 0);
    }
    run->checkpoint = c;
    run->startCheckpoint(c);
}

TEST(CheckpointEnemies, PreparedForTheHeroes) {
    struct Case {
        json checkpoint;
        json root;
        int players;
        std::vector<int> keptPlayers;
    };
    const json six = {entry(1), entry(1), entry(1), entry(1), entry(1), entry(1)};
    // The divisor is looked up by the number of heroes: 6 / 2 leaves three entries, and 2 / 0.5
    // asks for four, so two defaults with players 1 are added. A divisor of 0 leaves the list
    // alone. With explicitPlayers and two heroes, the entry for 3 is dropped; without that key an
    // entry for 2 stays even for one hero.
    const Case cases[] = {
        {{{"enemies", six}}, {{"difficulty", {{"evilCountDivisor", {{"1", 2}}}}}}, 1, {1, 1, 1}},
        {{{"enemies", six}}, {{"difficulty", {{"evilCountDivisor", {{"1", 0}}}}}}, 1, {1, 1, 1, 1, 1, 1}},
        {{{"enemies", {entry(1), entry(3), entry(2)}}, {"explicitPlayers", true}}, json::object(), 2, {1, 2}},
        // Lengthened with default entries; a divisor that a float reads as 0 changes nothing.
        {{{"enemies", {entry(2), entry(2)}}}, {{"difficulty", {{"evilCountDivisor", {{"1", 0.5}}}}}}, 1, {2, 2, 1, 1}},
        {{{"enemies", six}}, {{"difficulty", {{"evilCountDivisor", {{"1", 1e-300}}}}}}, 1, {1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        HeadlessStage run(wavesYard(c.checkpoint, c.root, c.players));
        start(run);
        std::vector<int> kept;
        for (const EnemySpawn& e : run->checkpoints[0].enemies) kept.push_back(e.players);
        EXPECT_EQ(kept, c.keptPlayers) << c.checkpoint.dump();
        EXPECT_EQ(run->nextPendingEnemy, 0);
    }
}

// A tiny divisor asks for more entries than any checkpoint holds: the list stops at the bound,
// with one warning.
TEST(CheckpointEnemies, ATinyDivisorIsBounded) {
    // Two entries divided by 1e-15 ask for 2e15, far more than a 32-bit int can hold, so the bound
    // has to apply before such a number is used as a size.
    HeadlessStage run(
        wavesYard({{"enemies", {entry(1), entry(1)}}}, {{"difficulty", {{"evilCountDivisor", {{"1", 1e-15}}}}}}));
    LogCapture log;
    start(run);
    EXPECT_EQ(run->checkpoints[0].enemies.size(), kMaxCheckpointEnemies);
    EXPECT_EQ(log.count("stage yard: checkpoint 0: evilCountDivisor 1e-15 asks for"), 1u) << log.text();
    EXPECT_TRUE(log.contains("kept to 1000"));
    EXPECT_TRUE(log.contains("stage yard: checkpoint 0 (1000 enemies,"));
}

// The checkpoint line counts the entries prepared for the heroes, before the onEnter actions.
TEST(CheckpointStart, TheLineCountsTheEntriesBeforeOnEnter) {
    const json onEnter = json::array({{{"op", "spawnEvils"}, {"enemies", {{{"type", 0}}, {{"type", 0}}}}}});
    HeadlessStage run(wavesYard({{"enemies", {entry(1)}}, {"onEnter", onEnter}}));
    LogCapture log;
    start(run);
    EXPECT_EQ(run->checkpoints[0].enemies.size(), 3u);
    EXPECT_TRUE(log.contains("stage yard: checkpoint 0 (1 enemies,")) << log.text();
}

TEST(CheckpointEnemies, ScaledByDifficultyEachSpawn) {
    struct Case {
        int difficulty;
        int firstLife;
        int firstStupidity;
    };
    // A higher difficulty gives more life and less stupidity. The setting is changed after the
    // stage is built, so it has to be read no earlier than start.
    for (const Case c : {Case{0, 25, 5}, Case{1, 45, 3}, Case{2, 66, 2}}) {
        HeadlessStage run(wavesYard({{"enemies", {entry(1)}}}));
        run.services.settings.difficulty = c.difficulty;
        LogCapture log;
        start(run);
        run->spawnPendingEnemy();
        EXPECT_TRUE(log.contains("spawn thug (type 0) at (4.0,0.0,0.0) life " + std::to_string(c.firstLife) +
                                 " behaviour 0 stupidity " + std::to_string(c.firstStupidity)));
        EXPECT_EQ(run->nextPendingEnemy, -1);
    }
}

TEST(CheckpointEnemies, UnknownTypeWarnsAndTheSpawnerMovesOn) {
    HeadlessStage run(wavesYard({{"enemies", {{{"type", 5}}, entry(1)}}}));
    LogCapture log;
    start(run);
    // One call uses up one entry even when its kind is unknown. Without moving on, the spawner
    // would stay at this entry and the valid one behind it would never appear.
    run->spawnPendingEnemy();
    EXPECT_TRUE(log.contains("stage yard: unknown enemy type 5"));
    EXPECT_EQ(run->nextPendingEnemy, 1);
    run->spawnPendingEnemy();
    EXPECT_EQ(run->world.enemies.size(), 1u);
}

TEST(CheckpointStart, PropIndicesOutsideTheStageAreSkipped) {
    {
        // Of the four indices only the two zeros name a prop. The repeated index is not merged, so
        // prop 0 gets two boxes, and a box's id is the prop's index.
        HeadlessStage run(wavesYard({{"props", {0, 7, -1, 0}}}));
        PropDef def;
        def.pos = {2, 0, 0};
        def.half[0] = def.half[1] = 1.0f;
        run->props.resize(1);
        run->props[0].def = &def;
        run->checkpoints[0].props = {0, 7, -1, 0};  // the load already dropped the unknown ones
        start(run);
        EXPECT_EQ(run->world.geometry.boxCount, 2);
        EXPECT_EQ(run->world.geometry.boxes[1].id, 0);
    }
    // The list of 130 is longer than the box array, and filling has to stop at kMaxBoxes instead
    // of writing past it.
    HeadlessStage many(wavesYard({{"props", std::vector<int>(130, 0)}}));
    const PropDef plain;
    many->props.resize(1);
    many->props[0].def = &plain;
    many->checkpoints[0].props.assign(130, 0);
    start(many);
    EXPECT_EQ(many->world.geometry.boxCount, StageGeometry::kMaxBoxes);
}

TEST(StageActions, UnknownOpsWarnAndKeyOrderRuns) {
    HeadlessStage run(wavesYard(json::object()));
    LogCapture log;
    run->runActions(json::array({{{"op", "foo"}}, {{"op", "setMaxEvilsPerGood"}, {"value", 7}}}));
    EXPECT_TRUE(log.contains("stage yard: unhandled action 'foo'"));
    EXPECT_EQ(run->world.maxEvilsPerGood, 7);
    // An object is accepted in place of an array and its values run as actions. The JSON library
    // keeps object keys sorted, so the order written here does not matter.
    run->runActions({{"b", {{"op", "setMaxEvilsPerGood"}, {"value", 2}}}, {"a", {{"op", "setMaxEvilsPerGood"}, {"value", 9}}}});
    EXPECT_EQ(run->world.maxEvilsPerGood, 2);  // "a" ran first, "b" last
}

TEST(StageActions, ConditionsOnDetailAndProps) {
    HeadlessStage run(wavesYard(json::object()));
    for (const int detail : {0, 1, 2}) {
        run.services.settings.lightsDetail = detail;
        EXPECT_EQ(run->actionConditionsHold({{"if", {{"lightsDetail<", 2}}}}), detail < 2);
    }
    // A prop index the stage lacks counts as destroyed and not as alive, so the two conditions
    // stay opposites.
    EXPECT_TRUE(run->actionConditionsHold({{"if", {{"propDestroyed", 99}}}}));
    EXPECT_FALSE(run->actionConditionsHold({{"if", {{"propAlive", 99}}}}));
}

// A delay runs its list once its seconds have passed in the same checkpoint; a delay in that
// list joins the queue and counts from the next step.
TEST(StageActions, ADelayRunsItsListWhenItsTimeHasPassed) {
    HeadlessStage run(wavesYard(json::object()));
    run->world.worldDt = 0.0125f;
    run->world.maxEvilsPerGood = 3;
    const json inner = {{"op", "delay"}, {"s", 0.0125}, {"then", {{{"op", "setMaxEvilsPerGood"}, {"value", 8}}}}};
    run->runActions(json::array(
        {{{"op", "delay"}, {"s", 0.04}, {"then", {{{"op", "setMaxEvilsPerGood"}, {"value", 6}}, inner}}}}));
    ASSERT_EQ(run->delayedActions.size(), 1u);
    for (int i = 0; i < 3; ++i) run->runDelayedActions();
    EXPECT_EQ(run->world.maxEvilsPerGood, 3) << "0.0375 s of 0.04";
    run->runDelayedActions();
    EXPECT_EQ(run->world.maxEvilsPerGood, 6);
    ASSERT_EQ(run->delayedActions.size(), 1u) << "the inner delay, queued";
    // This single step of 0.0125 s is the inner delay's full time. Had it also counted the step
    // that queued it, it would have been due one call earlier.
    run->runDelayedActions();
    EXPECT_EQ(run->world.maxEvilsPerGood, 8);
    EXPECT_TRUE(run->delayedActions.empty());
}

// The light numbers index the description's "stageLights"; a number outside that list, or a
// light bit beyond the stage's lights, switches nothing; a fraction is cut, true counts 1.
TEST(StageActions, LightSwitchesThroughTheStageLights) {
    HeadlessStage run(wavesYard(json::object(), {{"stageLights", {2, 99, -1, 0}}}));
    // One word of switch bits, all off, of which only bits 0 to 2 belong to lights.
    run->lightSwitches = {0u};
    run->lightSwitchCount = 3;
    // Number 0 leads to stage light 2 and sets its bit. Numbers 1 and true lead to 99 and number 2
    // to -1, which are no lights; 4, -1 and 1e12 lie outside the list of four. Below, 3.7 is cut
    // to 3 and leads to light 0, and 0.2 is cut to 0, which clears light 2 again.
    run->runActions(json::array({{{"op", "lightOn"}, {"lights", {0, 1, 2, 4, -1, 1e12, true}}}}));
    EXPECT_EQ(run->lightSwitches[0], 1u << 2);
    run->runActions(json::array({{{"op", "lightOn"}, {"lights", {3.7}}}}));
    EXPECT_EQ(run->lightSwitches[0], (1u << 2) | 1u);
    run->runActions(json::array({{{"op", "lightOff"}, {"lights", {0.2, -3}}}}));
    EXPECT_EQ(run->lightSwitches[0], 1u);
    EXPECT_THROW(run->runActions(json::array({{{"op", "lightOff"}, {"lights", {"x"}}}})), json::type_error);
}

TEST(StageActions, ADelayIsDroppedWhenTheCheckpointChanges) {
    HeadlessStage run(wavesYard(json::object()));
    run->runActions(json::array({{{"op", "delay"}, {"s", 2.0}, {"then", {{{"op", "setMaxEvilsPerGood"}, {"value", 6}}}}}}));
    // The delay belongs to checkpoint 0, so the next call drops it long before its 2 s are over.
    run->checkpoint = 1;
    run->runDelayedActions();
    EXPECT_TRUE(run->delayedActions.empty());
}

TEST(Corpses, SixteenLieAndTheOldestFades) {
    HeadlessStage run(wavesYard({{"enemies", json::array()}}));
    start(run);
    LogCapture log;
    for (int i = 0; i < 17; ++i) {
        Enemy* e = run->spawnEnemy(0, EnemySpawn{});
        e->corpseKept = 1;
        e->removed = 1;
        run->removeGoneCharacters();
    }
    EXPECT_TRUE(log.contains("corpse kept: 17 on the ground"));
    // The limit of sixteen is not applied at removal, which is why the log counts 17. Updating
    // ages the oldest corpse, at index 0, and takes it away once its time is up; after the first
    // half second it is still there.
    run->updateCorpses(0.5f);
    EXPECT_FLOAT_EQ(run->corpses[0].clock, 0.5f);
    run->updateCorpses(0.5f);
    EXPECT_EQ(run->corpses.size(), 16u);
}

TEST(Corpses, RemovalMovesTheLastIntoThePlace) {
    HeadlessStage run(wavesYard({{"enemies", json::array()}}));
    start(run);
    std::vector<Enemy*> made;
    for (int i = 0; i < 4; ++i) made.push_back(run->spawnEnemy(0, EnemySpawn{}));
    made[1]->removed = 1;
    run->boss = made[2];
    run->removeGoneCharacters();
    // The last enemy fills the gap, so the order of the list is not kept: with index 1 removed, 0
    // 1 2 3 becomes 0 3 2. Code that walks the list while removing must look at the same place
    // again.
    EXPECT_EQ(run->world.enemies, (std::vector<Enemy*>{made[0], made[3], made[2]}));
    made[2]->removed = 1;
    made[2]->corpseKept = 1;
    run->removeGoneCharacters();
    EXPECT_TRUE(run->corpses.empty());  // the boss leaves none
    // The stage's boss pointer has to be cleared with the removal, or it would still point at an
    // enemy that has left the list.
    EXPECT_EQ(run->boss, nullptr);
}

TEST(EnemySpawn, TheBossLifeCapAndNoSkinStep) {
    ScopedEnv cap("VEXA_BOSS_LIFE", "100");
    HeadlessStage run(wavesYard({{"enemies", json::array()}}));
    // Indices follow the order in which kinds are first asked for: roger gets 0 although the
    // description lists only the thug.
    ASSERT_EQ(run->enemyTypeIndex("roger"), 0);
    // A kind without skins: its spawns draw no skin.
    run->enemyTypes[0]->skins.clear();
    const uint32_t before = run->world.random;
    LogCapture log;
    EnemySpawn strong;
    strong.life = 400;
    EnemySpawn weak;
    weak.life = 60;
    // The variable only caps: 400 comes down to 100, while 60 stays as it is. The log line shows
    // the life before the cap.
    EXPECT_EQ(run->spawnEnemy(0, strong)->life, 100);
    EXPECT_EQ(run->spawnEnemy(0, weak)->life, 60);
    EXPECT_TRUE(log.contains("spawn roger (type 0) at (0.0,0.0,0.0) life 400"));
    // No skins: the spawn itself takes no number; only the two constructions do.
    const uint32_t afterSpawns = run->world.random;
    // The random state is put back and the two enemies are built again without the stage. Ending
    // on the same state shows that spawnEnemy drew no number beyond those the constructions draw.
    run->world.random = before;
    for (const EnemySpawn& s : {strong, weak}) {
        makeEnemy(&run->world, run->enemyTypes[0], nullptr, s);
    }
    EXPECT_EQ(afterSpawns, run->world.random);
}

TEST(EnemyWaves, StartsEarlyOnlyWithTheFieldClear) {
    for (const bool clear : {true, false}) {
        HeadlessStage run(wavesYard({{"enemies", {entry(1)}}, {"wave", {{"after", 20}, {"afterClear", 5}}}}));
        start(run);
        run->spawnPendingEnemy();
        // The only entry has already spawned, so emptying the list leaves nothing alive and
        // nothing pending.
        if (clear) {
            run->world.enemies.clear();
        }
        run->world.worldDt = 0.5f;
        int steps = 0;
        while (run->waveStarted == 0 && steps < 100) {
            run->updateWave();
            ++steps;
        }
        // At 0.5 s a step, a clear field starts the wave after 5 s, in 10 steps; otherwise it
        // waits the full 20 s, in 40. The limit of 100 in the loop keeps a wave that never starts
        // from hanging the test.
        EXPECT_EQ(steps, clear ? 10 : 40);
    }
}

// A "count" object gives the wave's entries by the number of players; a player count it does
// not name keeps the checkpoint's current count.
TEST(EnemyWaves, ACountKeyedByThePlayerCount) {
    struct Case {
        int players;
        size_t entries;
    };
    const json four = {entry(1), entry(1), entry(1), entry(1)};
    // Three players are not named in "count", so all four entries stay.
    for (const Case c : {Case{1, 1}, Case{2, 3}, Case{3, 4}}) {
        HeadlessStage run(wavesYard({{"enemies", four}, {"wave", {{"after", 0}, {"count", {{"1", 1}, {"2", 3}}}}}},
                                    json::object(), c.players));
        ASSERT_EQ(run->world.playerCount, c.players);
        start(run);
        LogCapture log;
        run->world.worldDt = 0.1f;
        run->updateWave();
        EXPECT_EQ(run->waveStarted, 1);
        EXPECT_EQ(run->checkpoints[0].enemies.size(), c.entries) << c.players;
        EXPECT_TRUE(log.contains("second wave (" + std::to_string(c.entries) + " enemies)")) << log.text();
    }
}

TEST(EnemyWaves, ATypesKeyThatIsNoNumberIsFatal) {
    HeadlessStage run(wavesYard({{"enemies", {entry(1)}}, {"wave", {{"after", 0}, {"types", {{"x", 0}}}}}}));
    start(run);
    run->world.worldDt = 0.1f;
    // The key "x" does no harm at start; it is read only when the wave begins. The exception has
    // to leave updateWave and reach the caller instead of becoming a warning in the log.
    try {
        run->updateWave();
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "invalid stoi argument");
    }
}

TEST(CheckpointEnemies, SpawnTimingAndTheNoEnemiesSwitch) {
    struct Case {
        bool immediately;
        bool noEnemies;
        size_t spawnedAtStart;
        size_t spawnedAfterWave;
    };
    const Case cases[] = {{false, false, 0, 2}, {true, false, 1, 2}, {false, true, 0, 0}, {true, true, 0, 0}};
    for (const Case& c : cases) {
        // Holds the variable for one round of the loop only, and is set before the stage is built.
        // The cases without it leave it empty.
        std::optional<ScopedEnv> off;
        if (c.noEnemies) {
            off.emplace("VEXA_NO_ENEMIES", "1");
        }
        HeadlessStage run(wavesYard({{"enemies", {entry(1), entry(1)}}, {"wave", {{"after", 1}, {"count", 2}}}},
                                    {{"spawnFirstImmediately", c.immediately}}));
        start(run);
        EXPECT_EQ(run->world.enemies.size(), c.spawnedAtStart) << c.immediately << c.noEnemies;
        // Two calls cover both cases: with spawnFirstImmediately one entry is already out and the
        // second call finds nothing. The list is then emptied so that the last count sees only the
        // wave. With enemies switched off, entries are still used up and the index ends at -1.
        run->spawnPendingEnemy();
        run->spawnPendingEnemy();
        run->world.enemies.clear();
        run->world.worldDt = 1.0f;
        run->updateWave();
        EXPECT_EQ(run->waveStarted, 1);
        run->spawnPendingEnemy();
        run->spawnPendingEnemy();
        EXPECT_EQ(run->world.enemies.size(), c.spawnedAfterWave) << c.immediately << c.noEnemies;
        EXPECT_EQ(run->nextPendingEnemy, -1);
    }
}

TEST(EnemyWaves, Stage1bLogsItsSecondWave) {
    HeadlessStage::Options options;
    options.stage = "stage1b";
    HeadlessStage run(options);
    run->checkpoint = 0;
    run->startCheckpoint(0);
    LogCapture log;
    run->world.worldDt = 0.5f;
    // Eight updates of 0.5 s give the stage's own description up to 4 s to start its wave.
    for (int i = 0; i < 8 && run->waveStarted == 0; ++i) {
        run->updateWave();
    }
    EXPECT_EQ(run->waveStarted, 1);
    EXPECT_TRUE(log.contains("stage stage1b: checkpoint 0 second wave (3 enemies) t="));
}

TEST(StageActions, SpawnEvilsQueuesBehindThePendingEntries) {
    HeadlessStage run(wavesYard({{"enemies", {entry(1)}}}));
    start(run);
    LogCapture log;
    run->runActions(json::array(
        {{{"op", "spawnEvils"}, {"enemies", {{{"type", 0}, {"life", 7}}, {{"type", 0}, {"life", 9}}}}}}));
    EXPECT_TRUE(log.contains("stage yard: checkpoint 0 adds 2 enemies t="));
    EXPECT_EQ(run->nextPendingEnemy, 0);
    // Three entries are waiting, so the fourth call has nothing to spawn and must do no harm.
    for (int i = 0; i < 4; ++i) run->spawnPendingEnemy();
    ASSERT_EQ(run->world.enemies.size(), 3u);
    const std::string lines = log.text();  // the pending entry first, then the two added
    // Needed before the comparison: a missing text gives npos, the largest value, and the check
    // below would then pass without the added enemies.
    ASSERT_NE(lines.find("spawn thug (type 0) at (0.0,0.0,0.0) life"), std::string::npos);
    EXPECT_LT(lines.find("spawn thug (type 0) at (4.0,0.0,0.0)"), lines.find("spawn thug (type 0) at (0.0,0.0,0.0)"));
    EXPECT_EQ(run->nextPendingEnemy, -1);
    // With nothing pending the added ones start at once.
    run->runActions(json::array({{{"op", "spawnEvils"}, {"enemies", {{{"type", 0}}}}}}));
    // The list already holds three entries, 0 to 2, all spawned, so the new one is at index 3.
    EXPECT_EQ(run->nextPendingEnemy, 3);
}

TEST(StageActions, JumpToCheckpointsChangesOnlyTheFractionTheSecondTime) {
    HeadlessStage run(wavesYard(json::object()));
    // Gives the stage an index 2, without which the path would count as naming a checkpoint it
    // lacks.
    run->checkpoints.resize(3, run->checkpoints[0]);
    start(run);
    const std::vector<int32_t> path = {0, 2};
    run->jumpToCheckpoints(path, 0.25f);
    EXPECT_EQ(run->checkpointsEntered, path);
    EXPECT_EQ(run->checkpoint, 2);
    EXPECT_FLOAT_EQ(run->backdropProgress, 0.25f);
    run->checkpoint = 1;  // the second jump on the same path leaves the rest
    // The path equals checkpointsEntered, so the checkpoint set by hand survives. The fraction is
    // still taken, limited to 1.
    run->jumpToCheckpoints(path, 2.0f);
    EXPECT_EQ(run->checkpoint, 1);
    EXPECT_FLOAT_EQ(run->backdropProgress, 1.0f);
    run->jumpToCheckpoints({0, 7}, 0.5f);  // a checkpoint the stage lacks: only the fraction
    EXPECT_EQ(run->checkpointsEntered, path);
}

TEST(StageActions, HideMeshLeavesAPropsNode) {
    HeadlessStage run;
    ASSERT_TRUE(run->loadScene());
    run->setupProps();
    const int crate = run->sceneModel->findNode("crate");
    const int street = run->sceneModel->findNode("street");
    ASSERT_GE(crate, 0);
    ASSERT_GE(street, 0);
    const int32_t crateOwner = run->nodeOwner[size_t(crate)];
    ASSERT_GE(crateOwner, 0);  // the crate prop's node
    // Both nodes get the same action, but one owned by a prop keeps its owner; only a node that no
    // prop holds becomes OwnerNobody. Scene and props must be set up first, since the owners come
    // from them.
    run->runActions(json::array({{{"op", "hideMesh"}, {"mesh", "crate"}}, {{"op", "hideMesh"}, {"mesh", "street"}}}));
    EXPECT_EQ(run->nodeOwner[size_t(crate)], crateOwner);
    EXPECT_EQ(run->nodeOwner[size_t(street)], OwnerNobody);
}

}  // namespace
}  // namespace vexa::test
