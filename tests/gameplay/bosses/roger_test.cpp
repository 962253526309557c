// The boss roger on the arena: his values and "boss" block, the helicopter ride and its missiles,
// the aim from the cabin, the landing, his choices on foot, the long-range missile, the jump that
// ends in a shot, the bazooka club, the blows he refuses and his trace.
#include "boss_bench.h"

#include "gameplay/bosses/roger.h"
#include "gameplay/characters/take_request.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

Roger& addRoger(BossBench& bench, const Vec3& at, int behaviour) {
    Enemy& e = bench.arena.add(at, 0.0f, json::object(), {}, behaviour, "roger");
    Roger* roger = dynamic_cast<Roger*>(&e);
    EXPECT_NE(roger, nullptr);
    return *roger;
}

GameplayChanges& changes(BossBench& bench) { return bench.arena.stage.services.context.gameplayChanges; }

// A carrier 2 m up, over the low floor of the arena.
Mat4 carrierAt(float x) {
    Mat4 m;
    m.m[12] = x;
    m.m[13] = 2.0f;
    return m;
}

// Roger jumped down from the carrier and settled on the floor.
Roger& onFoot(BossBench& bench) {
    Roger& r = addRoger(bench, {0.0f, 0.0f, 0.0f}, 0);
    r.setCarryTransform(2, carrierAt(-4.0f));
    EXPECT_TRUE(bench.stepUntil([&] { return r.status == Waiting; }, 400));
    bench.arena.step(80);
    return r;
}

// A hero at that squared distance in front of Roger (he faces 3.14159 after landing: +z).
StandingHero& heroAt(BossBench& bench, const Roger& r, float distSq) {
    const Vec3 p = r.pelvisPosition;
    return bench.hero(0, {p.x, 0.0f, p.z + std::sqrt(distSq)});
}

TEST(Roger, TheValuesAndTheBossBlock) {
    struct Case {
        json boss;  // null: the description's own
        float cooldown;
        float minDistSq;
    };
    const Case cases[] = {
        {nullptr, 4.0f, 39.0f},
        {json{{"missile", {{"cooldown", 2.5}}}}, 2.5f, 39.0f},
        {json::object(), 4.0f, 39.0f},
        {json::array({1}), 4.0f, 39.0f},  // read only as an object
    };
    for (const Case& c : cases) {
        BossBench bench;
        bench.arena.editDef = [&](CharacterDef& d) {
            if (!c.boss.is_null()) d.root["boss"] = c.boss;
        };
        const Roger& r = addRoger(bench, {0.0f, 0.0f, 0.0f}, 1);
        EXPECT_FLOAT_EQ(r.missileCooldownTime, c.cooldown) << c.boss;
        EXPECT_FLOAT_EQ(r.missileMinDistSq, c.minDistSq) << c.boss;
    }
    {
        // His own defense keeps its values.
        BossBench own;
        own.arena.editDef = [](CharacterDef& d) { d.features["defense"] = {{"maxPower", 3}}; };
        EXPECT_EQ(addRoger(own, {0.0f, 0.0f, 0.0f}, 1).defense.maxPower, 3);
    }
    BossBench bench;
    const Roger& r = addRoger(bench, {0.0f, 0.0f, 0.0f}, 0);
    EXPECT_EQ(r.status, Helicopter);
    EXPECT_TRUE(r.defense.enabled);
    EXPECT_EQ(r.defense.maxPower, 7);
    EXPECT_FLOAT_EQ(r.defense.earlyBlowTime, 0.2f);
    EXPECT_EQ(r.clipIds.defense, r.clipOrdinal("defense"));
    EXPECT_FLOAT_EQ(r.bossKit.killSlowMo, 0.25f);
    EXPECT_EQ(r.voices.hurt, 2);
    EXPECT_EQ(r.voices.hurtHeavy, 3);
    EXPECT_EQ(r.voices.death, 3);
    for (const int clip : {r.heliClip, r.punchClip, r.comboClip, r.missileClip, r.jumpClip, r.bazookaBone}) {
        EXPECT_GE(clip, 0);
    }
}

