// The enemy's step on the enemy arena: the trace markers and the status line, the status
// machine's clip ends, idles, defense, the death fade and the engagement rule.
#include "enemy_arena.h"

#include "state/game_context.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

TEST(EnemyStep, TraceMarkersComeOnceAStepInOrder) {
    test::ScopedEnv trace("VEXA_TRACE", "1");
    EnemyArena arena;
    arena.add({-2.0f, 0.0f, 0.0f});
    test::LogCapture log;
    arena.step(1);
    const std::string text = log.text();
    size_t at = 0;
    for (const char* marker : {"trace e pose", "trace e planes", "trace e control", "trace e y", "trace e hit"}) {
        // find gives npos for a missing marker, and npos would pass the order check below, so this
        // count is what catches an absent one.
        EXPECT_EQ(log.count(marker), 1u) << marker;
        const size_t next = text.find(marker);
        EXPECT_GE(next, at) << marker;
        at = next;
    }
}

TEST(EnemyStep, StatusLineEveryTenSeconds) {
    EnemyArena arena;
    arena.add({-2.0f, 0.0f, 0.0f}).inactive = 1;  // it stands where it is
    test::LogCapture log;
    arena.step(800);  // exactly 10 s: the clock has not passed 10 yet
    EXPECT_EQ(log.count("enemy thug status Waiting pos ("), 0u);
    arena.step(1);
    EXPECT_EQ(log.count("enemy thug status Waiting pos ("), 1u);
    EXPECT_TRUE(log.contains(") life 60 d2 "));
    // At 0.0125 s a step, 801 steps are 10.0125 s, so one more full period has gone by since the
    // last line.
    arena.step(801);
    EXPECT_EQ(log.count("enemy thug status Waiting pos ("), 2u);
}

TEST(EnemyStep, ClipEndsGoBackToWaitingWithAFreshThinkClock) {
    EnemyArena arena;
    Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, 0.0f, json::object(), {{"turn", "guard", 0.2f, 0.5f}});
    e.clipIds.turn = e.clipOrdinal("turn");
    e.status = Turning;
    // The clip runs from 0.2 to 0.5, and one step of 0.0125 s takes 0.49 to 0.5025, just past its
    // end.
    e.clipInfo(e.clipIds.turn).runTime = 0.49f;
    // Not zero beforehand, so the zero checked below can only come from the step itself.
    e.thinkTimer = 0.4f;
    arena.step(1);
    EXPECT_EQ(e.status, Waiting);
    EXPECT_EQ(e.clipInfo(e.clipIds.turn).runTime, 0.0f);  // time 0, not the clip's start
    EXPECT_EQ(e.thinkTimer, 0.0f);

    e.clipIds.taking = e.clipIds.reacting = e.clipIds.weaponBlow = -1;
    for (const int status : {int(Taking), int(Reacting), int(WeaponBlow)}) {
        e.status = status;  // none of these clips exists: a missing clip counts as ended
        e.thinkTimer = 0.3f;
        arena.step(1);
        EXPECT_EQ(e.status, Waiting) << status;
        EXPECT_EQ(e.thinkTimer, 0.0f) << status;
    }
}

TEST(EnemyStep, IdlePassesEndByMode) {
    struct Case {
        int mode;
        int status;
        bool preIncrement;
        int passes;  // -1: never ends
    };
    // With loops at 2, mode 1 leaves with the counter at 4, or at 3 when preIncrement is set, and
    // mode 2 leaves at 3. Mode 3 stays in its status and its counter never moves.
    const Case cases[] = {{1, Dancing, false, 4}, {2, Joking, false, 3}, {1, Dancing, true, 3}, {3, Joking, false, -1}};
    for (const Case& c : cases) {
        EnemyArena arena;
        Enemy& e = arena.add({-2.0f, 0.0f, 0.0f});
        e.idle.mode = c.mode;
        e.idle.loops = 2;
        e.idle.preIncrement = c.preIncrement;
        e.status = c.status;
        int steps = 0;
        // The cap of 3000 steps, 37.5 s, is what ends the loop for mode 3. For the other modes,
        // running into it shows up as a wrong status below.
        while (e.status == c.status && steps < 3000) {
            arena.step(1);
            ++steps;
        }
        if (c.passes < 0) {
            EXPECT_EQ(e.status, c.status);
            EXPECT_EQ(e.idlePasses, 0);
        } else {
            EXPECT_EQ(e.status, Waiting) << c.mode;
            // The counter is read after the status has changed, so going back to Waiting must not
            // clear it.
            EXPECT_EQ(e.idlePasses, c.passes) << c.mode;
            EXPECT_EQ(e.thinkTimer, 0.0f);
        }
    }
}

