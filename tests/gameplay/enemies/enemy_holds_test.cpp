// Enemies held and thrown by requests built in the test: the grab's height and sides, the hold
// reach, the keep-holding request, hold blows, the escape, the counter-throw, the throws with
// their clips, turns and rises, the thrown body's blow, and the lines they log.
#include "enemy_arena.h"

#include "core/math/angles.h"
#include "gameplay/heroes/hero.h"
#include "state/game_context.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace vexa::gameplay {
namespace {

// The arena's max as the taker; the enemy at (-2, 0, 0) facing 0 (along -z), at rest.
struct HoldBench {
    EnemyArena arena;
    Enemy* e = nullptr;

    explicit HoldBench(const std::string& name = "thug", const std::function<void(CharacterDef&)>& edit = {}) {
        // Set before the enemy is added below, so that the edit can reach the definition it is
        // built from.
        arena.editDef = edit;
        // The pack's max stands in for the arena's undescribed hero.
        Stage& s = *arena.stage;
        // The plain pointers go before their owners, so the world's list at no time points at a
        // destroyed hero.
        s.world.heroes.clear();
        s.ownedHeroes.clear();
        s.ownedHeroes.push_back(std::make_unique<Hero>(&s.world, s.characterCache.load("max"), nullptr, 0, Vec3{0, 0, 0}, 0.0f));
        s.world.heroes.push_back(s.ownedHeroes.back().get());
        e = &arena.add({-2.0f, 0.0f, 0.0f}, 0.0f, nlohmann::json::object(), {}, 1, name);
        e->inactive = 1;  // no decision moves it
        arena.step(2);
        e->inactive = 0;
        hero().sinceHit = 10.0f;
    }
    Hero& hero() { return arena.hero(); }

