// The super blow in the pack's arena on the stage's own services: what it costs, whom it hits,
// how its clip waits in the air or races on the ground, and how the hero moves during it.
#include "combo_arena.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

// The super blow button down for one step.
void pressSuperBlow(ComboArena& a) {
    a.input.superBlow = true;
    a.step();
    a.input.superBlow = false;
}

// Steps until the super blow is over (at most 300 steps); the running times of its clip, one a
// step, and whether the fall was started while it ran.
struct SuperBlowRun {
    std::vector<float> times;
    bool fell = false;
    float fallSpeed = 0.0f;  // the start speed of that fall
};
SuperBlowRun runOut(ComboArena& a) {
    SuperBlowRun run;
    const ClipInfo& c = a.hero->clipInfo(a.hero->clipIds[ClipSuperBlow]);
    run.times.push_back(c.runTime);
    for (int i = 0; i < 300; ++i) {
        a.step();
        if (a.hero->status != HeroSuperBlow) {
            break;  // the last step ended the clip without moving it
        }
        if (a.hero->fallStarted && !run.fell) {
            run.fell = true;
            run.fallSpeed = a.hero->fallSpeed0;
        }
        run.times.push_back(c.runTime);
    }
    return run;
}

TEST(HeroSuperBlow, StartsOnlyAboveItsCostAndWithNoRowRunning) {
    struct Case {
        int life;
        int cost;  // 0: the description's default (6)
        bool rowRuns;
        bool starts;
    };
    const Case cases[] = {{7, 0, false, true}, {6, 0, false, false}, {7, 0, true, false}, {10, 9, false, true}};
    for (const Case& c : cases) {
        ComboArena a(
            {},
            [&](CharacterDef& d) {
                if (c.cost > 0) {
                    d.superBlowLifeCost = c.cost;
                }
            },
            ComboArena::heroArenaOptions());
        a.settle();
        a.hero->life = c.life;
        if (c.rowRuns) {
            a.input.punch = true;
            a.step();
            a.input.punch = false;
            ASSERT_GE(a.hero->combo, 0);
        }
        test::LogCapture log;
        pressSuperBlow(a);
        const int cost = c.cost > 0 ? c.cost : 6;
        EXPECT_EQ(a.hero->status == HeroSuperBlow, c.starts) << c.life << " " << cost;
        EXPECT_EQ(a.hero->life, c.starts ? c.life - cost : c.life);
        EXPECT_FLOAT_EQ(a.hero->lastDamage, c.starts ? float(cost) : 0.0f);
        EXPECT_EQ(log.count("hero superblow"), c.starts ? 1u : 0u);
        if (c.starts) {
            EXPECT_TRUE(log.contains("hero max trails (super blow): BIP01 L Foot,BIP01 R Foot")) << log.text();
            EXPECT_EQ(a.hero->superBlowMoveKind, 0);
        }
    }
}

// Two enemies, one ahead and one off to the left: each is struck once, with the blow turned
// from the hero toward it.
TEST(HeroSuperBlow, HitsEachEnemyAimedWithItsOwnId) {
    ComboArena a({}, {}, ComboArena::heroArenaOptions());
    TableTarget& ahead = a.target(0.5f);
    TableTarget& side = a.target(0.5f);
    side.pelvisPosition.x -= 0.7f;
    side.position.x -= 0.7f;
    a.settle();
    a.hero->life = 100;
    pressSuperBlow(a);
    ASSERT_EQ(a.hero->status, HeroSuperBlow);
    for (int i = 0; i < 300 && a.hero->status == HeroSuperBlow; ++i) {
        a.step();
    }
    const Vec3 h = a.hero->pelvisPosition;
    for (TableTarget* t : {&ahead, &side}) {
        ASSERT_FALSE(t->offers.empty());
        EXPECT_EQ(t->takenIds(), std::vector<int>{7});
        const float aim = std::atan2(t->pelvisPosition.x - h.x, t->pelvisPosition.z - h.z) + 3.1416f;
        for (const Offer& o : t->offers) {
            EXPECT_EQ(o.blow.power, 8);
            EXPECT_EQ(o.blow.blowId, 7);
            EXPECT_NEAR(o.blow.facing, aim, 0.05f);
        }
    }
    EXPECT_GT(std::fabs(ahead.offers.front().blow.facing - side.offers.front().blow.facing), 0.3f);
    EXPECT_EQ(a.hero->status, HeroWaiting);
}

