// The enemy's gun and ranged strategies on the arena stage: the firing window and the single
// shot, the burst clock, the loop held by a ready start, the muzzle, the shot's way and its
// fading light, the gunner's bands and steps and the band strategy's middle range.
#include "enemy_arena.h"

#include "gameplay/heroes/hero.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

const json kSingle = {{"fire", "single"}};

struct Gunner {
    EnemyArena arena;
    Enemy* e = nullptr;

    // The thug with a gun block and a weapon-blow clip of 0.9 s firing from 0.3 to 0.55, holding
    // a machine gun. With a band step it is a "gunner" whose one band runs that step at each of
    // its decisions, so the gun starts inside the enemy's own step.
    explicit Gunner(const json& gun, const json& extra = json::object(), const json& bandStep = nullptr) {
        EXPECT_TRUE(arena.stage->weapons.load(arena.stage.services.context, arena.world()));
        const bool banded = !bandStep.is_null();
        arena.editDef = [banded](CharacterDef& d) {
            d.anims["weaponblow"] = AnimDef{"punch3", 0.0f, 0.9f, 0.3f, 0.55f};
            if (banded) d.ai.strategy = "gunner";
        };
        json features = extra;
        features["gun"] = gun;
        if (banded) features["ai"] = json{{"bands", json::array({json{{"do", json::array({bandStep})}}})}};
        e = &arena.add({-2.0f, 0.0f, 0.0f}, 0.0f, features);
        arena.step(1);
        arena.stage->weapons.add(6, 30, {e->pelvisPosition.x, 0.0f, e->pelvisPosition.z});
        e->grabWeapon({6}, false);
        EXPECT_EQ(e->heldWeapon, 6);
    }
    const ClipInfo& clip() { return e->clipInfo(e->clipIds.weaponBlow); }
    size_t shots() { return arena.stage->weapons.shots.size(); }
    // Steps to the decision that starts the gun (at most 300 steps); the enemy fires from where it
    // stands. True when the gun started.
    bool startsAtADecision() {
        const Vec3 placed = e->position;
        for (int i = 0; i < 300 && e->status != WeaponBlow; ++i) arena.step(1);
        EXPECT_NEAR(e->position.x, placed.x, 0.05f);
        EXPECT_NEAR(e->position.z, placed.z, 0.05f);
        return e->status == WeaponBlow;
    }
};

const json kGunStep = {{"do", "gun"}};
const json kReadyGunStep = {{"do", "gun"}, {"ignoreCooldown", true}};

TEST(EnemyGun, WithoutLoopTheClipPlaysOnceAndTheWindowDecidesTheShots) {
    struct Case {
        const char* window;
        const char* fire;
        float firstShotAfter;  // the clip time of the first shot is above this
        float firstShotBy;     // and at most this
        size_t shots;
    };
    // Single shots fire once per start; a burst every 0.15 s of its window.
    for (const Case c : {Case{"always", "single", -0.001f, 0.0f, 1}, Case{"hitWindow", "single", 0.29f, 0.3125f, 1},
                         Case{"afterHitTime", "single", 0.3f, 0.3125f, 1}, Case{"hitWindow", "burst", 0.42f, 0.46f, 1},
                         Case{"always", "burst", 0.13f, 0.14f, 6}}) {
        Gunner g(json{{"window", c.window}, {"fire", c.fire}, {"cooldown", 10.0}}, json::object(), kGunStep);
        test::LogCapture log;
        ASSERT_TRUE(g.startsAtADecision());
        EXPECT_TRUE(log.contains("enemy thug attack gun"));
        // The step that starts the gun also runs its firing window.
        float first = g.shots() > 0 ? g.clip().runTime : -1.0f;
        int steps = 0;
        for (; steps < 200 && g.e->status == WeaponBlow; ++steps) {
            g.arena.step(1);
            if (first < 0.0f && g.shots() > 0)
                first = g.clip().runTime;
        }
        EXPECT_GT(first, c.firstShotAfter) << c.window << " " << c.fire;
        EXPECT_LE(first, c.firstShotBy) << c.window << " " << c.fire;
        EXPECT_EQ(g.shots(), c.shots) << c.window << " " << c.fire;
        EXPECT_NEAR(steps, 73, 1);  // 0.9 s once, then the step past the end
        EXPECT_EQ(g.e->status, Waiting);
        EXPECT_NEAR(g.e->gunClock, -10.0f, 0.02f);
    }
}