// In the cabin: missiles only in mode 0 with the nearest hero within sqrt(150) m; in mode 1 the
// clip holds. Nothing hits or holds him there.
TEST(Roger, TheHelicopterShotsByModeAndDistance) {
    struct Case {
        float distance;
        int mode;
        bool shoots;
    };
    for (const Case c : {Case{10.0f, 0, true}, Case{12.4f, 0, false}, Case{10.0f, 1, false}}) {
        BossBench bench;
        Roger& r = addRoger(bench, {0.0f, 0.0f, 0.0f}, 0);
        bench.hero(0, {0.0f, 0.0f, c.distance});
        r.setCarryTransform(c.mode, Mat4());
        test::LogCapture log;
        bench.arena.step(320);  // 4 s: two rounds of the loop
        EXPECT_EQ(r.status, Helicopter);
        EXPECT_EQ(bench.shots.shots.empty(), !c.shoots) << c.distance << " mode " << c.mode;
        if (c.shoots) {
            EXPECT_GE(bench.shots.shots.size(), 2u);
            EXPECT_TRUE(log.contains("roger fires a missile (Helicopter) up "));
        } else {
            EXPECT_FLOAT_EQ(r.clipInfo(r.heliClip).runTime, 0.0f);
        }
        EXPECT_EQ(r.hit(blowAtPelvis(r, 20, 7)), 0);
        TakeRequest take;
        take.power = 5;
        take.reach = 100.0f;
        EXPECT_EQ(r.take(take), 0);
    }
}

// With the aim on, the weight fades out over 0.6 s descending and in over 0.6 s flying; the
// twist toward a hero far to the side stops at 1.2566371.
TEST(Roger, TheAimFromTheCabin) {
    BossBench bench;
    changes(bench).heliAim = true;
    Roger& r = addRoger(bench, {0.0f, 0.0f, 0.0f}, 0);
    bench.hero(0, {-9.0f, 0.0f, -1.0f});
    r.setCarryTransform(1, Mat4());
    bench.arena.step(24);
    EXPECT_NEAR(r.aimWeight, 0.5f, 0.03f);
    bench.arena.step(24);
    EXPECT_NEAR(r.aimWeight, 0.0f, 1e-5f);
    r.setCarryTransform(0, Mat4());
    bench.arena.step(24);
    EXPECT_NEAR(r.aimWeight, 0.5f, 0.03f);
    float most = 0.0f;
    for (int i = 0; i < 400; ++i) {
        bench.arena.step(1);
        most = std::max(most, std::fabs(r.twist));
        ASSERT_LE(std::fabs(r.twist), 1.2566371f + 1e-6f) << i;
    }
    EXPECT_FLOAT_EQ(r.aimWeight, 1.0f);
    EXPECT_GT(most, 1.2f);
}

