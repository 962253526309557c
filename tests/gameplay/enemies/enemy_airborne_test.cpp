// The airborne clip of a heavy move: it holds at its freeze mark in the air, starts the fall at
// its fall mark, puts its dust down once at the landing, and ends past the clip's end.
#include "enemy_arena.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

namespace vexa::gameplay {
namespace {

struct Airborne {
    EnemyArena arena;
    Enemy* e = nullptr;
    int clip = -1;
    AirborneProfile profile;

    Airborne() {
        e = &arena.add({-2.0f, 0.0f, 0.0f});
        arena.step(1);
        clip = e->clipOrdinal("jump");
        profile.present = true;
        profile.vy0 = 1.5f;
        profile.groundEps = 0.25f;
        profile.freezeKey = "hitTime";
        profile.fallKey = "hitTime";
        profile.dustKey = "endHit";
        profile.landingDust = {"rCalf", "lFoot"};
        arena.world().worldDt = 0.0125f;
    }
    // The body's lowest point that far above the floor.
    void lift(float height) {
        e->footToPelvis = 0.0f;
        e->pelvisPosition.y = e->groundY + height;
    }
    float time() { return e->clipInfo(clip).runTime; }
};

TEST(EnemyAirborne, TheClipHoldsAtItsFreezeMarkInTheAirAndRunsNearTheFloor) {
    struct Case {
        float height;        // of the body's lowest point above the floor
        float start;         // the clip time after the freeze mark
        bool doubleAdvance;
        float advanced;      // by the step, in steps of dt
    };
    // Clip times from the freeze mark (the jump's hitTime).
    for (const Case c : {Case{1.0f, -0.1f, false, 1}, Case{1.0f, 0.0f, false, 0}, Case{0.25f, 0.1f, false, 0},
                         Case{0.2f, 0.1f, false, 1}, Case{1.0f, 0.1f, true, 1}, Case{0.2f, 0.1f, true, 2}}) {
        Airborne a;
        ASSERT_GE(a.clip, 0);
        a.profile.doubleAdvance = c.doubleAdvance;
        a.lift(c.height);
        const float start = a.e->clipInfo(a.clip).hitTime + c.start;
        a.e->clipInfo(a.clip).runTime = start;
        EXPECT_FALSE(a.e->stepAirborne(a.clip, a.profile));
        EXPECT_NEAR(a.time(), start + c.advanced * 0.0125f, 1e-6f) << c.height << " " << c.start;
    }
}

TEST(EnemyAirborne, TheFallStartsOnceAtItsMarkAndTheLandingPutsDustDownOnce) {
    Airborne a;
    a.lift(1.0f);
    a.e->position.y = 0.9f;
    const ClipInfo marks = a.e->clipInfo(a.clip);
    a.e->clipInfo(a.clip).runTime = marks.hitTime;
    a.e->stepAirborne(a.clip, a.profile);
    EXPECT_TRUE(a.e->movingHit);
    EXPECT_FLOAT_EQ(a.e->fallVy, 1.5f);
    EXPECT_EQ(a.e->fallTime, 0.0f);
    EXPECT_FLOAT_EQ(a.e->fallY0, 0.9f);
    a.e->fallTime = 0.2f;
    a.e->stepAirborne(a.clip, a.profile);
    EXPECT_FLOAT_EQ(a.e->fallTime, 0.2f);  // not started again

    // Down before the dust mark: no dust yet; past it: two puffs, once.
    a.lift(0.0f);
    a.e->stepAirborne(a.clip, a.profile);
    EXPECT_FALSE(a.e->movingHit);
    EXPECT_FALSE(a.e->flipLanded);
    a.e->clipInfo(a.clip).runTime = marks.endHit + 0.01f;
    a.e->stepAirborne(a.clip, a.profile);
    EXPECT_TRUE(a.e->flipLanded);
    EXPECT_EQ(a.e->dustCount, 2);
    EXPECT_EQ(a.e->dustTime, 0.0f);
    a.e->dustTime = 0.1f;
    a.e->stepAirborne(a.clip, a.profile);
    EXPECT_EQ(a.e->dustTime, 0.1f);

    a.e->clipInfo(a.clip).runTime = marks.end + 0.01f;
    EXPECT_TRUE(a.e->stepAirborne(a.clip, a.profile));
}

}  // namespace
}  // namespace vexa::gameplay

namespace vexa::gameplay {
namespace {

// The pack's brute knocked down from the front rises with its flip: it leaves the floor at the
// rise's freeze mark, flies on its launch speed and lands, each logged once, then waits.
TEST(EnemyAirborne, TheBrutesFlipRiseLeavesTheFloorAndLands) {
    EnemyArena arena(0);
    Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, 0.0f, nlohmann::json::object(), {}, 1, "brute");
    ASSERT_TRUE(e.riseAir[0].present);
    e.inactive = 1;
    arena.step(2);
    e.inactive = 0;
    Blow b;
    b.power = 8;
    b.blowId = 9;
    b.facing = 3.1416f;
    b.radius = 0.05f;
    b.count = 1;
    b.sources[0] = e.bonePosition(e.headBone);
    ASSERT_EQ(e.hit(b), 1);
    ASSERT_EQ(e.hitKind, 4);
    test::LogCapture log;
    for (int i = 0; i < 800 && e.status != Rising; ++i) arena.step(1);
    ASSERT_EQ(e.status, Rising);
    float top = -1e9f;
    float startY = e.position.y;
    for (int i = 0; i < 800 && e.status == Rising; ++i) {
        arena.step(1);
        top = std::max(top, e.position.y);
    }
    EXPECT_EQ(e.status, Waiting);
    EXPECT_EQ(log.count("enemy brute flip-rise airborne: t "), 1u);
    EXPECT_EQ(log.count("enemy brute flip-rise lands: t "), 1u);
    EXPECT_GT(top, startY + 0.02f);
    EXPECT_FALSE(e.flipLanded);
}

}  // namespace
}  // namespace vexa::gameplay