TEST(EnemyGun, TheBurstFiresEveryTwelveStepsAndItsClockRestartsAtZero) {
    Gunner g(json{{"fire", "burst"}, {"interval", 0.14}, {"window", "always"}}, json::object(), kGunStep);
    ASSERT_TRUE(g.startsAtADecision());
    EXPECT_EQ(g.shots(), 0u);
    // Steps counted from the one that started the gun, whose window counts too.
    std::vector<int> firedAt;
    for (int i = 2; i <= 61; ++i) {
        const size_t before = g.shots();
        g.arena.step(1);
        if (g.shots() > before) {
            firedAt.push_back(i);
            EXPECT_EQ(g.e->burstClock, 0.0f);
        }
    }
    EXPECT_EQ(firedAt, (std::vector<int>{12, 24, 36, 48, 60}));
}

TEST(EnemyGun, AReadyStartLoopsTheFiringPartForAtLeastASecond) {
    {
        Gunner g(json{{"fire", "burst"}, {"window", "hitWindow"}, {"loop", {{"after", 0.4}}}}, json::object(),
                 kReadyGunStep);
        g.e->gunClock = -6.0f;  // still cooling down
        // The hero straight ahead: the gun's aim keeps the facing the loop asks for.
        const Vec3 p = g.e->pelvisPosition;
        g.arena.hero().pelvisPosition = {p.x, p.y, p.z - 3.0f};
        ASSERT_TRUE(g.startsAtADecision());
        EXPECT_EQ(g.e->gunClock, 1.0f);
        int steps = 0;
        for (; steps < 400 && g.e->status == WeaponBlow; ++steps) {
            g.arena.step(1);
            if (g.e->status == WeaponBlow && steps < 78) {
                EXPECT_LE(g.clip().runTime, 0.41f) << steps;
            }
        }
        EXPECT_GE(steps, 80);       // a second of firing at least
        EXPECT_LT(steps, 80 + 60);  // then the clip winds down from its endHit
        EXPECT_GE(g.shots(), 4u);
        EXPECT_EQ(g.e->status, Waiting);
    }
    // A sustained gun without a ready start keeps its sustain.
    Gunner s(json{{"sustain", 0.5}, {"loop", {{"after", 0.4}}}}, json::object(), kGunStep);
    ASSERT_TRUE(s.startsAtADecision());
    EXPECT_EQ(s.e->gunClock, 0.5f);
}

TEST(EnemyGun, TheShotLeavesTheMuzzleAlongItsWayAndItsLightFades) {
    struct Case {
        json gun;
        bool muzzle;
        bool handAxis;
    };
    for (const Case& c : {Case{json::object({{"light", true}}), true, true},
                          Case{{{"muzzle", "hand"}, {"dir", {0.0, 0.0, 1.0}}}, false, false}}) {
        Gunner g(c.gun);
        g.arena.step(1);
        g.e->facing = 0.7f;
        g.arena.world().random = 12345;
        g.e->fireGun();
        ASSERT_EQ(g.shots(), 1u);
        const Shot& s = g.arena.stage->weapons.shots[0];
        const Mat4 hand = g.e->nodeWorldMatrix(g.e->rHandBone);
        const Vec3 from = c.muzzle ? hand.transformPoint({0.44f, -0.03f, 0.0f}) + Vec3{0.0f, 0.05f, 0.0f}
                                   : g.e->bonePosition(g.e->rHandBone);
        EXPECT_NEAR((s.start - from).length(), 0.0f, 1e-5f);
        const Vec3 way =
            c.handAxis ? Vec3{hand.m[0], hand.m[1], hand.m[2]} : Vec3{-std::sin(0.7f), 0.0f, -std::cos(0.7f)};
        // The machine gun spreads its bullets a little.
        EXPECT_LT((s.dir.normalized() - way.normalized()).length(), 0.2f);
        EXPECT_EQ(g.e->lightOn, 1);
        // The light's colour: v = (random mod 10) / 5 over white, less in blue.
        const float v = g.e->light.diffuse[0] - 0.5f;
        EXPECT_NEAR(std::fmod(v * 5.0f + 0.001f, 1.0f), 0.0f, 0.01f);
        EXPECT_FLOAT_EQ(g.e->light.diffuse[2], v + 0.3f);
        EXPECT_EQ((g.e->light.position - s.start).length(), 0.0f);
        // Each step multiplies the colour by 1 - t / 0.7; at 0.7 s it goes out.
        float expected = g.e->light.diffuse[0];
        int steps = 0;
        for (; steps < 60 && g.e->lightOn; ++steps) {
            const float t = g.e->lightTime;
            g.e->fadeGunLight();
            expected *= 1.0f - t / 0.7f;
            EXPECT_FLOAT_EQ(g.e->light.diffuse[0], expected);
        }
        EXPECT_NEAR(steps, 56, 1);
        EXPECT_EQ(g.e->lightOn, 0);
        EXPECT_EQ(g.e->lightTime, -1.0f);
    }
    // Without the stage's services nothing is fired.
    Gunner g(json::object({{"light", true}}));
    g.arena.world().services = nullptr;
    g.e->fireGun();
    EXPECT_EQ(g.shots(), 0u);
    EXPECT_EQ(g.e->lightOn, 0);
}

