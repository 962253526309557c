// The status machine's shared operations: the clip of each status, the way back to Waiting,
// the pose finish, and the control steps of Turning, the idles and the lead-in. A status change
// always absorbs the old clip's root motion, sets the new clip, finishes the pose and recentres.
#include "gameplay/enemies/enemy.h"

#include "core/base/log.h"
#include "gameplay/heroes/hero.h"

#include <algorithm>

namespace vexa::gameplay {

// Moves an enemy between statuses and keeps the clips of the simpler ones running. clipForStatus
// records in blendFromClip what the next fade starts from; it reads the current status, so it has
// to run before the status is changed. The step methods advance a clip's runTime and, once it
// passes its end, go through settleInWaiting, which restarts the guard clip and clears thinkTimer.
// The callers absorb root motion first, while the old clip is still the one posed. blendWeight at
// 0 starts a fade, and 1 counts as finished.
int Enemy::clipForStatus() {
    poseBlendPending = 0;
    hitBlendActive = 0;
    const bool validAttack = attackIndex >= 0 && size_t(attackIndex) < attacks.size();
    switch (status) {
    case Walking: blendFromClip = clipIds.walk; break;
    case Turning: blendFromClip = clipIds.turn; break;
    case Waiting:
        if (!stepTurning) {
            blendFromClip = clipIds.guard;
        } else if (!stepTurnPose.rotations.empty()) {
            // The fade starts from the last stepping pose.
            blendFromClip = clipIds.walk;
            blendFromPose = stepTurnPose;
            poseBlendPending = 1;
        } else {
            blendFromClip = clipIds.guard;
        }
        break;
    case IsHit: blendFromClip = hitKind >= 0 && hitKind < 6 ? clipIds.hit[hitKind] : -1; break;
    case Rising: blendFromClip = clipIds.rise[std::clamp(hitKind - 4, 0, 1)]; break;
    case Held: blendFromClip = clipIds.held[heldFromBehind ? 1 : 0]; break;
    case Dancing: blendFromClip = clipIds.idle[idleIndex & 1]; break;
    case Fighting: blendFromClip = validAttack ? attacks[size_t(attackIndex)].clip : -1; break;
    case Entering: blendFromClip = clipIds.entrance; break;
    case Jump:
        if (jumpKind == 1) {
            blendFromClip = clipIds.platformJump;
        } else if (jumpKind == 2) {
            blendFromClip = clipIds.hop;
        } else {
            blendFromClip = validAttack ? attacks[size_t(attackIndex)].leadInClip : -1;
        }
        break;
    case Running: blendFromClip = retreating ? clipIds.retreat : clipIds.run; break;
    case Taking: blendFromClip = clipIds.taking; break;
    case Reacting: blendFromClip = clipIds.reacting; break;
    case Defense: blendFromClip = clipIds.defense; break;
    case Joking: blendFromClip = clipIds.idle[0]; break;
    case TakingWeapon: blendFromClip = clipIds.takingWeapon; break;
    case WeaponBlow: blendFromClip = clipIds.weaponBlow; break;
    case Sleeping: blendFromClip = clipIds.guard; break;
    default: break;  // Taked, Dying and Helicopter keep the clip to fade from
    }
    return blendFromClip;
}

// Leaves an enemy alone that already waits with its fade done and its guard clip within its end;
// restarting the fade there would disturb a settled pose.
void Enemy::fadeUnlessSettled() {
    const ClipInfo& guard = clipInfo(clipIds.guard);
    if (status == Waiting && blendWeight >= 1.0f && guard.runTime <= guard.end) return;
    clipForStatus();
    blendWeight = 0.0f;
}

// blend is the starting fade weight: 1 shows the guard at once, 0 fades in from blendFromClip,
// which the caller must have set beforehand.
void Enemy::toWaiting(float blend) {
    absorbRootMotion();
    blendWeight = blend;
    settleInWaiting();
}

void Enemy::playGuardFromStart() {
    ClipInfo& guard = clipInfo(clipIds.guard);
    guard.runTime = guard.start;
    playClip(clipIds.guard, guard.runTime);
}

void Enemy::settleInWaiting() {
    status = Waiting;
    thinkTimer = 0.0f;
    playGuardFromStart();
    finishPose();
    recentreRoot();
}

// Expects a freshly sampled clip. update has already finished the old pose before control runs, so
// a status change that plays a new clip has to call this again in the same step.
void Enemy::finishPose() {
    stepPoseBlend();
    applyFacing();
    recentreAfterBlend();
}

void Enemy::stepTurnClip() {
    ClipInfo& turn = clipInfo(clipIds.turn);
    turn.runTime += world->worldDt;
    if (turn.runTime <= turn.end) return;
    turn.runTime = 0.0f;
    // The fade is requested before the guard clip replaces the turn's pose.
    if (heightFromClip) requestPoseFade(0.15f);
    absorbRootMotion();
    settleInWaiting();
}

// Samples first and advances afterwards, so the time reached here is shown in the next step. While
// the enemy steps round on the spot, the walk clip runs at the turn's own rate and guardUpperBody
// follows it.
void Enemy::stepGuardOrWalk(float dt) {
    if (stepTurning) {
        ClipInfo& walk = clipInfo(clipIds.walk);
        if (clipIds.walk >= 0) playClip(clipIds.walk, walk.runTime);
        guardUpperBody();
        walk.runTime += dt * walkAnimRate * guardTurn.stepRate;
        if (walk.runTime >= walk.end) walk.runTime = walk.start;
        return;
    }
    ClipInfo& guard = clipInfo(clipIds.guard);
    if (clipIds.guard >= 0) playClip(clipIds.guard, guard.runTime);
    guard.runTime += dt;
    if (guard.runTime > guard.end) guard.runTime = guard.start;
}

void Enemy::stepIdle() {
    const float dt = world->worldDt;
    // Mode 4 loops the guard clip and never leaves by itself; mode 3 below does the same with the
    // idle clip.
    if (idle.mode == 4) {
        ClipInfo& guard = clipInfo(clipIds.guard);
        guard.runTime += dt;
        if (guard.runTime > guard.end) guard.runTime = guard.start;
        return;
    }
    const int clip = status == Joking ? clipIds.idle[0] : clipIds.idle[idleIndex & 1];
    float end = clipInfo(clip).end;
    // Passes before the last stretch end early at the passKey mark; once idlePasses reaches loops,
    // the clip plays to its real end.
    if (!idle.passKey.empty() && idlePasses < idle.loops) end = clipMarkTime(clip, idle.passKey);
    ClipInfo& c = clipInfo(clip);
    c.runTime += dt;
    if (c.runTime <= end) return;
    if (idle.mode == 3) {
        c.runTime = c.start;
        return;
    }
    if (!idle.passKey.empty()) {
        logDebug("enemy {} idle pass {} ends at {:.3f} (end {:.3f})", def().id, idlePasses, end, c.end);
    }
    const int counted = idlePasses;
    ++idlePasses;
    // Counting from 0 with loops at 2, mode 2 or preIncrement stops after the third pass, the
    // other case after the fourth.
    const bool over = (idle.mode == 2 || idle.preIncrement) ? idlePasses > idle.loops : counted > idle.loops;
    if (over) {
        blendFromClip = clip;
        blendWeight = idle.blendOut ? 0.0f : 1.0f;
        absorbRootMotion();
        settleInWaiting();
        return;
    }
    if (idle.mode != 0) {
        c.runTime = c.start;
        return;
    }
    // A dancer draws its next idle animation.
    blendFromClip = clip;
    // The generator's state belongs to the world, so an added or skipped draw shifts the results
    // of later draws from it. Bit 16 picks idle 0 or 1, and drawing the same one again restarts
    // it.
    world->random = world->random * 214013u + 2531011u;
    idleIndex = int32_t((world->random >> 16) & 1u);
    blendWeight = 0.0f;
    const int next = clipIds.idle[idleIndex];
    ClipInfo& n = clipInfo(next);
    n.runTime = n.start;
    absorbRootMotion();
    playClip(next, n.runTime);
    finishPose();
    recentreRoot();
}

// Kinds 1 and 2 are left to finishJump. Any other kind plays the lead-in of the chosen attack and
// at its end decides between the blow and Waiting.
void Enemy::stepJump() {
    if (jumpKind == 1 || jumpKind == 2) {
        finishJump();
        return;
    }
    const EnemyAttack* attack = attackIndex >= 0 && size_t(attackIndex) < attacks.size() ? &attacks[size_t(attackIndex)]
                                                                                         : nullptr;
    if (!attack || attack->leadInClip < 0) {
        toWaiting(1.0f);
        return;
    }
    ClipInfo& lead = clipInfo(attack->leadInClip);
    lead.runTime += world->worldDt;
    if (lead.runTime <= lead.end) return;
    absorbRootMotion();
    blendWeight = 1.0f;
    float reach = attack->def ? attack->def->leadInMaxDistSq : -1.0f;
    // Distances are squared, and a negative limit means the attack sets none. With fightDistSq 4
    // the reach becomes 10, a distance of about 3.2.
    if (reach < 0.0f) reach = 2.5f * def().ai.fightDistSq;
    // targetIndex is tested against the hero list and the limit of 4 before it indexes heroDistSq.
    const bool inReach = targetIndex >= 0 && targetIndex < int(world->heroes.size()) && targetIndex < 4 &&
                         heroDistSq[targetIndex] < reach;
    thinkTimer = 0.0f;
    if (inReach) {
        status = Fighting;
        ClipInfo& c = clipInfo(attack->clip);
        c.runTime = c.start;
        playClip(attack->clip, c.runTime);
        playVoice(0);
    } else {
        status = Waiting;
        playGuardFromStart();
    }
    finishPose();
    recentreRoot();
    // Drops any turn still wanted from before the jump, so the enemy keeps its present direction.
    wantedFacing = facing;
}

// update asks this before turning towards the target, either ahead of control or after it. A
// retreat and a jump of kind 1 lock the facing throughout; an attack locks it only once its clip
// reaches fightingAfter, and a negative value there turns that lock off.
bool Enemy::isFacingLocked() const {
    if (retreating) return true;
    if (status == Jump) return jumpKind == 1 || facingLock.jump;
    if (status == Fighting && facingLock.fightingAfter >= 0.0f && attackIndex >= 0 &&
        size_t(attackIndex) < attacks.size()) {
        const int clip = attacks[size_t(attackIndex)].clip;
        return clip >= 0 && clip < clipCount() && clips[size_t(clip)].runTime >= facingLock.fightingAfter;
    }
    return false;
}

}  // namespace vexa::gameplay
