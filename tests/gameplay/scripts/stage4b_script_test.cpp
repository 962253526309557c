// The demolition arm on the pack's stage4b: the swing window, the ball's blows and its lines,
// and a stage without the arm.
#include "script_stage.h"

#include "gameplay/scripts/stage4b_script.h"

#include <gtest/gtest.h>

#include <set>

namespace vexa::gameplay {
namespace {

using nlohmann::json;
using test::LogCapture;
using test::ScriptStage;

// A passive thug of the stage standing at (x, z).
Enemy* standingThug(Stage& stage, float x, float z, int life) {
    EnemySpawn entry;
    entry.pos = {x, 0.0f, z};
    entry.life = life;
    entry.behaviour = 1;
    Enemy* e = stage.spawnEnemy(stage.enemyTypeIndex("thug"), entry);
    if (e) {
        e->inactive = 1;
    }
    return e;
}

TEST(Stage4b, OnlyFramesInsideTheSwingWindowHit) {
    ScriptStage run("stage4b");
    ASSERT_TRUE(run.stage.loaded);
    run.playing();
    Stage& stage = *run.stage;
    Stage4bScript& script = run.script<Stage4bScript>();
    ASSERT_GE(script.armMesh, 0);
    for (Enemy* e : stage.world.enemies) {
        e->removed = 1;
    }
    stage.removeGoneCharacters();
    Enemy* target = standingThug(stage, 0.0f, -17.0f, 100);
    ASSERT_NE(target, nullptr);
    run.stage.step(1);
    struct Case {
        float frame;
        bool hits;
    };
    for (const Case c : {Case{3.0f, false}, Case{40.0f, false}, Case{3.5f, true}, Case{39.5f, true}}) {
        // The target's head put where the ball hangs at that frame, outside any hit reaction.
        const Vec3 ball = script.ballAt(stage, c.frame);
        target->modelOffset = target->modelOffset + (ball - target->bonePosition(target->headBone));
        target->status = Waiting;
        target->lastBlowId = 0;
        stage.externMeshes[size_t(script.armMesh)].frame = c.frame;
        LogCapture log;
        script.update(stage, 0.0125f, PhasePlay);
        EXPECT_EQ(target->lastBlowId == 110, c.hits) << c.frame;
        EXPECT_EQ(log.contains("stage4b: the demolition ball hits 1 (ball at"), c.hits) << c.frame;
    }
}

TEST(Stage4b, TheBallHitsAgainOnLaterSwingsAndLogsItsSwingOnce) {
    LogCapture log;
    ScriptStage run("stage4b");
    run.playing();
    Stage& stage = *run.stage;
    ASSERT_NE(standingThug(stage, 0.145f, -17.04f, 100000), nullptr);
    std::set<int> loopsWithHits;
    for (int i = 0; i < 800; ++i) {  // five loops of the arm, 160 steps each
        const size_t before = log.count("stage4b: the demolition ball hits");
        run.stage.step(1);
        const size_t hits = log.count("stage4b: the demolition ball hits") - before;
        EXPECT_LE(hits, 1u) << "one line a step";
        if (hits > 0) {
            loopsWithHits.insert(i / 160);
            // The one struck is knocked away: another stands under the ball for the next swing.
            ASSERT_NE(standingThug(stage, 0.145f, -17.04f, 100000), nullptr);
        }
    }
    EXPECT_GE(loopsWithHits.size(), 4u) << log.text();
    EXPECT_EQ(log.count("stage4b: ball swing, ball at ("), 1u);
}

TEST(Stage4b, WithoutTheArmOnlyTheWarning) {
    json d = json::parse(test::readFile(test::packAssets() / "gamedata" / "stages" / "stage4b.json"));
    d.erase("externMeshes");
    LogCapture log;
    ScriptStage run("stage4b", d);
    ASSERT_TRUE(run.stage.loaded);
    run.playing();
    run.stage.step(200);
    EXPECT_EQ(log.count("stage4b: demolition arm missing"), 1u);
    EXPECT_EQ(log.count("stage4b: ball swing"), 0u);
    EXPECT_EQ(log.count("stage4b: the demolition ball"), 0u);
}

}  // namespace
}  // namespace vexa::gameplay
