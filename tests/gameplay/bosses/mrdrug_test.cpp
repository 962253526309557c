// The boss MrDrug on the arena: his "boss" block, the slowed entrance with its volley, the quake
// punch of behaviour 2, and who the quake reaches.
#include "mrdrug_bench.h"

#include "support/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

TEST(MrDrug, TheBossBlockAndTheBlows) {
    struct Case {
        json boss;             // merged over the pack's block
        float hSpeed;
        float dirY;
        float rise0, rise1;
        int quakePower;
    };
    const Case cases[] = {
        {json::object(), -0.042f, 0.5f, -0.09f, -3.06f, 12},
        {{{"entrance", {{"hSpeed", -4}}}}, -0.05f, 0.5f, -0.09f, -3.06f, 12},
        {{{"jumpShot", {{"dir", {1}}}}, {"rise", {{"vy0", {-1}}}}}, -0.042f, 0.5f, -0.09f, -3.06f, 12},
        {{{"jumpShot", {{"dir", {0, 0.7, 1}}}}, {"rise", {{"vy0", {-1, -2}}}}, {"quake", {{"power", 13.9}}}},
         -0.042f, 0.7f, -1.0f, -2.0f, 13},
        {{{"jumpShot", 4}, {"rise", "high"}}, -0.042f, 0.5f, -0.09f, -3.06f, 12},  // sections only as objects
    };
    for (const Case& c : cases) {
        BossBench bench;
        bench.arena.editDef = [&](CharacterDef& d) { d.root["boss"].merge_patch(c.boss); };
        const MrDrug& e = addMrDrug(bench, {0.0f, 0.0f, 0.0f});
        EXPECT_FLOAT_EQ(e.entranceHSpeed, c.hSpeed) << c.boss;
        EXPECT_FLOAT_EQ(e.jumpShotDirY, c.dirY) << c.boss;
        EXPECT_FLOAT_EQ(e.riseVy0[0], c.rise0) << c.boss;
        EXPECT_FLOAT_EQ(e.riseVy0[1], c.rise1) << c.boss;
        EXPECT_EQ(e.quakePower, c.quakePower) << c.boss;
    }
    // A blow name the description lacks keeps that blow's defaults; a found one replaces them.
    BossBench bench;
    bench.arena.editDef = [](CharacterDef& d) {
        d.root["boss"]["turnAttack"]["blow"] = "nothing";
        d.blows["headhit"].power = 7;
        d.blows["headhit"].toleranceSq = 0.3f;
    };
    const MrDrug& e = addMrDrug(bench, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(e.turnHitPower, 10);
    EXPECT_FLOAT_EQ(e.turnHitRadius, 0.2f);
    EXPECT_EQ(e.headHitPower, 7);
    EXPECT_FLOAT_EQ(e.headHitRadius, 0.3f);
    EXPECT_EQ(e.voices.hurt, 2);
    EXPECT_EQ(e.voices.hurtHeavy, 3);
    EXPECT_EQ(e.voices.death, 3);
    EXPECT_TRUE(e.engaged);
}

// From the spawn until he lands the stage's own step runs at half speed; his two shots leave
// once, and he ends the entrance standing on the floor ahead of where he rose.
TEST(MrDrug, TheEntranceSlowsTheWholeStageUntilHeLands) {
    BossBench bench;
    bench.hero(0, {0.0f, 0.0f, -8.0f});  // a hero in play keeps the stage from its game over
    test::LogCapture log;
    MrDrug& e = addMrDrug(bench, {0.0f, 0.0f, 2.0f}, 0);
    ASSERT_EQ(e.status, Entering);
    const float standing = e.lowestBodyY();  // the entrance starts from the guard
    bench.arena.stage->phase = PhasePlay;
    EXPECT_FLOAT_EQ(bench.world().timeScale, 0.5f);
    int steps = 0;
    for (; !e.moveLanded && e.status == Entering && steps < 1000; ++steps) {
        bench.arena.stage.step(1);
        if (!e.moveLanded) {
            ASSERT_FLOAT_EQ(bench.world().worldDt, 0.00625f) << steps;
        }
    }
    ASSERT_TRUE(e.moveLanded);
    EXPECT_FLOAT_EQ(bench.world().timeScale, 1.0f);
    ASSERT_TRUE(bench.stepUntil([&] { return e.status != Entering; }, 400));
    EXPECT_EQ(e.status, Waiting);
    EXPECT_TRUE(log.contains("mrdrug entered at (")) << log.text();
    EXPECT_EQ(log.count("mrdrug shoots"), 1u);
    ASSERT_EQ(bench.shots.shots.size(), 2u);
    for (const ShotLog::Shot& s : bench.shots.shots) {
        EXPECT_EQ(s.type, 3);
        EXPECT_EQ(s.shooter, -1);
        EXPECT_FLOAT_EQ(s.dir.y, 1.0f);
    }
    EXPECT_LT(e.pelvisPosition.z, 1.5f);  // carried forward (-z) through the flight
    bench.arena.step(40);
    EXPECT_NEAR(e.lowestBodyY(), standing, 0.05f);  // on the floor, not held up by the clip's lift
}

TEST(MrDrug, BehaviourTwoQuakesOnTheFirstFrameThenFightsAsOne) {
    BossBench bench;
    bench.hero(0, {0.0f, 0.0f, -6.0f});
    test::LogCapture log;
    MrDrug& e = addMrDrug(bench, {0.0f, 0.0f, 0.0f}, 2);
    EXPECT_EQ(e.status, Fighting);
    EXPECT_EQ(e.attackIndex, 0);
    EXPECT_EQ(e.behaviour, 1);
    bench.arena.step(1);
    EXPECT_FLOAT_EQ(e.clipInfo(e.punchClip).runTime, 0.0125f);
    ASSERT_TRUE(bench.stepUntil([&] { return log.contains("mrdrug quake"); }, 200));
    EXPECT_FLOAT_EQ(bench.world().shakeTime, e.quakeShake);
    ASSERT_TRUE(bench.stepUntil([&] { return e.status != Fighting; }, 200));
    EXPECT_EQ(e.status, Waiting);
    EXPECT_EQ(e.behaviour, 1);
}

// The quake strikes at each one's own feet on his floor: a thug beside him and one far off
// reel, a thug caught high in the air and a hero high in a jump are out of its reach.
TEST(MrDrug, TheQuakeReachesOnlyThoseOnHisFloor) {
    BossBench bench;
    StandingHero& jumper = bench.hero(0, {0.0f, 1.6f, -2.0f});
    Enemy& near = bench.arena.add({-1.5f, 0.0f, 0.0f});
    Enemy& far = bench.arena.add({3.5f, 0.0f, -3.0f});
    Enemy& flying = bench.arena.add({2.0f, 0.0f, 2.0f});
    MrDrug& e = addMrDrug(bench, {0.0f, 0.0f, 0.0f});
    bench.arena.step(120);
    const float floor = e.groundY;
    jumper.pelvisPosition.y = floor + 1.6f;
    flying.modelOffset.y += 1.5f;  // its whole body, as drawn and as hit
    flying.pelvisPosition.y += 1.5f;
    const int lives[3] = {near.life, far.life, flying.life};
    jumper.hits = 0;
    test::LogCapture log;
    e.quake();
    EXPECT_TRUE(log.contains("mrdrug quake"));
    EXPECT_LT(near.life, lives[0]);
    EXPECT_LT(far.life, lives[1]);
    EXPECT_EQ(flying.life, lives[2]);
    // The hero's blow stood at its own x and z on the boss's floor, far below its body.
    ASSERT_EQ(jumper.hits, 1);
    EXPECT_FLOAT_EQ(jumper.last.sources[0].x, jumper.pelvisPosition.x);
    EXPECT_FLOAT_EQ(jumper.last.sources[0].z, jumper.pelvisPosition.z);
    EXPECT_FLOAT_EQ(jumper.last.sources[0].y, floor);
    EXPECT_EQ(jumper.last.power, e.quakePower);
    EXPECT_GT((jumper.last.sources[0] - jumper.pelvisPosition).lengthSquared(), 1.0f);
    // A second quake while the shake still runs neither restarts it nor plays its sound again.
    bench.world().shakeTime = 0.1f;
    e.quake();
    EXPECT_FLOAT_EQ(bench.world().shakeTime, 0.1f);
}

}  // namespace
}  // namespace vexa::gameplay
