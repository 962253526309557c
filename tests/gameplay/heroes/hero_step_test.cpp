#include "hero_fixture.h"

#include "gameplay/characters/character_def.h"
#include "gameplay/heroes/hero_traces.h"

#include <gtest/gtest.h>

namespace vexa::gameplay {
namespace {

using test::HeroWorld;

TEST(HeroStep, TheCrossFadeEndsAtExactlyOne) {
    HeroWorld w;
    Hero& h = w.hero(w.pack("max"));
    h.blendFrom = 3;
    h.blendProgress = 0.95f;
    w.step(h, 1, 0.0125f);
    EXPECT_EQ(h.blendProgress, 1.0f);
    w.step(h, 1, 0.0125f);
    EXPECT_EQ(h.blendProgress, 1.0f);
}

// The running time the guard reached before each time it went back to its start.
std::vector<float> guardTurns(HeroWorld& w, Hero& h, bool startPhase, int steps) {
    std::vector<float> turns;
    float last = h.clips[size_t(h.clipIds[ClipGuard])].runTime;
    for (int i = 0; i < steps; ++i) {
        w.world.worldDt = 0.0125f;
        w.world.k = 1.0f;
        startPhase ? h.updateStartPhase() : h.update();
        const float now = h.clips[size_t(h.clipIds[ClipGuard])].runTime;
        if (now < last) {
            turns.push_back(last);
        }
        last = now;
    }
    return turns;
}

TEST(HeroStep, TheGuardLoopsThenPlaysItsIdleJoke) {
    for (bool startPhase : {false, true}) {
        HeroWorld w;
        Hero& h = w.hero(w.variant("max", [](CharacterDef& d) { d.idleJokeLoops = 2; }));
        const std::vector<float> turns = guardTurns(w, h, startPhase, 480);
        ASSERT_GE(turns.size(), 5u) << startPhase;
        // start..end twice (1.0 s), then start..hitTime once (1.6 s), then again.
        const float expected[] = {1.0f, 1.0f, 1.6f, 1.0f, 1.0f};
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_NEAR(turns[i], expected[i], 0.0126f) << startPhase << " " << i;
        }
        EXPECT_EQ(h.status, HeroWaiting);
    }
}

TEST(HeroStep, TheStartPhaseReadsNoInput) {
    HeroWorld w;
    Hero& h = w.hero(w.pack("max"));
    w.input.punch = true;
    w.input.right = true;
    for (int i = 0; i < 20; ++i) {
        h.updateStartPhase();
    }
    EXPECT_FALSE(h.held[ButtonPunch]);
    EXPECT_EQ(h.status, HeroWaiting);
    w.step(h, 1);
    EXPECT_TRUE(h.pressed[ButtonPunch]);  // held through the start, pressed in the first step of play
}

TEST(HeroStep, TheHeadTurnTraceWritesOneLineAStep) {
    for (bool on : {false, true}) {
        test::ScopedEnv env("VEXA_TRACE_HTURN", on ? "1" : nullptr);
        rereadHeroTracesForTests();
        HeroWorld w;
        Hero& h = w.hero(w.pack("max"));
        test::LogCapture log;
        w.step(h, 3);
        EXPECT_EQ(log.count("hturn: t="), on ? 3u : 0u);
        if (on) {
            EXPECT_TRUE(log.contains(" Waiting combo=-1 rot=0.000000 pel=")) << log.text();
        }
    }
    rereadHeroTracesForTests();
}

TEST(HeroStep, ATurnUpgradedByAPunchInItsFirstTenthOfASecond) {
    HeroWorld w;
    Hero& h = w.hero(w.pack("max"));
    h.status = HeroTurning;
    h.turnBlow = 0;
    w.step(h, 4);  // 0.05 s
    w.input.punch = true;
    w.step(h, 1);
    EXPECT_EQ(h.turnBlow, 1);
    EXPECT_FALSE(h.swingSoundDone);
    EXPECT_GT(h.clips[size_t(h.clipIds[ClipTurnPunch])].runTime, 0.05f);  // it took the turn's time
    w.step(h, 80);  // past the turn punch's end
    EXPECT_EQ(h.status, HeroWaiting);
    EXPECT_EQ(h.turnBlow, 0);
    EXPECT_GE(h.walkTime, 0.2f);  // set to 0.2 at the turn's end, growing on guard since

    h.status = HeroTurning;
    w.input.punch = false;
    w.step(h, 10);  // 0.125 s: too late
    w.input.kick = true;
    w.step(h, 1);
    EXPECT_EQ(h.turnBlow, 0);
}

TEST(HeroStep, DyingFadesOverASecondThenIsGone) {
    HeroWorld w;
    Hero& h = w.hero(w.pack("max"));
    h.status = HeroDying;
    w.step(h, 40);
    EXPECT_NEAR(h.fade, 0.5f, 1e-4f);
    EXPECT_EQ(h.removed, 0);
    w.step(h, 41);
    EXPECT_EQ(h.removed, 1);
    EXPECT_FLOAT_EQ(h.dyingTime, 1.0f);
}

TEST(HeroStep, ARiseEndsWaitingWithTheHitClockAtZero) {
    HeroWorld w;
    Hero& h = w.hero(w.pack("max"));
    h.status = HeroRising;
    h.hitKind = 4;
    w.step(h, 20);
    EXPECT_GT(h.riseTime, 0.2f);
    w.step(h, 80);
    EXPECT_EQ(h.status, HeroWaiting);
    EXPECT_EQ(h.hitKind, 0);
    EXPECT_LT(h.sinceHit, 1.0f);
    EXPECT_FLOAT_EQ(h.riseTime, -1.0f);
}

// The saved foot-lift state lives through a fall and the rise after it and is reset in the first
// step that is neither.
TEST(HeroStep, TheSavedFootLiftStateEndsWithTheFallAndTheRise) {
    HeroWorld w;
    Hero& h = w.hero(w.pack("max"));
    w.step(h, 2);
    h.status = HeroRising;
    h.hitKind = 4;
    h.stepList = {3, 5};
    w.step(h, 1);
    EXPECT_EQ(h.status, HeroRising);
    EXPECT_EQ(h.stepList.size(), 2u) << "kept while rising";
    h.status = HeroWaiting;
    w.step(h, 1);
    EXPECT_TRUE(h.stepList.empty());
}

}  // namespace
}  // namespace vexa::gameplay