// The landing: in place under the pelvis he had in the air, or (this edition) at the pelvis plus
// the root compensation; the placement held in the air is that pelvis and is not added again,
// which would put him twice as far from the world's origin; facing 3.14159 either way.
TEST(Roger, TheLandingPlace) {
    for (const bool inPlace : {true, false}) {
        BossBench bench;
        changes(bench).rogerLandsInPlace = inPlace;
        Roger& r = addRoger(bench, {0.0f, 0.0f, 0.0f}, 0);
        const Mat4 carrier = carrierAt(-4.0f);
        r.setCarryTransform(1, carrier);
        bench.arena.step(10);
        r.setCarryTransform(2, carrier);
        test::LogCapture log;
        Vec3 placeBefore, rootBefore;
        for (int i = 0; i < 400 && r.status == Helicopter; ++i) {
            placeBefore = r.pelvisPosition;
            rootBefore = r.rootOffset;
            bench.arena.step(1);
        }
        ASSERT_EQ(r.status, Waiting);
        const size_t at = log.text().find("roger lands at (");
        ASSERT_NE(at, std::string::npos);
        float x, y, z, px, py, pz;
        ASSERT_EQ(std::sscanf(log.text().c_str() + at, "roger lands at (%f,%f,%f) (pelvis was (%f,%f,%f))", &x, &y, &z,
                              &px, &py, &pz),
                  6);
        const float wantX = inPlace ? px : px + rootBefore.x;
        const float wantZ = inPlace ? pz : pz + rootBefore.z;
        EXPECT_NEAR(x, placeBefore.x, 0.3f) << inPlace;
        EXPECT_NEAR(z, placeBefore.z, 0.3f) << inPlace;
        EXPECT_NEAR(x, wantX, 0.011f) << inPlace;
        EXPECT_NEAR(z, wantZ, 0.011f) << inPlace;
        EXPECT_FLOAT_EQ(r.facing, 3.14159f);
        EXPECT_EQ(r.drawShadow, 1);
        // On foot he falls to the floor and stands as one who started there; he can be hit.
        bench.arena.step(120);
        const Roger& standing = addRoger(bench, {-6.0f, 0.0f, 3.0f}, 1);
        bench.arena.step(120);
        EXPECT_NEAR(r.bonePosition(r.lFootBone).y, standing.bonePosition(standing.lFootBone).y, 0.05f);
        EXPECT_NE(r.hit(blowAtPelvis(r, 10, 3)), 0);
    }
}

// A hero at 2.8: the combo three times in four, the jump below a quarter of his life; every
// jump ends in the missile shot.
TEST(Roger, TheComboOrTheJumpAtMiddleDistance) {
    struct Case {
        int life;
        int combosLow, combosHigh;  // of 24 seeds
    };
    for (const Case c : {Case{60, 14, 22}, Case{14, 0, 0}}) {
        int combos = 0;
        for (uint32_t seed = 0; seed < 24; ++seed) {
            BossBench bench;
            Roger& r = onFoot(bench);
            r.life = c.life;
            heroAt(bench, r, 2.8f);
            bench.world().random = seed * 7919u;
            ASSERT_TRUE(bench.stepUntil([&] { return r.status == Fighting || r.status == Jump; }, 200)) << seed;
            if (r.status == Fighting) {
                EXPECT_EQ(r.attackIndex, 1) << seed;
                ++combos;
                continue;
            }
            ASSERT_TRUE(bench.stepUntil([&] { return r.status != Jump; }, 400)) << seed;
            EXPECT_EQ(r.status, Fighting);
            EXPECT_EQ(r.attackIndex, 2);
            ASSERT_TRUE(bench.stepUntil([&] { return !bench.shots.shots.empty(); }, 200)) << seed;
        }
        EXPECT_GE(combos, c.combosLow) << c.life;
        EXPECT_LE(combos, c.combosHigh) << c.life;
    }
}

// Held and thrown on foot he runs the hold and the throw's flight: he lands, loses the throw's
// power and gets up, where he once lay in the air for good.
TEST(Roger, AThrowLandsHimAndHeGetsUp) {
    BossBench bench;
    Roger& r = onFoot(bench);
    StandingHero& taker = heroAt(bench, r, 0.36f);
    TakeRequest q;
    q.reach = 0.5f;
    q.distSq = 0.36f;
    q.angle = 0.0f;
    q.takerPosition = {r.pelvisPosition.x, r.position.y, r.pelvisPosition.z + 0.6f};
    q.takerPelvis = q.takerPosition;
    q.taker = &taker;
    ASSERT_EQ(r.take(q), 1);
    ASSERT_EQ(r.status, Held);
    bench.arena.step(2);
    EXPECT_EQ(r.status, Held);
    const int life = r.life;
    q.power = 18;
    q.takingType = 6;
    r.take(q);
    ASSERT_EQ(r.status, Taked);
    ASSERT_TRUE(bench.stepUntil([&] { return r.status != Taked; }, 600));
    EXPECT_LT(r.life, life);
    EXPECT_TRUE(bench.stepUntil([&] { return r.status == Waiting || r.status == Walking || r.status == Fighting; }, 800))
        << enemyStatusName(r.status);
}

