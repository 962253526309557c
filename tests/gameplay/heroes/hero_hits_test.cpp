// Heroes taking blows in the enemies' arena: the kinds by power, bone and side, the refusals,
// the run of quick hits, the escape by back jump, lives lost and death, the score's extra lives,
// the thrown body, the blow trace, and a fight with a real thug.
#include "gameplay/enemies/enemy.h"
#include "gameplay/heroes/hero.h"
#include "support/stage/character_steps.h"
#include "support/stage/headless_stage.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace vexa::gameplay {
namespace {

// The arena with real heroes (max, then alfred) stepped by hand after the world's clocks, and
// the thugs a test adds.
struct HitArena {
    test::HeadlessStage stage;
    PlayerInput input[2];

    // Max at (1.5, 0, 0.7) facing 0 (along -z), alfred where asked.
    explicit HitArena(int players = 1, int lives = 3, const Vec3& secondAt = {2.1f, 0.0f, 0.7f},
                      float secondFacing = 0.0f)
        : stage(options(players)) {
        static const char* const names[2] = {"max", "alfred"};
        Stage& s = *stage;
        s.world.heroes.clear();
        s.ownedHeroes.clear();
        for (int p = 0; p < players; ++p) {
            s.world.players[p].lives = lives;
            auto assets = s.characterCache.load(names[p]);
            EXPECT_TRUE(assets) << names[p];
            const Vec3 at = p == 0 ? Vec3{1.5f, 0.0f, 0.7f} : secondAt;
            s.ownedHeroes.push_back(std::make_unique<Hero>(&s.world, assets, nullptr, p, at, p == 0 ? 0.0f : secondFacing));
            s.ownedHeroes.back()->inputOverride = &input[p];
            s.world.heroes.push_back(s.ownedHeroes.back().get());
        }
        stage.services.audio.recordCalls();
    }

    static test::HeadlessStage::Options options(int players) {
        test::HeadlessStage::Options o;
        o.stage = "enemy_arena";
        o.players = players;
        return o;
    }

    Hero& hero(int i = 0) { return *stage->world.heroes[size_t(i)]; }
    StageWorld& world() { return stage->world; }

    // n steps of 1/80 s: the clocks, every hero, then every enemy.
    void step(int n = 1) { test::stepCharacters(world(), n); }
    // Steps until the hero leaves the status, at most n steps; the steps taken.
    int stepWhile(Hero& h, int status, int n = 400) {
        int steps = 0;
        while (h.status == status && steps < n) {
            step();
            ++steps;
        }
        return steps;
    }

    Enemy& thug(const Vec3& at, float facing) { return stage.placeEnemy(stage->characterCache.load("thug"), at, facing); }

