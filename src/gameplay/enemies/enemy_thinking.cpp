// The enemy's AI step and turning: the turn-first rule, the think, the walk clock, the turn
// toward the wanted facing along the shorter arc and the guard's step-turn gate.
#include "gameplay/enemies/enemy.h"

#include "core/base/log.h"
#include "gameplay/heroes/hero.h"
#include "state/game_context.h"

#include <cmath>

namespace vexa::gameplay {

namespace {

// Folds an angle into (-3.1416, 3.1416], so 4.0 becomes -2.2832.
float wrapAngle(float a) {
    while (a > 3.1416f) a -= 6.2832f;
    while (a <= -3.1416f) a += 6.2832f;
    return a;
}

// Takes the raw, unwrapped difference of two headings. The band from 2.09 to 4.19 is symmetric
// about a half turn, so facing 3.0 against -1.0 (4.0) counts, while 3.0 against -3.0 (6.0, really
// 0.28 apart) does not.
bool turnsAround(float d) { return d > 2.09f && d < 4.19f; }

}  // namespace

void Enemy::stepAi() {
    if (idleFacingHero()) return;
    bool turned = false;
    const float d = std::fabs(facing - wantedFacing);
    // Mode 1 spends the whole step on the turn, other nonzero modes turn and then think, and mode
    // 0 thinks first and checks for the turn afterwards.
    if (ai.turnFirst != 0 && status != Walking && turnsAround(d)) {
        startTurn(ai.turnFirst == 2);
        sayVoice(turnAttack.voice);
        logDebug("enemy {} turn before ai ({})", def().id, ai.turnFirst == 2 ? "then ai" : "exclusive");
        if (ai.turnFirst == 1) return;
        // Keeps the walk branch below from replacing the turn just started.
        turned = true;
    }
    if (!think()) return;
    if (ai.turnFirst == 0 && status != Walking && turnsAround(std::fabs(facing - wantedFacing))) {
        startTurn(true);
    } else if (!turned && status != Walking) {
        absorbRootMotion();
        ClipInfo& walk = clipInfo(clipIds.walk);
        // The walk restarts from its beginning, except in mode 1 or during a step turn, where it
        // resumes at its kept time.
        if (ai.turnFirst != 1 && !stepTurning) walk.runTime = walk.start;
        playClip(clipIds.walk, walk.runTime);
        finishPose();
        recentreRoot();
        status = Walking;
        thinkTimer = 0.0f;
    }
    ClipInfo& walk = clipInfo(clipIds.walk);
    walk.runTime += world->worldDt * walkAnimRate;
    if (walk.runTime >= walk.end) walk.runTime = walk.start;
}

void Enemy::startTurn(bool fade) {
    if (heightFromClip) requestPoseFade(0.15f);
    clipInfo(clipIds.turn).runTime = 0.0f;
    absorbRootMotion();
    clipForStatus();
    if (fade) blendWeight = 0.0f;
    playClip(clipIds.turn, 0.0f);
    finishPose();
    recentreRoot();
    // The heading flips at once while the turn clip plays; wantedFacing follows it, so the same
    // difference cannot trigger a second turn.
    facing += 3.1416f;
    if (facing > 3.1416f) facing -= 6.2832f;
    wantedFacing = facing;
    status = Turning;
    thinkTimer = 0.0f;
}

void Enemy::turnTowardTarget() {
    float rate = def().speeds.rotation;
    const bool guardStep = world->context && world->context->gameplayChanges.guardStepTurn;
    if (guardStep && status == Waiting) {
        if (!stepTurnGate()) return;
        rate *= guardTurn.speed;
    }
    const float step = rate * world->worldDt;
    const float target = wantedFacing;
    // Headings of equal sign are never more than a half turn apart, so the direct way is the short
    // one.
    if ((facing >= 0.0f) == (target >= 0.0f)) {
        facing = facing < target ? std::min(facing + step, target) : std::max(facing - step, target);
    } else if (std::fabs(facing - target) > 3.1416f) {
        // The short way crosses the back: step away from zero and wrap.
        facing += facing > 0.0f ? step : -step;
        // From 3.0 toward -3.0 with a step of 0.2, facing becomes 3.2 and wraps to -3.0832; the
        // next call has equal signs and stops exactly on the target.
        if (facing > 3.1416f) facing -= 6.2832f;
        if (facing <= -3.1416f) facing += 6.2832f;
    } else {
        facing = facing < target ? std::min(facing + step, target) : std::max(facing - step, target);
    }
}

bool Enemy::stepTurnGate() {
    if (clipIds.walk < 0) return true;
    const float a = std::fabs(wrapAngle(wantedFacing - facing));
    if (!stepTurning) {
        // A step turn waits for the running fade to finish, because starting one resets
        // blendWeight.
        if (a <= guardTurn.deadZone || blendWeight < 1.0f) return false;
        clipForStatus();
        blendWeight = 0.0f;
        stepTurning = 1;
        logDebug("enemy {} step turn {:.0f} deg t={:.2f}", def().id, a * 57.29578f, world->stageClock);
        return true;
    }
    // Ending takes a much smaller angle (0.035, about 2 degrees) than the dead zone that starts
    // the turn, so a started turn runs nearly to its target.
    if (a < 0.035f && blendWeight >= 1.0f) {
        clipForStatus();
        blendWeight = 0.0f;
        stepTurning = 0;
    }
    return true;
}

}  // namespace vexa::gameplay