TEST(EnemyGun, AReadyBandIsSkippedDuringTheCooldownAfterABurst) {
    const json bands = {{{"requires", {"ready"}}, {"do", {{{"do", "gun"}}}}}, {{"do", {"hop"}}}};
    Gunner g(json{{"fire", "burst"}, {"cooldown", 10.0}}, {{"ai", {{"bands", bands}}}, {"hop", {{"speed", 4.8}}}});
    Hero& hero = g.arena.hero();
    EXPECT_FALSE(g.e->thinkGunner(4.0f, hero));
    EXPECT_EQ(g.e->status, WeaponBlow);
    g.arena.step(80);
    ASSERT_EQ(g.e->status, Waiting);
    EXPECT_LT(g.e->gunClock, -9.0f);
    EXPECT_FALSE(g.e->thinkGunner(4.0f, hero));
    EXPECT_EQ(g.e->status, Jump);  // the second band's hop
    EXPECT_EQ(g.e->jumpKind, 2);
    g.arena.step(800);  // the cooldown has run out
    EXPECT_GE(g.e->gunClock, 0.0f);
    g.e->toWaiting(1.0f);
    EXPECT_FALSE(g.e->thinkGunner(4.0f, hero));
    EXPECT_EQ(g.e->status, WeaponBlow);
}

TEST(EnemyGun, TheGunnersBandsAndStepsApplyInOrder) {
    struct Case {
        json bands;
        float d;
        bool armed;
        bool walks;  // the think's answer
        int status;
    };
    const json walkFirst = {{"do", {"walk", "gun"}}};
    for (const Case& c : std::vector<Case>{
             // Bounds are open: at maxDistSq the band is skipped, and with no band the status stays.
             {{{{"maxDistSq", 4.0}, {"do", {"gun"}}}}, 4.0f, true, false, Waiting},
             {{{{"maxDistSq", 4.0}, {"do", {"gun"}}}}, 3.9f, true, false, WeaponBlow},
             {{{{"minDistSq", 4.0}, {"do", {"gun"}}}}, 4.0f, true, false, Waiting},
             // An armed band waits for a weapon; an unarmed step is passed over with one.
             {{{{"requires", {"armed"}}, {"do", {"gun"}}}}, 1.0f, false, false, Waiting},
             {{{{"do", {{{"do", "blow"}, {"blow", "jab"}, {"unarmed", true}}, "gun"}}}}, 1.0f, true, false, WeaponBlow},
             {{{{"do", {{{"do", "blow"}, {"blow", "jab"}, {"unarmed", true}}, "gun"}}}}, 1.0f, false, false, Fighting},
             // The gun needs a weapon: unarmed it passes on to the walk.
             {{{{"do", {"gun", "walk"}}}}, 1.0f, false, true, Walking},
             {{walkFirst}, 1.0f, true, true, Walking},
             {{{{"do", {"run"}}}}, 1.0f, true, false, Running},
             // A blow that names no attack still ends the think.
             {{{{"do", {{{"do", "blow"}, {"blow", "nothing"}}, "gun"}}}}, 1.0f, true, false, Waiting},
             {{{{"do", {"dance", "gun"}}}}, 1.0f, true, false, WeaponBlow},
         }) {
        Gunner g(kSingle, {{"ai", {{"bands", c.bands}}}});
        if (!c.armed)
            g.e->heldWeapon = -1;
        g.e->blendWeight = 2.0f;
        g.e->wantedFacing = g.e->facing;
        EXPECT_EQ(g.e->thinkGunner(c.d, g.arena.hero()), c.walks) << c.bands.dump();
        EXPECT_EQ(g.e->status, c.status) << c.bands.dump();
    }
}