    int sounds(const std::string& file) const {
        const auto& calls = stage.services.audio.calls();
        return int(std::count_if(calls.begin(), calls.end(), [&](const Audio::Call& c) { return c.sound == file; }));
    }
};

// A blow at one of the hero's bones (the pelvis unless named) from a heading that differs from
// the hero's facing by turn: pi comes from its front, 0 from behind.
Blow blowAt(const Hero& h, int power, float turn, int id, int bone = -2) {
    Blow b;
    b.power = power;
    b.blowId = id;
    b.facing = h.facing + turn;
    b.radius = 0.05f;
    b.count = 1;
    b.sources[0] = h.bonePosition(bone == -2 ? h.pelvisBone : bone);
    return b;
}

constexpr float kFront = 3.1416f;
constexpr float kBehind = 0.0f;
constexpr int kTwoSeconds = 160;

TEST(HeroHits, KindsByPowerBoneAndSide) {
    struct Case {
        int power;
        const char* bone;
        float heading;
        int kind;
    };
    const Case cases[] = {{4, "head", kFront, 0},   {4, "lFoot", kFront, 1}, {5, "pelvis", kFront, 2},
                          {8, "pelvis", kFront, 4}, {4, "head", kBehind, 3}, {5, "pelvis", kBehind, 5},
                          {4, "head", 1.58f, 0},    {4, "head", 1.57f, 3},   {4, "head", 6.0f, 3}};
    for (const Case& c : cases) {
        HitArena arena;
        Hero& h = arena.hero();
        arena.step(kTwoSeconds);
        const int bone = std::string(c.bone) == "head" ? h.headBone : std::string(c.bone) == "lFoot" ? h.lFootBone : h.pelvisBone;
        EXPECT_EQ(h.hit(blowAt(h, c.power, c.heading, 1, bone)), 1);
        EXPECT_EQ(h.status, HeroIsHit);
        EXPECT_EQ(h.hitKind, c.kind) << c.power << " " << c.bone << " " << c.heading;
        EXPECT_EQ(h.life, 100 - c.power);
        EXPECT_EQ(h.lastDamage, float(c.power));
        EXPECT_FLOAT_EQ(h.sinceHit, 0.3f);  // unhitTime 0.5 - 0.2
    }
}

// A killing blow knocks the hero down; from the front only a strong one (above 4) drops the weapon
// in hand, from behind every killing blow does.
TEST(HeroHits, OnlyAStrongOrABackKillingBlowDropsTheWeapon) {
    struct Case {
        int power;
        int life;  // before the blow
        float heading;
        int kind;
        bool dropped;
    };
    const Case cases[] = {{4, 4, kFront, 4, false}, {3, 100, kFront, 0, false}, {5, 5, kFront, 4, true},
                          {4, 4, kBehind, 5, true}, {8, 100, kFront, 4, true}};
    for (const Case& c : cases) {
        HitArena arena;
        Hero& h = arena.hero();
        arena.step(kTwoSeconds);
        const Vec3 p = h.pelvisPosition;
        arena.stage->weapons.add(0, 7, {p.x, 0.0f, p.z - 0.3f});
        h.takeWeaponNear(0);
        ASSERT_EQ(h.heldWeapon, 0);
        h.life = c.life;
        EXPECT_EQ(h.hit(blowAt(h, c.power, c.heading, 1)), 1);
        EXPECT_EQ(h.hitKind, c.kind) << c.power << " " << c.heading;
        EXPECT_EQ(h.heldWeapon, c.dropped ? -1 : 0) << c.power << " " << c.life << " " << c.heading;
    }
}

TEST(HeroHits, ASourceJustOutsideTheReachChangesNothing) {
    HitArena arena;
    Hero& h = arena.hero();
    arena.step(kTwoSeconds);
    const float reach = std::sqrt(0.05f + h.def().hurt.radiusSq);
    Blow b = blowAt(h, 5, kFront, 1, h.headBone);
    b.sources[0].y += reach + 0.01f;
    const float sinceHit = h.sinceHit;
    EXPECT_EQ(h.hit(b), 0);
    EXPECT_EQ(h.status, HeroWaiting);
    EXPECT_EQ(h.life, 100);
    EXPECT_EQ(h.sinceHit, sinceHit);
    b.sources[0].y -= 0.02f;
    EXPECT_EQ(h.hit(b), 1);
}

// One audio device at a time: each arena lives in its own test or block.
TEST(HeroHits, ASecondBlowCountsOnlyAFifthOfASecondAfterTheFirst) {
    HitArena arena;
    Hero& h = arena.hero();
    arena.step(kTwoSeconds);
    ASSERT_EQ(h.hit(blowAt(h, 2, kFront, 1)), 1);
    arena.step(8);
    EXPECT_EQ(h.hit(blowAt(h, 2, kFront, 2)), 0);  // 0.1 s later
    arena.step(10);
    EXPECT_EQ(h.hit(blowAt(h, 2, kFront, 3)), 1);  // 0.225 s later
    EXPECT_EQ(h.life, 96);
}

TEST(HeroHits, BusyStatusesAHoldJumpAndAKnockDownRefuseBlows) {
    for (const int status : {HeroSuperBlow, HeroRising, HeroTaking, HeroTaked, HeroDying, HeroFading}) {
        HitArena arena;
        Hero& h = arena.hero();
        arena.step(kTwoSeconds);
        h.status = status;
        EXPECT_EQ(h.hit(blowAt(h, 3, kFront, 1)), 0) << heroStatusName(status);
        EXPECT_EQ(h.life, 100);
    }
    HitArena arena;
    Hero& h = arena.hero();
    arena.step(kTwoSeconds);
    h.holdMove = 0;  // a hold jump
    EXPECT_EQ(h.hit(blowAt(h, 3, kFront, 1)), 0);
    h.holdMove = -1;
    ASSERT_EQ(h.hit(blowAt(h, 9, kFront, 1)), 1);
    ASSERT_EQ(h.hitKind, 4);
    arena.step(60);
    EXPECT_EQ(h.hit(blowAt(h, 3, kFront, 2)), 0);  // knocked down
    EXPECT_EQ(h.life, 91);
}

TEST(HeroHits, ARunOfLightHitsEndsInOneKnockDown) {
    HitArena arena;
    Hero& h = arena.hero();
    arena.step(kTwoSeconds);
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(h.hit(blowAt(h, 3, kFront, i + 1)), 1) << i;
        EXPECT_EQ(h.hitKind, 0) << i;
        arena.step(48);  // 0.6 s
    }
    ASSERT_EQ(h.hit(blowAt(h, 3, kFront, 5)), 1);
    EXPECT_EQ(h.hitKind, 4);  // the run has lasted 2 s
    EXPECT_EQ(h.life, 100 - 5 * 3);
}