    // A request from a taker at dz along z from the enemy's pelvis and dy above its position.
    TakeRequest from(float dz, float angle, float dy = 0.0f, Character* taker = nullptr) {
        TakeRequest r;
        r.reach = 0.5f;
        // reach is compared with this squared distance as it stands, not squared itself: 0.6 m
        // gives 0.36, which is under 0.5. A grab therefore reaches to about 0.71 m.
        r.distSq = dz * dz;
        r.angle = angle;
        r.takerPosition = {e->pelvisPosition.x, e->position.y + dy, e->pelvisPosition.z + dz};
        r.takerPelvis = r.takerPosition;
        r.taker = taker ? taker : &hero();
        return r;
    }
    // The enemy looks along -z, so a taker at -0.6 stands before it, and the angle of pi turns the
    // taker toward it. behind() mirrors this with the same facing as the enemy.
    TakeRequest front(float dy = 0.0f) { return from(-0.6f, kPi, dy); }
    TakeRequest behind() { return from(0.6f, 0.0f); }
    int grabFront() { return e->take(front()); }
    // A request of the hold once held: a blow, a throw, a let-go.
    int send(int power, int type, int id = 0) {
        // The request is built anew from the enemy's present place, so it follows an enemy that
        // the hold has moved. Only the power, type and id differ from a grab.
        TakeRequest r = front();
        r.power = power;
        r.takingType = type;
        r.blowId = id;
        return e->take(r);
    }
    // Steps while the enemy keeps the status, at most n steps; the steps taken.
    int stepWhile(int status, int n = 600) {
        // A result of n can mean that the status never changed, so callers check the status
        // afterwards.
        int steps = 0;
        while (e->status == status && steps < n) {
            arena.step();
            ++steps;
        }
        return steps;
    }
};

TEST(EnemyHolds, TheGrabAsksTheHeightAndTheSides) {
    struct Case {
        const char* what;
        float dz, angle, dy;
        int answer;
    };
    // The height limit of 0.5 m is itself refused, above and below, while 0.49 passes. The grab
    // also needs the right facing: opposite to the enemy's from the front, answer 1, or the same
    // as the enemy's from behind, answer 2. Anything else answers 0 and leaves the enemy Waiting
    // without a holder.
    const Case cases[] = {{"front, level", -0.6f, kPi, 0.0f, 1},     {"front, 0.49 m above", -0.6f, kPi, 0.49f, 1},
                          {"front, 0.49 m below", -0.6f, kPi, -0.49f, 1}, {"front, 0.5 m above", -0.6f, kPi, 0.5f, 0},
                          {"front, 0.5 m below", -0.6f, kPi, -0.5f, 0},  {"behind, facing its back", 0.6f, 0.0f, 0.0f, 2},
                          {"front, facing away", -0.6f, 0.0f, 0.0f, 0},  {"behind, facing it", 0.6f, kPi, 0.0f, 0}};
    for (const Case& c : cases) {
        HoldBench b;
        EXPECT_EQ(b.e->take(b.from(c.dz, c.angle, c.dy)), c.answer) << c.what;
        EXPECT_EQ(b.e->status, c.answer ? Held : Waiting) << c.what;
        EXPECT_EQ(b.e->holder, c.answer ? &b.hero() : nullptr) << c.what;
    }
    HoldBench b;
    TakeRequest far = b.front();
    far.distSq = 0.5f;  // the reach must be above the distance
    EXPECT_EQ(b.e->take(far), 0);
}

TEST(EnemyHolds, TheHoldReachAddsTheLeanAndTheHoldersReach) {
    {
        HoldBench b;
        test::LogCapture log;
        // This hero is in neither the stage's nor the world's list; the enemy learns of it only
        // through the request's taker.
        auto alfred = std::make_unique<Hero>(&b.arena.world(), b.arena.stage->characterCache.load("alfred"), nullptr, 1,
                                             Vec3{0, 0, 0}, 0.0f);
        EXPECT_EQ(b.e->take(b.from(-0.6f, kPi, 0.0f, alfred.get())), 1);
        EXPECT_TRUE(log.contains("enemy thug held (front) at 0.700 m"));
    }
    {
        HoldBench byMax;
        EXPECT_EQ(byMax.e->take(byMax.behind()), 2);
        EXPECT_FLOAT_EQ(byMax.e->heldReach(), 0.4f + 0.1f);  // from behind with max's back reach
        EXPECT_EQ(byMax.e->wantedFacing, 0.0f);
    }
    HoldBench brute("brute");
    EXPECT_EQ(brute.grabFront(), 1);
    EXPECT_FLOAT_EQ(brute.e->heldReach(), 0.7f + 0.12f + 0.05f);  // its lean and max's reach
    EXPECT_NEAR(brute.e->facing, 0.0f, 1e-4f);  // turned to face the taker
}

TEST(EnemyHolds, TheKeepHoldingRequestDrawsTheEnemyAndPartsAtHalfAMetre) {
    HoldBench b;
    ASSERT_EQ(b.grabFront(), 1);
    const float before = b.e->position.z;
    // An answer of 0 means still held here, not refused. The taker is 0.6 m toward -z, so a point
    // 0.75 m ahead of it lies 0.15 m beyond the enemy toward +z, and z must grow.
    EXPECT_EQ(b.send(0, 0), 0);
    EXPECT_GT(b.e->position.z, before);  // toward the hold point 0.75 m ahead of the taker
    EXPECT_EQ(b.e->take(b.front(-0.5f)), 0);
    // The request first draws the enemy up toward its taker, then compares the heights.
    EXPECT_EQ(b.e->take(b.front(0.51f)), 0);
    // With the taker below, the enemy is not drawn to its height, so 0.51 m parts them: answer 3,
    // and the holder is cleared. A gap of exactly 0.5 m still held above, though the grab refuses
    // it.
    EXPECT_EQ(b.e->take(b.front(-0.51f)), 3);
    EXPECT_EQ(b.e->status, Waiting);
    EXPECT_EQ(b.e->holder, nullptr);
}

TEST(EnemyHolds, HoldBlowsByPower) {
    HoldBench b;
    ASSERT_EQ(b.grabFront(), 1);
    // Powers 2 and 3 hurt within the hold and answer 4, with kinds 1 and 2 playing the clips at
    // index 0 and 1. Power 4 breaks the hold, answers 3 and knocks down. The life runs 60, 57, 55,
    // 51.
    EXPECT_EQ(b.send(3, 0, 1), 4);
    EXPECT_EQ(b.e->hitKind, 2);
    EXPECT_EQ(b.e->life, 57);
    b.arena.step();
    EXPECT_EQ(b.e->currentClip, b.e->clipIds.hitHeld[1]);  // hitheld2
    // The status stays Held throughout, so this runs all 60 steps, 0.75 s, long enough for the
    // held hit to end and the kind to return to 0.
    b.stepWhile(Held, 60);
    EXPECT_EQ(b.e->hitKind, 0);
    EXPECT_EQ(b.e->status, Held);

    EXPECT_EQ(b.send(2, 0, 2), 4);
    EXPECT_EQ(b.e->hitKind, 1);  // hitheld1 plays
    // Four steps are 0.05 s, so the held hit is still playing when its id comes again.
    b.arena.step(4);
    EXPECT_EQ(b.send(2, 0, 2), 0) << "a repeat of the id is refused while the held hit plays";
    EXPECT_EQ(b.e->life, 55);
    EXPECT_EQ(b.send(4, 0, 3), 3);
    EXPECT_EQ(b.e->status, IsHit);
    EXPECT_EQ(b.e->hitKind, 4);
    EXPECT_EQ(b.e->holder, nullptr);
    EXPECT_EQ(b.e->life, 51);
}

TEST(EnemyHolds, AHoldBlowThatKillsAnswersThePoints) {
    HoldBench b;
    ASSERT_EQ(b.grabFront(), 1);
    b.e->life = 2;
    // Power 2 would normally leave the enemy held with the answer 4; taking the last 2 life ends
    // the hold and answers the points instead.
    EXPECT_EQ(b.send(2, 0, 1), 150);
    EXPECT_EQ(b.e->status, IsHit);
    EXPECT_EQ(b.e->life, 0);
}

TEST(EnemyHolds, KnocksOutOfTheHold) {
    for (int type : {2, 3}) {
        HoldBench b;
        test::LogCapture log;
        ASSERT_EQ(b.grabFront(), 1);
        // These knocks answer 0 although they land, so the status and the life, 60 - 18 = 42, are
        // what prove them.
        EXPECT_EQ(b.send(18, type), 0);
        EXPECT_EQ(b.e->status, IsHit);
        EXPECT_EQ(b.e->hitKind, type == 2 ? 4 : 5);
        EXPECT_EQ(b.e->life, 42);
        EXPECT_TRUE(log.contains("enemy thug knocked from the hold: TakingType " + std::to_string(type) + " power 18 t="));
    }
}

TEST(EnemyHolds, TheGunnerBreaksFreeUnlessTheHolderIsLocked) {
    {
        HoldBench b("gunner");
        ASSERT_EQ(b.grabFront(), 1);
        // 150 steps are 1.875 s, just short of the escape at 2 s. The 20 steps under the lock
        // carry the hold to 2.125 s, so one step after the unlocking is enough.
        b.arena.step(150);
        EXPECT_EQ(b.e->status, Held);
        b.hero().holdLocked = true;  // the hero is in a hold jump or a throw at 2 s
        b.arena.step(20);
        EXPECT_EQ(b.e->status, Held);
        b.hero().holdLocked = false;
        b.arena.step();
        EXPECT_EQ(b.e->status, Waiting) << "it tries again on every later step";
        EXPECT_EQ(b.e->holder, nullptr);
        EXPECT_EQ(b.e->heldTime, 0.0f);
    }

    HoldBench once("gunner");
    ASSERT_EQ(once.grabFront(), 1);
    const int steps = once.stepWhile(Held);
    EXPECT_NEAR(float(steps) * 0.0125f, 2.0f, 0.0126f);
}

TEST(EnemyHolds, TheBruteCounterThrowsFromTheFrontOnly) {
    {
        HoldBench b("brute");
        Hero& h = b.hero();
        // The hold request sets up the enemy's side alone, so the hero's side is written by hand
        // for the counter-throw to find.
        h.status = HeroHolding;  // a scripted hold
        h.heldEnemy = b.e;
        test::LogCapture log;
        ASSERT_EQ(b.grabFront(), 1);
        const int steps = b.stepWhile(Held);
        // 1.6 s is 128 steps, with one step of tolerance.
        EXPECT_NEAR(float(steps) * 0.0125f, 8 * 0.2f, 0.0126f);
        EXPECT_EQ(b.e->status, Taking);
        EXPECT_EQ(b.e->holder, nullptr);
        EXPECT_EQ(h.status, HeroTaked);
        EXPECT_EQ(h.life, 100 - 14);
        EXPECT_EQ(h.facing, b.e->wantedFacing);
        EXPECT_TRUE(log.contains("hero max counter-thrown"));
    }

    HoldBench back("brute");
    ASSERT_EQ(back.e->take(back.behind()), 2);
    // 7.5 s is far beyond the 1.6 s of the front hold, so a late counter-throw would show.
    back.arena.step(600);
    EXPECT_EQ(back.e->status, Held) << "never from behind, and never free by time";
}

TEST(EnemyHolds, ThrowsTurnPlayAndRise) {
    struct Case {
        int type;
        int clip;  // hitheld index
        bool turns;
        int rise;  // 4 riseback, 5 riseforward
    };
    // The log's taked number is the clip number less 3, so type 1 plays hitheld3 as taked 0 and
    // type 8 plays hitheld8 as taked 5. The throws that turn end in kind 4, the others in kind 5.
    const Case cases[] = {{1, 3, true, 4}, {4, 4, false, 5}, {6, 6, true, 4}, {8, 8, false, 5}};
    for (const Case& c : cases) {
        HoldBench b;
        test::LogCapture log;
        ASSERT_EQ(b.grabFront(), 1);
        const float held = b.e->facing;
        EXPECT_EQ(b.send(18, c.type), 0);
        EXPECT_EQ(b.e->status, Taked);
        EXPECT_EQ(b.e->life, 42);
        const std::string clip = "hitheld" + std::to_string(c.clip);
        EXPECT_TRUE(log.contains("enemy thug thrown: TakingType " + std::to_string(c.type) + " -> taked " +
                                 std::to_string(c.clip - 3) + " (fallback) power 18 t="))
            << log.text();
        b.arena.step();
        EXPECT_EQ(b.e->currentClip, b.e->clipOrdinal(clip)) << c.type;
        EXPECT_NEAR(std::fabs(b.e->facing - held), c.turns ? kPi : 0.0f, 0.001f) << c.type;
        b.stepWhile(Taked);
        EXPECT_EQ(b.e->status, Rising) << c.type;
        EXPECT_EQ(b.e->hitKind, c.rise) << c.type;
        // A turning throw is half a turn off while it plays and turns back by the time it lands,
        // so the facing matches the hold's in all four cases.
        EXPECT_NEAR(b.e->facing, held, 0.001f) << "turned about twice, or never: " << c.type;
        EXPECT_TRUE(log.contains("enemy thug landed: taked " + std::to_string(c.clip - 3) + " peak ")) << c.type;
        b.stepWhile(Rising);
        EXPECT_EQ(b.e->status, Waiting) << c.type;
    }
}

TEST(EnemyHolds, ATakingTypeOutsideTheTableIsRefused) {
    for (const int type : {-1, -7, 10}) {
        HoldBench b;
        ASSERT_EQ(b.grabFront(), 1);
        EXPECT_EQ(b.send(18, type), 0) << type;
        EXPECT_EQ(b.e->status, Held) << type;
        EXPECT_EQ(b.e->life, 60) << type;
        // The step shows that the refused type left nothing behind to act later.
        b.arena.step();
        EXPECT_EQ(b.e->status, Held) << type;
    }
}

TEST(EnemyHolds, AThrowThatKillsEndsInDeath) {
    HoldBench b;
    ASSERT_EQ(b.grabFront(), 1);
    b.e->life = 10;
    // 18 is more than the life of 10, so the points are answered at once, but the throw still
    // plays to its end before the enemy is Dying.
    EXPECT_EQ(b.send(18, 1), 150);
    b.stepWhile(Taked);
    EXPECT_EQ(b.e->status, Dying);
    EXPECT_EQ(b.e->dyingClip, b.e->clipIds.hitHeld[2]);
}

TEST(EnemyHolds, TheThrownBodyHitsAHeroInItsPath) {
    HoldBench b;
    Hero& h = b.hero();
    ASSERT_EQ(b.grabFront(), 1);
    // The hero stands where the body starts its flight.
    h.position = b.e->pelvisPosition - Vec3{0.0f, b.e->pelvisPosition.y, 0.3f};
    h.pelvisPosition = b.e->pelvisPosition + Vec3{0.0f, 0.0f, -0.3f};
    // Position, pelvis and model offset are all moved by hand, since no step runs before the throw
    // to bring them into line.
    h.modelOffset = h.position + h.rootOffset;
    b.send(18, 4);
    b.arena.step();
    const ClipInfo& c = b.e->clipInfo(b.e->clipIds.hitHeld[3]);
    // The body strikes during its flight, before the clip reaches its hit time.
    EXPECT_LT(c.runTime, c.hitTime);
    EXPECT_EQ(h.status, HeroIsHit);
    EXPECT_EQ(h.life, 100 - b.e->def().thrown.power);
}

TEST(EnemyHolds, PlaceInHoldSlidesOnlyWithHeldSliding) {
    for (bool sliding : {false, true}) {
        HoldBench b;
        b.arena.stage.services.context.gameplayChanges.heldKeepsSliding = sliding;
        ASSERT_EQ(b.grabFront(), 1);
        const Vec3 before = b.e->position;
        // The taker's place is moved 1 m further along -z, so a sliding enemy must change z.
        // Without sliding z has to stay exactly equal, which is why the floats are compared
        // without a tolerance.
        b.e->placeInHold(b.front().takerPosition + Vec3{0.0f, 0.0f, -1.0f}, kPi);
        EXPECT_EQ(b.e->position.z != before.z, sliding);
    }
}

}  // namespace
}  // namespace vexa::gameplay