TEST(EnemyGun, RandTakesItsZeroAlternativeForAThirdOfTheDraws) {
    {
        const json bands = {{{"do", {{{"do", "rand"}, {"n", 3}, {"zero", "jab"}, {"else", "cross"}}}}}};
        Gunner g(kSingle, {{"ai", {{"bands", bands}}}});
        g.arena.world().random = 2026;
        const int jab = g.e->attackIndexByName("jab");
        const int cross = g.e->attackIndexByName("cross");
        ASSERT_GE(jab, 0);
        int zero = 0;
        const int draws = 3000;
        for (int i = 0; i < draws; ++i) {
            g.e->toWaiting(1.0f);
            g.e->thinkGunner(1.0f, g.arena.hero());
            ASSERT_TRUE(g.e->attackIndex == jab || g.e->attackIndex == cross);
            zero += g.e->attackIndex == jab;
        }
        EXPECT_NEAR(double(zero) / draws, 1.0 / 3.0, 0.03);
    }

    // "gun" as the alternative, unarmed, strikes with the other one instead.
    const json gunOr = {{{"do", {{{"do", "rand"}, {"n", 0}, {"zero", "gun"}, {"else", "cross"}}}}}};
    {
        Gunner u(kSingle, {{"ai", {{"bands", gunOr}}}});
        u.e->heldWeapon = -1;
        u.e->thinkGunner(1.0f, u.arena.hero());
        EXPECT_EQ(u.e->attackIndex, u.e->attackIndexByName("cross"));
    }
    Gunner a(kSingle, {{"ai", {{"bands", gunOr}}}});
    a.e->thinkGunner(1.0f, a.arena.hero());
    EXPECT_EQ(a.e->status, WeaponBlow);
    EXPECT_GE(a.e->gunClock, 1.0f);
}

TEST(EnemyGun, ABandEnemyInTheMiddleRangeNeverAttacks) {
    struct Case {
        float d;  // in units of fightDistSq
        bool attacks;
    };
    // Beyond the middle range the thug's attacks reach no farther than its fight distance.
    for (const Case c : {Case{0.5f, true}, Case{1.5f, false}, Case{2.5f, false}}) {
        EnemyArena arena;
        Enemy& e = arena.add({-2.0f, 0.0f, 0.0f});
        arena.step(1);
        e.ai.pause.seconds = 0.0f;
        const float l = e.def().ai.fightDistSq;
        e.ai.farAttackMinDistSq = 3.0f * l;
        e.wantedFacing = e.facing;
        e.blendWeight = 2.0f;
        for (int i = 0; i < 20; ++i) {
            e.thinkBand(c.d * l, arena.hero());
            if (e.status == Fighting)
                break;
        }
        EXPECT_EQ(e.status == Fighting, c.attacks) << c.d;
        if (!c.attacks) {
            EXPECT_TRUE(e.status == Walking || e.status == Waiting);
        }
    }
}

// A band enemy far from its hero sets off toward it: without any pause at once, with a pause
// once it is over. It thinks in its own steps, the hero standing still 6 m away.
TEST(EnemyGun, ABandEnemyFarAwayApproachesWithOrWithoutAPause) {
    struct Case {
        json ai;            // the features' "ai" block
        int pauseMode;
        int walksBefore;    // the steps within which it first walks
    };
    const Case cases[] = {{json{{"approach", "near"}}, 0, 200},
                          {json{{"approach", "near"}, {"pause", {{"mode", "afterAttack"}, {"seconds", 1.0}}}}, 1, 300}};
    for (const Case& c : cases) {
        EnemyArena arena;
        arena.editDef = [](CharacterDef& d) { d.ai.strategy = "band"; };
        Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, 0.0f, json{{"ai", c.ai}});
        arena.hero().position = {4.0f, 0.0f, 0.0f};
        arena.hero().pelvisPosition = {4.0f, 1.0f, 0.0f};
        ASSERT_EQ(e.strategy, 2);
        ASSERT_EQ(e.ai.pause.mode, c.pauseMode);
        int firstWalk = -1;
        for (int i = 0; i < 800 && firstWalk < 0; ++i) {
            arena.step(1);
            if (e.status == Walking) firstWalk = i;
        }
        EXPECT_GE(firstWalk, 0) << c.pauseMode;
        EXPECT_LT(firstWalk, c.walksBefore) << c.pauseMode;
        if (c.pauseMode == 1) EXPECT_GT(firstWalk, 60);  // not before its 1 s pause (80 steps) ran out
    }
}

}  // namespace
}  // namespace vexa::gameplay