TEST(EnemyStep, DefenseEndsOnItsFirstFrameInWaiting) {
    EnemyArena arena;
    Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, 0.0f, json::object(), {{"defense", "hitlow", 0.1f, 0.3f}});
    e.clipIds.defense = e.clipOrdinal("defense");
    e.status = Defense;
    e.attackIndex = 1;
    // One step takes 0.29 to 0.3025, past the clip's end at 0.3.
    e.clipInfo(e.clipIds.defense).runTime = 0.29f;
    arena.step(1);
    EXPECT_EQ(e.status, Waiting);
    EXPECT_EQ(e.attackIndex, 0);
    // The status is already Waiting, but for this one step the pose is still the defense clip, put
    // back to its start at 0.1. The guard clip takes over only in the next step.
    EXPECT_EQ(e.currentClip, e.clipIds.defense);
    EXPECT_FLOAT_EQ(e.currentTime, 0.1f);
    EXPECT_EQ(e.blendFromClip, e.clipIds.defense);
    arena.step(1);
    EXPECT_EQ(e.currentClip, e.clipIds.guard);
}

TEST(EnemyStep, EngagementByStatus) {
    struct Case {
        int status;
        bool countsAsActive;
        bool defenseEnabled;
        bool engaged;
    };
    // The resting statuses do not engage, except that Joking does once countsAsActive is set.
    // Defense is the reverse: it engages unless defense.enabled is set. Walking engages with both
    // flags off.
    const Case cases[] = {{Waiting, false, false, false}, {Dancing, false, false, false}, {Sleeping, false, false, false},
                          {Joking, false, false, false},  {Joking, true, false, true},     {Defense, false, true, false},
                          {Defense, false, false, true},  {Walking, false, false, true}};
    for (const Case& c : cases) {
        EnemyArena arena;
        Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, 0.0f, json::object(), {{"defense", "hitlow", 0.1f, 0.3f}});
        e.clipIds.defense = e.clipOrdinal("defense");
        e.idle.mode = 3;  // a dormant idle never ends by itself
        e.idle.countsAsActive = c.countsAsActive;
        e.defense.enabled = c.defenseEnabled;
        e.status = c.status;
        arena.step(1);
        EXPECT_EQ(e.engaged != 0, c.engaged) << enemyStatusName(c.status);
    }
}

TEST(EnemyStep, DeathFadeWithAndWithoutTheCorpseFlag) {
    for (const bool corpse : {false, true}) {
        EnemyArena arena;
        arena.stage->context->corpseFade = corpse;
        Enemy& e = arena.add({-2.0f, 0.0f, 0.0f});
        e.status = Dying;
        // 40 steps are 0.5 s, half of a fade that lasts one second.
        arena.step(40);
        if (corpse) {
            EXPECT_NEAR(e.corpseBlend, 0.5f, 1e-4f);
            EXPECT_NEAR(e.corpseFade, 0.5f, 1e-4f);
            // With the flag set, the corpse values carry the fade and the ordinary one stays at
            // -1.
            EXPECT_EQ(e.fade, -1.0f);
        } else {
            EXPECT_NEAR(e.fade, 0.5f, 1e-4f);
        }
        EXPECT_FALSE(e.removed);
        // 81 steps in all make 1.0125 s, past the end of the fade, yet dyingTime must read exactly
        // 1, so it is held at that limit.
        arena.step(41);
        EXPECT_TRUE(e.removed);
        EXPECT_EQ(e.dyingTime, 1.0f);
        // The enemy is removed either way; the flag decides only whether its corpse is kept.
        EXPECT_EQ(e.corpseKept != 0, corpse);
        if (corpse) {
            EXPECT_EQ(e.corpseBlend, 1.0f);
        }
    }
}

TEST(EnemyStep, LeadInReachesFightOrWaits) {
    for (const float heroX : {-1.0f, 3.0f}) {
        EnemyArena arena;
        AttackDef lunge;
        lunge.blow = "jab";
        lunge.leadIn = "windup";
        Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, 0.0f, json::object(), {{"windup", "guard", 0.0f, 0.2f}}, 1, "thug", {lunge});
        arena.hero().pelvisPosition = {heroX, 1.0f, 0.0f};
        arena.step(1);
        // The lunge was added after the attacks the thug already has, so it is the last in the
        // list. Index, target and status are set by hand to start in the middle of the lead-in,
        // without waiting for the enemy to choose.
        e.attackIndex = int(e.attacks.size()) - 1;
        e.targetIndex = 0;
        e.status = Jump;
        // The windup lasts 0.2 s, or 16 steps; the 17th takes it past its end, where the distance
        // to the hero decides.
        arena.step(17);
        // fightDistSq 1.5: the reach is 3.75, the near hero 1 m away, the far one 5 m.
        EXPECT_EQ(e.status, heroX < 0.0f ? Fighting : Waiting);
    }
}

}  // namespace
}  // namespace vexa::gameplay