TEST(HeroHits, APauseOfASecondStartsANewRun) {
    // Three light hits, a pause, then four more light hits and the knock-down at the fifth.
    HitArena again;
    Hero& g = again.hero();
    again.step(kTwoSeconds);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(g.hit(blowAt(g, 3, kFront, i + 1)), 1);
        again.step(48);
    }
    // A pause of 1 s: 80 steps of 1/80 s add up to just under 1 in floats, so one step more.
    again.step(33);
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(g.hit(blowAt(g, 3, kFront, i + 10)), 1) << i;
        EXPECT_EQ(g.hitKind, 0) << i;
        again.step(48);
    }
    ASSERT_EQ(g.hit(blowAt(g, 3, kFront, 20)), 1);
    EXPECT_EQ(g.hitKind, 4);
}

TEST(HeroHits, ABackJumpCutsALightHitShortAfterAFifthOfASecond) {
    HitArena arena;
    Hero& h = arena.hero();
    arena.step(kTwoSeconds);
    ASSERT_EQ(h.hit(blowAt(h, 3, kFront, 1)), 1);
    ASSERT_EQ(h.hitKind, 0);
    arena.step(7);
    arena.input[0].backJump = true;  // pressed in the step that reaches 0.1 s
    arena.step(1);
    EXPECT_EQ(h.status, HeroIsHit);
    arena.input[0].backJump = false;
    arena.step(11);
    arena.input[0].backJump = true;  // 0.25 s
    arena.step(1);
    EXPECT_EQ(h.status, HeroBackJump);
    EXPECT_FLOAT_EQ(h.sinceHit, 0.35f);
}

TEST(HeroHits, ALethalBlowCostsALifeAfterTheWholeClipAndTheHeroRises) {
    HitArena arena(1, 2);
    Hero& h = arena.hero();
    arena.step(kTwoSeconds);
    test::LogCapture log;
    ASSERT_EQ(h.hit(blowAt(h, 150, kFront, 1)), 1);
    EXPECT_EQ(h.hitKind, 4);
    EXPECT_EQ(h.life, 0);
    EXPECT_EQ(h.lastDamage, 100.0f);
    const ClipInfo& fall = h.clipInfo(h.clipIds[ClipFallBack]);
    arena.stepWhile(h, HeroIsHit);
    EXPECT_GT(fall.runTime, fall.end);
    EXPECT_TRUE(log.contains("hero max loses a life (1 left) t="));
    EXPECT_EQ(arena.world().players[0].lives, 1);
    EXPECT_EQ(h.life, 100);
    EXPECT_EQ(h.fxCount, 5);  // the landing's dust
    EXPECT_EQ(arena.sounds("hfall1.wav"), 1);
    ASSERT_EQ(h.status, HeroRising);
    // The rise ends with sinceHit 0: a blow within unhitTime after it is refused.
    arena.stepWhile(h, HeroRising);
    EXPECT_EQ(h.status, HeroWaiting);
    EXPECT_EQ(h.sinceHit, 0.0f);
    EXPECT_EQ(h.hitKind, 0);
    arena.step(36);
    EXPECT_EQ(h.hit(blowAt(h, 3, kFront, 2)), 0);
    arena.step(8);
    EXPECT_EQ(h.hit(blowAt(h, 3, kFront, 2)), 1);
}

TEST(HeroHits, WithTheLastLifeGoneTheHeroDiesFadesAndGoes) {
    HitArena arena(1, 1);
    Hero& h = arena.hero();
    arena.step(kTwoSeconds);
    test::LogCapture log;
    ASSERT_EQ(h.hit(blowAt(h, 150, kFront, 1)), 1);
    arena.stepWhile(h, HeroIsHit);
    ASSERT_EQ(h.status, HeroDying);
    EXPECT_TRUE(log.contains("hero max dies (no lives left) t="));
    EXPECT_EQ(h.dyingClip, h.clipIds[ClipFallBack]);
    EXPECT_EQ(arena.world().players[0].lives, 0);
    const Vec3 died = arena.world().players[0].position;
    EXPECT_NEAR(died.x, h.pelvisPosition.x, 0.05f);
    EXPECT_NEAR(died.z, h.pelvisPosition.z, 0.05f);
    EXPECT_GT(died.x, 1.0f);
    EXPECT_GT(fx::ParticleEmitter::count(h.bloodEmitter.get()), 0);  // the fallback death's head blood
    arena.step(40);
    EXPECT_NEAR(h.fade, 0.5f, 0.02f);
    EXPECT_FALSE(h.removed);
    arena.step(41);
    EXPECT_TRUE(h.removed);
}

