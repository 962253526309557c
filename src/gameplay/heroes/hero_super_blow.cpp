// The super blow: a leaping blow paid for with life. It starts on the super blow button when no
// combo row runs, rises with its clip, hangs at the hold time while the hero is in the air, falls
// and lands; its blow is delivered with the other blows.
#include "gameplay/heroes/hero.h"

#include "core/base/log.h"

namespace vexa::gameplay {

namespace {

// Under this height above the floor the feet count as on the ground.
constexpr float kLowFeet = 0.15f;

}  // namespace

void Hero::stepSuperBlow() {
    ClipInfo& c = clipInfo(clipIds[ClipSuperBlow]);
    if (status != HeroSuperBlow) {
        const int cost = def().superBlowLifeCost;
        if (!pressed[ButtonSuperBlow] || combo != -1 || life <= cost) {
            return;
        }
        life -= cost;
        lastDamage = float(cost);  // the HUD shows the price as damage taken
        absorbRootMotion();
        if (blendProgress >= 1.0f) {
            blendProgress = 0.0f;
            noteBlendSource();
        }
        playClip(clipIds[ClipSuperBlow], c.runTime);
        finishPose();
        recentreRoot();
        c.runTime = 0.0f;
        superBlowMoveKind = status == HeroWalking ? 1 : status == HeroRunning ? 2 : 0;
        status = HeroSuperBlow;
        swingSoundDone = false;
        startBeams(beams.superBlow, "super blow");
        logDebug("hero superblow");
        return;
    }
    if (c.runTime > c.end) {
        absorbRootMotion();
        blendProgress = 1.0f;
        ClipInfo& guard = clipInfo(clipIds[ClipGuard]);
        guard.runTime = guard.start;
        playClip(clipIds[ClipGuard], guard.start);
        finishPose();
        recentreRoot();
        enterWaiting();
        fallStarted = false;
        blowLanded = false;
        walkTime = 0.2f;
        trails.stopAll();
        return;
    }
    const float dt = world->worldDt;
    const float hold = superBlowHoldTime();
    const bool low = pelvisPosition.y + footOffset - groundY < kLowFeet;
    // Before the hold time the clip runs; past it only on the ground, so it waits in the air.
    const bool advances = c.runTime <= hold || (!superBlow.doubleAdvance && low);
    if (advances) {
        c.runTime += dt;
    } else {
        trails.stopAll();
    }
    if (low) {
        if (superBlow.doubleAdvance) {
            c.runTime += dt;
        }
        if (c.runTime > c.hitTime && fxTime >= 0.35f) {
            startFeetDust();
        }
    } else if (c.runTime >= hold && !fallStarted) {
        fallStarted = true;
        fallSpeed0 = constant("superblowfallspeed", -2.31f);
        fallTime = 0.0f;
        fallStartY = position.y;
    }
}

}  // namespace vexa::gameplay