// Max's leap holds its clip at the endHit while he is in the air and falls at the constant's
// speed; lisa's hold "none" never waits and never starts the fall. With doubleAdvance the clip
// runs twice as fast while the feet are on the ground.
TEST(HeroSuperBlow, TheClipWaitsInTheAirOnlyUnderAHoldTime) {
    struct Case {
        const char* hero;
        json superBlow;  // null: the pack's own
        bool waits;
        bool doubleSteps;
    };
    const Case cases[] = {
        {"max", nullptr, true, true},
        {"lisa", nullptr, false, true},
        {"lisa",
         {{"hold", "none"}, {"from", "hitTime"}, {"bones", {"rFoot", "rCalf"}}, {"doubleAdvance", false}},
         false,
         false},
    };
    for (const Case& c : cases) {
        json features = json::object();
        if (!c.superBlow.is_null()) {
            features["superBlow"] = c.superBlow;
        }
        ComboArena a(features, {}, ComboArena::heroArenaOptions(), c.hero);
        a.settle();
        a.hero->life = 100;
        pressSuperBlow(a);
        ASSERT_EQ(a.hero->status, HeroSuperBlow) << c.hero;
        const ClipInfo& clip = a.hero->clipInfo(a.hero->clipIds[ClipSuperBlow]);
        const SuperBlowRun run = runOut(a);
        int waited = 0;
        int doubled = 0;
        for (size_t i = 1; i < run.times.size(); ++i) {
            const float d = run.times[i] - run.times[i - 1];
            waited += std::fabs(d) < 1e-6f;
            doubled += std::fabs(d - 2.0f * kDt) < 1e-5f;
            EXPECT_TRUE(std::fabs(d) < 1e-6f || std::fabs(d - kDt) < 1e-5f || std::fabs(d - 2.0f * kDt) < 1e-5f)
                << c.hero << " step " << i << ": " << d;
        }
        EXPECT_EQ(waited > 0, c.waits) << c.hero;
        EXPECT_EQ(run.fell, c.waits) << c.hero;
        EXPECT_EQ(doubled > 0, c.doubleSteps) << c.hero;
        EXPECT_EQ(a.hero->status, HeroWaiting) << c.hero;
        EXPECT_FALSE(a.hero->fallStarted);
        if (c.waits) {
            EXPECT_FLOAT_EQ(run.fallSpeed, -2.31f);
            for (size_t i = 1; i < run.times.size(); ++i) {
                if (std::fabs(run.times[i] - run.times[i - 1]) < 1e-6f) {
                    EXPECT_GT(run.times[i], clip.endHit);  // it waits only past its hold time
                }
            }
        }
    }
}

// From a run the hero leaps at run speed; from a hold he leaps on the spot and the enemy stays
// held until it breaks free.
TEST(HeroSuperBlow, MovesAtTheSpeedOfWhatItStartedFrom) {
    {
        ComboArena a({}, {}, ComboArena::heroArenaOptions());
        a.settle();
        a.hero->life = 100;
        a.input.up = true;
        a.input.run = true;
        a.step(12);
        ASSERT_EQ(a.hero->status, HeroRunning);
        a.input.superBlow = true;
        a.step();
        a.input.superBlow = false;
        ASSERT_EQ(a.hero->status, HeroSuperBlow);
        EXPECT_EQ(a.hero->superBlowMoveKind, 2);
        const ClipInfo& clip = a.hero->clipInfo(a.hero->clipIds[ClipSuperBlow]);
        const float run = a.hero->def().speeds.run;
        int measured = 0;
        while (a.hero->status == HeroSuperBlow && clip.runTime < clip.end - 0.35f && measured < 200) {
            const Vec3 before = a.hero->position;
            a.step();
            const float moved = std::hypot(a.hero->position.x - before.x, a.hero->position.z - before.z);
            EXPECT_NEAR(moved, run * kDt, 0.002f) << clip.runTime;
            ++measured;
        }
        EXPECT_GT(measured, 10);
    }

    ComboArena held({}, {}, ComboArena::heroArenaOptions());
    Enemy& thug = held.thug(0.36f);
    thug.inactive = 1;
    held.settle();
    Hero& h = *held.hero;
    h.life = 100;
    h.status = HeroWalking;  // the grab step as the hero's own step runs it, posed about the origin
    h.measureEnemies();
    h.modelOffset = Vec3{0, 0, 0};
    h.stepGrab();
    h.modelOffset = h.position + h.rootOffset;
    ASSERT_EQ(h.status, HeroHolding);
    held.input.superBlow = true;
    held.step();
    held.input.superBlow = false;
    ASSERT_EQ(h.status, HeroSuperBlow);
    EXPECT_EQ(h.superBlowMoveKind, 0);
    const Vec3 start = h.position;
    held.step(5);
    EXPECT_EQ(thug.status, Held);  // no longer kept, but not let go either
    held.step(15);
    EXPECT_NEAR(h.position.x, start.x, 0.01f);
    EXPECT_NEAR(h.position.z, start.z, 0.01f);
}

}  // namespace
}  // namespace vexa::gameplay