TEST(HeroHits, ScoreGrantsOneLifePerMultipleCrossedInACall) {
    struct Case {
        int start;
        int add;
        int lives;
    };
    const Case cases[] = {{299990, 10, 1}, {100, 650000, 1}, {300000, 0, 0}, {300000, 300001, 1},
                          {310000, 1, 0},  {299999, 1, 1},   {0, 299999, 0}};
    for (const Case& c : cases) {
        HitArena arena;
        Hero& h = arena.hero();
        h.points = c.start;
        h.addScore(c.add);
        EXPECT_EQ(h.points, c.start + c.add);
        EXPECT_EQ(arena.world().players[0].points, c.start + c.add);
        EXPECT_EQ(arena.world().players[0].lives, 3 + c.lives) << c.start << " + " << c.add;
        EXPECT_EQ(arena.sounds("honelife.wav"), c.lives);
    }
    HitArena arena;
    Hero& h = arena.hero();
    h.addScore(299990);
    h.addScore(10);
    h.addScore(150000);
    h.addScore(150000);  // 600000
    EXPECT_EQ(arena.world().players[0].lives, 5);
}

TEST(HeroHits, TheThrownBodyStrikesEnemiesAndTheOtherHeroButNotItself) {
    HitArena arena(2);
    Hero& thrown = arena.hero(0);
    Hero& other = arena.hero(1);
    // The thug stands 0.5 m in front of the thrown hero, the other hero 0.6 m beside it; the thug
    // takes no decision and gives no blow.
    Enemy& e = arena.thug({1.5f, 0.0f, 0.2f}, 0.0f);
    e.inactive = 1;
    arena.step(kTwoSeconds);
    thrown.status = HeroTaked;
    thrown.hitHeldIndex = 0;
    ClipInfo& c = thrown.clipInfo(thrown.clipIds[ClipHitHeld1]);
    c.runTime = c.start;
    arena.step(1);
    EXPECT_EQ(e.life, 60 - thrown.def().thrown.power);
    EXPECT_EQ(other.life, 100 - thrown.def().thrown.power);
    EXPECT_EQ(thrown.life, 100);
    arena.stepWhile(thrown, HeroTaked);
    EXPECT_EQ(thrown.status, HeroRising);
    EXPECT_EQ(thrown.hitKind, 5);
    EXPECT_NEAR(std::fabs(thrown.facing), 3.1416f, 1e-3f);  // turned about
    EXPECT_EQ(thrown.life, 100);
}

TEST(HeroHits, AHerosComboBlowLandsOnTheOtherHero) {
    // Alfred stands 0.8 m in front of max, facing him.
    HitArena arena(2, 3, {1.5f, 0.0f, -0.1f}, 3.1416f);
    Hero& max = arena.hero(0);
    Hero& alfred = arena.hero(1);
    arena.step(kTwoSeconds);
    arena.input[0].punch = true;
    arena.step();
    arena.input[0].punch = false;
    for (int i = 0; i < 100 && alfred.life == 100; ++i) arena.step();
    ASSERT_LT(alfred.life, 100);
    EXPECT_EQ(alfred.status, HeroIsHit);
    EXPECT_EQ(alfred.lastDamage, float(100 - alfred.life));
    EXPECT_TRUE(max.blowLanded);
    EXPECT_EQ(max.life, 100);
}

TEST(HeroHits, TheBlowTraceLogsBlowsWithSourcesOnly) {
    test::ScopedEnv on("VEXA_TRACE_EHIT", "1");
    HitArena arena;
    Hero& h = arena.hero();
    arena.step(kTwoSeconds);
    test::LogCapture log;
    Blow empty = blowAt(h, 3, kFront, 1);
    empty.count = 0;
    EXPECT_EQ(h.hit(empty), 0);
    EXPECT_FALSE(log.contains("hhit:"));
    h.hit(blowAt(h, 3, kFront, 2));
    EXPECT_EQ(log.count("hhit: max t="), 1u);
    EXPECT_TRUE(log.contains(" blow=2 gate=1 st=Waiting "));
}

TEST(HeroHits, AThugsAttackLandsOnTheHero) {
    HitArena arena;
    Hero& h = arena.hero();
    // The thug starts 0.9 m in front of the hero, facing it, and fights on its own.
    Enemy& e = arena.thug({1.5f, 0.0f, -0.2f}, 3.1416f);
    int steps = 0;
    while (h.life == 100 && steps < 800) {
        arena.step();
        ++steps;
    }
    EXPECT_LT(h.life, 100);
    EXPECT_EQ(h.status, HeroIsHit);
    EXPECT_EQ(h.lastDamage, float(100 - h.life));
    EXPECT_EQ(e.lifeBarX, 0);  // under player 1's panel
}

}  // namespace
}  // namespace vexa::gameplay
