// The boss cj100 on the arena: its bands, the combo counter, the rise into a jump-shot, the
// refused holds, its missiles, entrances and death, the line of a taken blow, and the limb
// positions its trails are given.
#include "boss_bench.h"

#include "gameplay/characters/take_request.h"
#include "support/stage/limb_position_check.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

// The three limits are compared as floats, so a wrong limit fails on its own line and shows which
// move it belongs to.
void expectBand(const Cj100::Band& b, float p1, float p2, float shot) {
    EXPECT_FLOAT_EQ(b.punch1, p1);
    EXPECT_FLOAT_EQ(b.punch2, p2);
    EXPECT_FLOAT_EQ(b.jumpShot, shot);
}

// Each case sets the "bands" value through editDef before the boss is added, because the limits
// are checked straight after construction with no step run. The assignment replaces the whole key,
// so a limit missing from the case's json has to come from the boss's own defaults.
TEST(Cj100, BandsFromTheFightDistanceAndTheBandsBlock) {
    struct Case {
        json bands;  // null: no "bands" key
        Cj100::Band first;
        Cj100::Band second;
    };
    // A key picks the band and its inner names pick single limits. With "1": {"punch2": 3}, only
    // the second band's punch2 drops from 4 to 3, while its 2 and 10 and the whole first band stay
    // at their defaults.
    const Case cases[] = {
        {nullptr, {2, 6, 8}, {2, 4, 10}},
        {json{{"1", {{"punch2", 3}}}}, {2, 6, 8}, {2, 3, 10}},
        {json{{"0", {{"punch1", 1}, {"jumpShot", 7}}}}, {1, 6, 7}, {2, 4, 10}},
        {json::array({1, 2}), {2, 6, 8}, {2, 4, 10}},  // read only as an object
    };
    for (const Case& c : cases) {
        BossBench bench;
        bench.arena.editDef = [&](CharacterDef& d) {
            if (!c.bands.is_null()) d.root["boss"]["bands"] = c.bands;
        };
        const Cj100& e = bench.add({0.0f, 0.0f, 0.0f});
        expectBand(e.bands[0], c.first.punch1, c.first.punch2, c.first.jumpShot);
        expectBand(e.bands[1], c.second.punch1, c.second.punch2, c.second.jumpShot);
    }
    // The blows give the punches' power and reach; the enemy's values are the boss's own.
    BossBench bench;
    const Cj100& e = bench.add({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(e.punchPower[0], 10);
    EXPECT_EQ(e.punchPower[1], 14);
    EXPECT_FLOAT_EQ(e.punchRadius[1], 0.2f);
    EXPECT_EQ(e.voices.hurt, 99);
    EXPECT_EQ(e.voices.death, 2);
    EXPECT_FLOAT_EQ(e.bossKit.killSlowMo, 0.25f);
    EXPECT_EQ(e.unhitWindow, 0.0f);
}

// Hits every 0.3 s: the first once the combo time has reached 1.0 s is countered; a pause of
// 1.5 s starts a new combo.
TEST(Cj100, LongCombosAreCounteredAndAPauseStartsANewOne) {
    struct Case {
        float lastGap;
        int lastAnswer;
    };
    // The loop lands blows at 0, 0.3, 0.6 and 0.9 s, then runs 0.3 s more, so the fifth blow can
    // come at 1.2 s. That is past 1.0 s and is answered with 2. For the 1.6 s gap, (1.6 - 0.3) /
    // 0.0125 = 104 further steps are run first, which exceeds the 1.5 s pause, and the same blow
    // gets a plain 1.
    for (const Case c : {Case{0.3f, 2}, Case{1.6f, 1}}) {
        BossBench bench;
        Cj100& e = bench.add({0.0f, 0.0f, 0.0f});
        bench.arena.step(160);
        test::LogCapture log;
        // Each blow takes a new id, so no answer here depends on how a repeated id is treated.
        int id = 10;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(e.hit(blowAtPelvis(e, 1, id++)), 1) << i;
            bench.arena.step(24);  // 0.3 s
        }
        bench.arena.step(int(std::lround((c.lastGap - 0.3f) / 0.0125f)));
        EXPECT_EQ(e.hit(blowAtPelvis(e, 1, id++)), c.lastAnswer) << c.lastGap;
        EXPECT_EQ(log.contains("cj100 counters"), c.lastAnswer == 2);
        if (c.lastAnswer != 2) continue;
        // The counter move cannot be hit until the boss walks or waits again.
        EXPECT_TRUE(e.status == Jump || e.status == Fighting);
        // The probes are 0.1 s apart and stop early if the move ends, since a blow may land again
        // from then on.
        for (int i = 0; i < 3; ++i) {
            bench.arena.step(8);
            if (e.status != Jump && e.status != Fighting) break;
            EXPECT_EQ(e.hit(blowAtPelvis(e, 1, id++)), 0);
        }
        ASSERT_TRUE(bench.stepUntil([&] { return e.status == Waiting || e.status == Walking; }, 400));
        bench.arena.step(20);
        // Either 1 or 2 is accepted: the point is that he can be hit again, not whether this blow
        // is countered.
        EXPECT_NE(e.hit(blowAtPelvis(e, 1, id++)), 0);
    }
}

TEST(Cj100, AKnockDownAtLowLifeRisesIntoAJumpShot) {
    struct Case {
        int lifeBefore;
        bool jumps;
    };
    // The blow takes 10 of a maximum life of 40. From 20 he is left with 10 and must rise into the
    // jump-shot; from 34 he is left with 24 and must simply wait. The cases bracket the limit
    // without pinning its exact value.
    for (const Case c : {Case{20, true}, Case{34, false}}) {
        BossBench bench;
        Cj100& e = bench.add({0.0f, 0.0f, 0.0f});
        e.maxLife = 40;
        e.life = c.lifeBefore;
        bench.arena.step(160);
        test::LogCapture log;
        ASSERT_EQ(e.hit(blowAtPelvis(e, 10, 50)), 1);
        ASSERT_EQ(e.hitKind, 4);
        // The two waits are kept apart so that Rising is seen between the knock-down and the move
        // that follows. A direct jump from IsHit would fail here.
        ASSERT_TRUE(bench.stepUntil([&] { return e.status != IsHit; }, 400));
        ASSERT_EQ(e.status, Rising);
        ASSERT_TRUE(bench.stepUntil([&] { return e.status != Rising; }, 400));
        const std::string line = "cj100 rises into a jump-shot (life " + std::to_string(c.lifeBefore - 10) + ")";
        EXPECT_EQ(log.contains(line), c.jumps) << c.lifeBefore;
        EXPECT_EQ(e.status, c.jumps ? Jump : Waiting);
    }
}

TEST(Cj100, EveryHoldOrThrowIsRefused) {
    BossBench bench;
    Cj100& e = bench.add({0.0f, 0.0f, 0.0f});
    for (const int power : {0, 5, 30, -1}) {
        TakeRequest r;
        r.power = power;
        // The reach is far larger than the boss, so a refusal cannot be put down to a grab that
        // fell short.
        r.reach = 100.0f;
        EXPECT_EQ(e.take(r), 0) << power;
    }
}

// A hero at a squared distance between punch2's band and the jump-shot's gets the jump-shot; a
// hero further out the volley.
TEST(Cj100, TheJumpShotFiresFromTheRightHandAndTheVolleyFromBoth) {
    struct Case {
        float distance;
        int status;
        const char* line;
        size_t shots;
    };
    // The limits are squared distances. 2.65 squared is 7.02, above punch2 (6 or 4) and below the
    // jump-shot's limit (8 or 10); 3.3 squared is 10.89, beyond both. The expected move is
    // therefore the same whichever of the two default bands is in use.
    for (const Case c : {Case{2.65f, Jump, "cj100 jump-shot", 1}, Case{3.3f, WeaponBlow, "cj100 missile volley", 2}}) {
        BossBench bench;
        bench.hero(0, {0.0f, 0.0f, -c.distance});
        Cj100& e = bench.add({0.0f, 0.0f, 0.0f});
        test::LogCapture log;
        ASSERT_TRUE(bench.stepUntil([&] { return e.status == c.status; }, 200)) << c.line;
        ASSERT_TRUE(bench.stepUntil([&] { return !bench.shots.shots.empty(); }, 200)) << c.line;
        EXPECT_TRUE(log.contains(c.line));
        ASSERT_EQ(bench.shots.shots.size(), c.shots);
        // The right hand comes first, so the single jump-shot is checked against it alone, and the
        // volley's shots must arrive in the order right, left.
        const int hands[2] = {e.rHandBone, e.lHandBone};
        for (size_t i = 0; i < c.shots; ++i) {
            const ShotLog::Shot& s = bench.shots.shots[i];
            EXPECT_EQ(s.type, 0);
            EXPECT_EQ(s.shooter, -1);
            EXPECT_LT((s.from - e.bonePosition(hands[i])).length(), 0.05f) << i;
            // The missile flies along the hand bone's first matrix axis. The comparison is made in
            // the step where the shots appear, while the pose is still close to the one they left
            // from; stepping further first would move the hands away.
            const Mat4 m = e.boneMatrix(hands[i]);
            const Vec3 axis{m.m[0], m.m[1], m.m[2]};
            EXPECT_LT((s.dir - axis).length(), 0.05f) << i;
        }
        EXPECT_FLOAT_EQ(e.shotCooldown, e.noShotTime);
        // One move, one shot: the move plays out to Waiting without another.
        ASSERT_TRUE(bench.stepUntil([&] { return e.status == Waiting; }, 400));
        EXPECT_EQ(bench.shots.shots.size(), c.shots);
    }
}

TEST(Cj100, WithoutStageServicesTheVolleyStillPlays) {
    BossBench bench;
    // The services are taken away before the boss exists, so his whole life runs without them. The
    // move must still start, log and return to Waiting, with no missile recorded.
    bench.world().services = nullptr;
    bench.hero(0, {0.0f, 0.0f, -3.3f});
    Cj100& e = bench.add({0.0f, 0.0f, 0.0f});
    test::LogCapture log;
    ASSERT_TRUE(bench.stepUntil([&] { return e.status == WeaponBlow; }, 200));
    ASSERT_TRUE(bench.stepUntil([&] { return e.status == Waiting; }, 400));
    EXPECT_TRUE(log.contains("cj100 missile volley"));
    EXPECT_TRUE(bench.shots.shots.empty());
}

TEST(Cj100, EntrancesByBehaviour) {
    struct Case {
        int behaviour;
        const char* clip;
        int voiceAtOnce;   // -1 none
        int voiceAfterStep;
    };
    // Behaviour 0 plays "entering2" and is silent until the first step, when voice 1 sounds.
    // Behaviour 1 plays "entering" and has voice 0 already when he is spawned, so the voice is
    // read both before and after one step.
    for (const Case c : {Case{0, "entering2", -1, 1}, Case{1, "entering", 0, 0}}) {
        BossBench bench;
        test::LogCapture log;
        Cj100& e = bench.add({0.0f, 0.0f, 0.0f}, 0.0f, c.behaviour);
        ASSERT_FALSE(e.assets->voiceIds.empty());
        EXPECT_EQ(e.status, Entering);
        EXPECT_EQ(e.entranceClip[e.entranceKind], e.clipOrdinal(c.clip));
        EXPECT_EQ(e.lastVoice, c.voiceAtOnce);
        bench.arena.step(1);
        EXPECT_EQ(e.lastVoice, c.voiceAfterStep);
        ASSERT_TRUE(bench.stepUntil([&] { return e.status != Entering; }, 400));
        EXPECT_EQ(e.status, Waiting);
        EXPECT_TRUE(log.contains("cj100 entered"));
        EXPECT_EQ(e.behaviour, c.behaviour);
    }
    // Behaviour 5 has no entrance: he waits from the start and his behaviour is turned into 0,
    // whereas 0 and 1 above keep their value.
    BossBench bench;
    Cj100& waiting = bench.add({0.0f, 0.0f, 0.0f}, 0.0f, 5);
    EXPECT_EQ(waiting.status, Waiting);
    EXPECT_EQ(waiting.behaviour, 0);
}

TEST(Cj100, DeathFiresOneMissileStraightDown) {
    // The variable is set before the bench is built, so it is in place for whatever reads it
    // during setup or play.
    test::ScopedEnv shot("VEXA_SHOT_ON", "cj100 dies");
    BossBench bench;
    Cj100& e = bench.add({0.0f, 0.0f, 0.0f});
    bench.arena.step(160);
    // His life is lowered only after he has settled, and the blow of 3 is more than the 1 left.
    // The missile is expected by the step in which he turns to Dying, not at the blow itself.
    e.life = 1;
    test::LogCapture log;
    EXPECT_GT(e.hit(blowAtPelvis(e, 3, 60)), 0);
    ASSERT_TRUE(bench.stepUntil([&] { return e.status == Dying; }, 400));
    EXPECT_TRUE(log.contains("cj100 self-destructs"));
    ASSERT_EQ(bench.shots.shots.size(), 1u);
    const ShotLog::Shot& s = bench.shots.shots[0];
    EXPECT_EQ(s.type, 0);
    EXPECT_EQ(s.dir.x, 0.0f);
    EXPECT_EQ(s.dir.y, -1.0f);
    EXPECT_EQ(s.dir.z, 0.0f);
    EXPECT_LT((s.from - e.pelvisPosition).length(), 0.05f);
    EXPECT_GE(bench.world().shotTime, 0.0f);  // the debug event "cj100 dies"
}

TEST(Cj100, ATakenBlowLogsItsLine) {
    BossBench bench;
    Cj100& e = bench.add({0.0f, 0.0f, 0.0f});
    e.life = 40;
    bench.arena.step(160);
    test::LogCapture log;
    EXPECT_EQ(e.hit(blowAtPelvis(e, 3, 7)), 1);
    EXPECT_TRUE(log.contains("enemy cj100 hit: power 3 blow 7 life 37 -> 1 (IsHit)")) << log.text();
    // This blow has a new id and differs in its source, moved 3 m along z, so distance is what
    // makes the answer 0.
    Blow away = blowAtPelvis(e, 3, 8);
    away.sources[0] = away.sources[0] + Vec3{0.0f, 0.0f, 3.0f};
    EXPECT_EQ(e.hit(away), 0);  // out of reach
}

TEST(Cj100, TheTrailsLimbPositionsAreTheBonesPlusTheOrigin) {
    BossBench bench;
    Cj100& e = bench.add({0.0f, 0.0f, 0.0f});
    test::expectLimbPositions(e, e.limbPosition, e.rHandBone);
}

}  // namespace
}  // namespace vexa::gameplay
