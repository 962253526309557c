// The boss frame on the pack's cj100: the approach (target, think pause, attack slot point) and
// the vertical step (a walk off a box top, the gates of a knock-down and of a jump).
#include "boss_bench.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::gameplay {
namespace {

TEST(BossApproach, WithoutHeroesThereIsNoTargetAndNoAttack) {
    BossBench bench;
    Cj100& e = bench.add({0.0f, 0.0f, 0.0f});
    e.stupidity = 0;
    bench.world().worldDt = 0.0125f;
    EXPECT_EQ(e.approach(), Boss::Approach::NoTarget);
    EXPECT_EQ(e.target, nullptr);
    EXPECT_EQ(e.targetIndex, -1);
    bench.arena.step(160);
    EXPECT_EQ(e.status, Waiting);
}

TEST(BossApproach, TheNearestWithinRootThreeElseTheLaterOfEqualLife) {
    struct Case {
        float first;   // the heroes' distances along -z
        float second;
        int target;
    };
    for (const Case c : {Case{3.0f, 4.0f, 1}, Case{1.7f, 4.0f, 0}, Case{1.75f, 4.0f, 1}, Case{4.0f, 1.6f, 1}}) {
        BossBench bench;
        bench.hero(0, {0.0f, 0.0f, -c.first});
        bench.hero(1, {0.3f, 0.0f, -c.second});
        Cj100& e = bench.add({0.0f, 0.0f, 0.0f});
        e.stupidity = 0;
        e.pelvisPosition = {0.0f, 1.0f, 0.0f};
        e.measureHeroes();
        bench.world().worldDt = 0.0125f;
        EXPECT_EQ(e.approach(), Boss::Approach::Target);
        EXPECT_EQ(e.targetIndex, c.target) << c.first << " " << c.second;
        EXPECT_EQ(e.target, bench.world().heroes[size_t(c.target)]);
    }
}

TEST(BossApproach, StupidityFiveThinksEveryFourTenths) {
    BossBench bench;
    Cj100& e = bench.add({0.0f, 0.0f, 0.0f});
    e.stupidity = 5;
    e.thinkTimer = 0.0f;
    bench.world().worldDt = 0.05f;
    int calls = 0;
    while (e.approach() == Boss::Approach::Paused && calls < 20) ++calls;
    // The eighth call (0.4 s) thinks, or the ninth when 8 x 0.05 falls just short in floats.
    EXPECT_GE(calls + 1, 8);
    EXPECT_LE(calls + 1, 9);
    EXPECT_EQ(e.thinkTimer, 0.0f);
}

TEST(BossApproach, SlotZerosPointLiesTwoMetresOutAtItsAngle) {
    BossBench bench;
    // From the boss the hero lies so that the heading to it falls in slot 0's sector.
    StandingHero& h = bench.hero(0, {1.8f, 0.0f, 2.4f});
    Cj100& e = bench.add({0.0f, 0.0f, 0.0f});
    e.stupidity = 0;
    e.pelvisPosition = {0.0f, 1.0f, 0.0f};
    e.measureHeroes();
    bench.world().worldDt = 0.0125f;
    ASSERT_EQ(e.approach(), Boss::Approach::Target);
    ASSERT_EQ(e.attackSlot, 0);
    EXPECT_NEAR(e.slotPoint.x, h.pelvisPosition.x - 2.0f * std::sin(0.62832f), 1e-5f);
    EXPECT_NEAR(e.slotPoint.z, h.pelvisPosition.z - 2.0f * std::cos(0.62832f), 1e-5f);
    EXPECT_EQ(h.attackerCount, 1);
}

// The lowest height the boss stands at on the arena's floor.
float standingHeight() {
    BossBench bench;
    Cj100& e = bench.add({0.0f, 0.0f, 4.0f});
    bench.arena.step(40);
    return e.position.y;
}

TEST(BossVertical, WalkingOffABoxTopFallsFromRestOntoTheFloor) {
    const float floor = standingHeight();
    BossBench bench;
    addBox(bench.world(), 0.0f, 0.0f, 0.6f, 0.6f, 0.0f, 0.5f);
    bench.hero(0, {0.0f, 0.0f, -8.0f});
    Cj100& e = bench.add({0.0f, 0.5f, 0.0f});
    e.shotCooldown = 1e9f;  // it only walks
    bool fell = false;
    bool landed = false;
    for (int i = 0; i < 600 && !landed; ++i) {
        const uint8_t before = e.airborne;
        const float y = e.position.y;
        bench.arena.step(1);
        if (!before && e.airborne && !fell) {
            // The first frame in the air: at rest, at the height it had.
            EXPECT_EQ(e.fallVy, 0.0f);
            EXPECT_EQ(e.fallY0, y);
            EXPECT_EQ(e.position.y, y);
            fell = true;
        }
        // The body's bottom never ends below the floor under it.
        const float h = e.position.y + e.lowestBodyY() - e.modelOffset.y - e.def().translationY;
        EXPECT_GE(h, e.groundY - 1e-3f) << i;
        landed = fell && !e.airborne;
    }
    EXPECT_TRUE(fell);
    EXPECT_TRUE(landed);
    EXPECT_NEAR(e.position.y, floor, 0.02f);
}

// A knock-down holds its height until the fall clip's hit time; a jump until its end of hit.
TEST(BossVertical, TheFallGatesOfAKnockDownAndAJump) {
    struct Case {
        int status;
        const char* mark;
    };
    for (const Case c : {Case{IsHit, "hitTime"}, Case{Jump, "endHit"}}) {
        BossBench bench;
        Cj100& e = bench.add({0.0f, 0.0f, 0.0f});
        bench.arena.step(10);
        e.position.y += 0.6f;
        e.status = c.status;
        int clip = e.jumpClip;
        if (c.status == IsHit) {
            e.hitKind = 4;
            clip = e.clipIds.hit[4];
        }
        ASSERT_GE(clip, 0);
        e.clipInfo(clip).runTime = 0.0f;
        const float held = e.position.y;
        const float mark = e.clipMarkTime(clip, c.mark);
        while (e.clipInfo(clip).runTime < mark - 0.02f) {
            bench.arena.step(1);
            ASSERT_EQ(e.position.y, held) << c.mark << " t " << e.clipInfo(clip).runTime;
        }
        ASSERT_TRUE(bench.stepUntil([&] { return e.position.y < held - 0.1f; }, 200)) << c.mark;
        EXPECT_GE(e.clipInfo(clip).runTime, mark);
    }
}

}  // namespace
}  // namespace vexa::gameplay
