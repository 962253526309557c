// The final stage's script on a four-checkpoint street whose last checkpoint holds a brute as
// its boss: the reinforcement waves, the camera lift and the end once the boss is inactive.
#include "script_stage.h"

#include "core/settings/settings.h"
#include "gameplay/scripts/stage6b_script.h"

#include <gtest/gtest.h>

namespace vexa::gameplay {
namespace {

using nlohmann::json;
using test::LogCapture;
using test::ScopedEnv;
using test::ScriptStage;

json spawnEntry(double x, double z, int type, int behaviour) {
    return {{"type", type}, {"pos", {x, 0.0, z}}, {"dir", 1.571}, {"life", 40}, {"behaviour", behaviour}};
}

// The demolition site's street, four checkpoints long, without its arm.
json finalStage() {
    json d = json::parse(test::readFile(test::packAssets() / "gamedata" / "stages" / "stage4b.json"));
    d["script"] = "stage6b";
    d.erase("externMeshes");
    // The order counts: spawn entries and the boss pick their type by index into this list, so the
    // boss's type 1 is the brute.
    d["enemies"] = {"thug", "brute", "gunner", "cj100"};
    d["boss"] = {{"checkpoint", 3}, {"type", 1}, {"director", "script"}};
    json first = d["checkpoints"][0];
    // The copies must not inherit checkpoint 0's exit; only the last one gets an exit, and it ends
    // the stage.
    first.erase("exit");
    json checkpoints = json::array();
    for (int c = 0; c < 4; ++c) {
        json ck = first;
        ck["enemies"] = json::array();
        checkpoints.push_back(ck);
    }
    checkpoints[3]["enemies"] = {spawnEntry(3.0, -16.0, 0, 1), spawnEntry(3.0, -18.0, 0, 1)};
    checkpoints[3]["exit"] = {{"end", true}};
    d["checkpoints"] = checkpoints;
    return d;
}

// Random draws taken between two generator states, up to 100.
int drawsBetween(uint32_t from, uint32_t to) {
    // Replays the generator one step at a time, with unsigned wraparound as its modulus. Equal
    // states give 0, and -1 marks an end state not met within 99 steps.
    for (int n = 0; n < 100; ++n, from = from * 214013u + 2531011u) {
        if (from == to) {
            return n;
        }
    }
    return -1;
}

TEST(Stage6b, TheReinforcementWaves) {
    ScriptStage run("stage6b", finalStage());
    ASSERT_TRUE(run.stage.loaded);
    Stage& stage = *run.stage;
    Stage6bScript& script = run.script<Stage6bScript>();
    const int thug = stage.enemyTypeIndex("thug");
    // What a spawn itself draws from the generator (its skin), apart from the wave's draws.
    const uint32_t beforeOne = stage.world.random;
    // The sample thug comes from checkpoint 3's list, while the loop below rewrites the current
    // checkpoint's list; the two must be different checkpoints or the sample would be cleared
    // away.
    stage.spawnEnemy(thug, stage.checkpoints[3].enemies[1]);
    const int perSpawn = drawsBetween(beforeOne, stage.world.random);
    struct Case {
        int present;  // enemies in the list before the wave
        int entries;  // of the current checkpoint's spawn list
        int count;
        int spawned;
        int draws;
    };
    // Three enemies present hold the wave back without a draw. Four entries give three spawns and
    // three draws, or four draws with a count of 2; a single entry costs one draw but spawns
    // nobody, and an empty list costs none.
    for (const Case& c : {Case{3, 4, 1, 0, 0}, Case{0, 4, 1, 3, 3}, Case{0, 4, 2, 3, 4}, Case{0, 1, 1, 0, 1},
                          Case{0, 0, 1, 0, 0}}) {
        for (Enemy* e : stage.world.enemies) {
            e->removed = 1;
        }
        stage.removeGoneCharacters();
        for (int i = 0; i < c.present; ++i) {
            stage.spawnEnemy(thug, stage.checkpoints[3].enemies[1]);
        }
        std::vector<EnemySpawn>& spawns = stage.checkpoints[size_t(stage.checkpoint)].enemies;
        spawns.clear();
        for (int i = 0; i < c.entries; ++i) {
            EnemySpawn entry;
            entry.pos = {float(i), 0.0f, -17.0f};
            entry.life = 30 + i;
            spawns.push_back(entry);
        }
        script.reinforcementTimer = 0.0f;
        const uint32_t before = stage.world.random;
        // The timer adds up the step times: 19.99 stays below 20 s, and 0.02 more makes 20.01,
        // which sets it back to 0 even in the cases that spawn nobody.
        script.reinforce(stage, 19.99f, c.count);
        EXPECT_EQ(stage.world.random, before) << "no wave before 20 s";
        script.reinforce(stage, 0.02f, c.count);
        EXPECT_EQ(script.reinforcementTimer, 0.0f);
        ASSERT_EQ(int(stage.world.enemies.size()), c.present + c.spawned) << c.present << " " << c.entries;
        for (int i = 0; i < c.spawned; ++i) {
            // New enemies are appended, so the wave starts at index present. Entry i lies at x =
            // i, so positions 1, 2, 3 show the entries taken in order from the second one on.
            const Enemy* made = stage.world.enemies[size_t(c.present + i)];
            EXPECT_EQ(made->position.x, float(i + 1)) << "entry 0 is never used";
        }
        EXPECT_EQ(drawsBetween(before, stage.world.random), c.draws + c.spawned * perSpawn) << c.present << " " << c.entries;
    }
}

TEST(Stage6b, TheCameraLooksUpAtTheBossOnlyWithMusic) {
    ScriptStage run("stage6b", finalStage());
    Stage& stage = *run.stage;
    Stage6bScript& script = run.script<Stage6bScript>();
    for (int volume : {0, 7}) {
        run.stage.services.settings.musicVolume = volume;
        script.liftTimer = 0.0f;
        script.onCheckpointEnter(stage, 2);
        EXPECT_EQ(script.liftTimer, 0.0f);
        script.onCheckpointEnter(stage, 3);
        // No step runs here, so the time step is set by hand; with music the half second raises y
        // from 2 to 5, without it y stays 2.
        stage.world.worldDt = 0.5f;
        Vec3 target{1.0f, 2.0f, 3.0f};
        script.adjustCameraTarget(stage, target);
        EXPECT_EQ(target.y, volume > 0 ? 5.0f : 2.0f) << volume;
    }
}

TEST(Stage6b, AnInactiveBossLeavesTheFieldToTheFinishingBlowsAndEndsTheStage) {
    ScopedEnv start("VEXA_CHECKPOINT", "3");
    ScriptStage run("stage6b", finalStage());
    ASSERT_TRUE(run.stage.loaded);
    Stage& stage = *run.stage;
    run.playing();
    for (int i = 0; i < 10 && stage.world.enemies.size() < 2; ++i) {
        run.stage.step(1);
    }
    ASSERT_EQ(stage.world.enemies.size(), 2u);
    // The defeated boss: idle, so never active again, and out of the blows' reach.
    EnemySpawn entry;
    entry.pos = {2.0f, 0.0f, -17.0f};
    entry.behaviour = 1;
    stage.boss = stage.spawnEnemy(stage.enemyTypeIndex("brute"), entry);
    ASSERT_NE(stage.boss, nullptr);
    stage.boss->inactive = 1;
    stage.boss->immune = 1;
    Enemy* follower = stage.world.enemies[0];
    // Capturing starts only now, after the followers and the boss were made, so that a spawn line
    // in it could only come from a reinforcement.
    LogCapture log;
    run.stage.step(1);
    EXPECT_FALSE(stage.boss->engaged);
    EXPECT_EQ(follower->lastBlowId, 1001);
    EXPECT_LT(follower->life, 40);
    for (int i = 0; i < 4000 && stage.world.enemies.size() > 1; ++i) {
        run.stage.step(1);
        for (Enemy* e : stage.world.enemies) {
            // Followers stay open to blows while they have life and turn immune once it is below
            // 1; the boss is immune throughout.
            EXPECT_EQ(e->immune != 0, e == stage.boss || e->life < 1);
        }
        if (stage.phase == PhaseEnd) {
            EXPECT_EQ(stage.world.enemies.size(), 1u) << "the end waits for the last follower";
        }
    }
    ASSERT_EQ(stage.world.enemies.size(), 1u);
    // A CONTINUE countdown holds the end back.
    Stage6bScript& script = run.script<Stage6bScript>();
    // The loop may have ended in PhaseEnd with the line already logged, so the phase is put back
    // and the count taken as a base before the hook is called directly.
    stage.phase = PhasePlay;
    const size_t ends = log.count("stage6b: Mr Drug defeated, end");
    stage.playerJoin.selectionOpen = true;
    script.bossUpdate(stage, 0.0125f, PhasePlay);
    EXPECT_EQ(stage.phase, PhasePlay);
    stage.playerJoin.selectionOpen = false;
    script.bossUpdate(stage, 0.0125f, PhasePlay);
    EXPECT_EQ(stage.phase, PhaseEnd);
    // With the stage already ended, a repeated call adds no second line, even though its phase
    // argument still says play.
    script.bossUpdate(stage, 0.0125f, PhasePlay);
    EXPECT_EQ(log.count("stage6b: Mr Drug defeated, end"), ends + 1);
    EXPECT_EQ(log.count("spawn "), 0u) << "no reinforcements once the boss is inactive";
}

}  // namespace
}  // namespace vexa::gameplay