// Close in he swings the bazooka: the hand and a point 0.8 m along it, power 8, radius 0.
TEST(Roger, TheBazookaClub) {
    BossBench bench;
    Roger& r = onFoot(bench);
    StandingHero& h = heroAt(bench, r, 1.0f);
    ASSERT_TRUE(bench.stepUntil([&] { return h.hits > 0; }, 300));
    EXPECT_EQ(r.attackIndex, 0);
    EXPECT_EQ(h.last.power, 8);
    EXPECT_EQ(h.last.blowId, 0);
    EXPECT_EQ(h.last.count, 2);
    EXPECT_FLOAT_EQ(h.last.radius, 0.0f);
    // The club's far end 0.8 m along the grip of his hand.
    const Mat4& grip = r.model().nodes[size_t(r.rHandBone)].holdOffset;
    EXPECT_NEAR((h.last.sources[1] - h.last.sources[0]).length(), grip.transformPoint(Vec3{0.0f, 0.0f, 0.8f}).length(),
                0.01f);
}

// A hero kept at squared distance 40: a long-range missile, then one per cooldown of 4 s and
// the shot's own second.
TEST(Roger, TheLongRangeMissileWaitsForItsCooldown) {
    BossBench bench;
    Roger& r = onFoot(bench);
    StandingHero& h = heroAt(bench, r, 40.0f);
    std::vector<float> times;
    const float start = bench.world().stageClock;
    for (int i = 0; i < 1200; ++i) {
        const Vec3 p = r.pelvisPosition;
        h.pelvisPosition = h.position = {p.x, 0.0f, p.z + std::sqrt(40.0f)};
        const size_t before = bench.shots.shots.size();
        bench.arena.step(1);
        if (bench.shots.shots.size() > before) times.push_back(bench.world().stageClock);
    }
    ASSERT_GE(times.size(), 2u);
    EXPECT_LT(times[0] - start, 1.5f);
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GT(times[i] - times[i - 1], 4.0f) << i;
        EXPECT_LT(times[i] - times[i - 1], 5.8f) << i;
    }
    const ShotLog::Shot& s = bench.shots.shots.back();
    EXPECT_EQ(s.type, 0);
    EXPECT_EQ(s.shooter, -1);
}

// His own missile's direct hit never hurts him; its blast does.
TEST(Roger, TheMissileHitIsRefusedItsBlastIsNot) {
    BossBench bench;
    Roger& r = onFoot(bench);
    EXPECT_EQ(r.hit(blowAtPelvis(r, 12, 1999)), 0);
    EXPECT_EQ(r.life, 60);
    EXPECT_NE(r.hit(blowAtPelvis(r, 12, 1998)), 0);
    EXPECT_LT(r.life, 60);
    r.life = 0;
    EXPECT_EQ(r.hit(blowAtPelvis(r, 12, 5)), 0);
}

TEST(Roger, TheTraceEveryFrameOrEveryEighth) {
    struct Case {
        const char* value;
        size_t lines;  // of 16 steps
    };
    for (const Case c : {Case{"every", 16}, Case{"1", 2}}) {
        test::ScopedEnv trace("VEXA_TRACE_ROGER", c.value);
        BossBench bench;
        addRoger(bench, {0.0f, 0.0f, 0.0f}, 0);
        test::LogCapture log;
        bench.arena.step(16);
        EXPECT_EQ(log.count("roger trace t="), c.lines) << c.value;
        EXPECT_TRUE(log.contains("status Helicopter blow 0 passive false"));
    }
}

}  // namespace
}  // namespace vexa::gameplay
