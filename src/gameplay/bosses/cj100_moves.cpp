// Cj100's moves: the punches and their blow, the jump-shot, the missile volley, the rise (into a
// jump-shot when its life is low), the entrance, and its part of the boss step.
#include "gameplay/bosses/cj100.h"

#include "core/base/log.h"

namespace vexa::gameplay {

void Cj100::startAttack(int index, bool withTrails) {
    absorbRootMotion();
    // Out of a walk the punch blends in from weight 0; from another status weight 1 starts it with
    // the blend already done.
    if (status == Walking) {
        blendWeight = 0.0f;
        clipForStatus();  // the walk pose blends out
    } else {
        blendWeight = 1.0f;
    }
    status = Fighting;
    thinkTimer = 0.0f;
    world->playSound((world->nextRandom() & 1u) ? SoundBossBlow2 : SoundBossBlow1);
    attackIndex = index;
    startClip(punchClip[index & 1]);
    if (withTrails) trails.start(0, 0, spineBone, true);
}

void Cj100::startJumpShot() {
    startShotMove(Jump, jumpClip);
    jumpShotInto(0.0f);
}

// What every way into a jump-shot shares: the cooldown, the short unhittable time, the trail
// and the shout.
void Cj100::jumpShotInto(float blend) {
    blendWeight = blend;
    shotCooldown = noShotTime;
    unhitTimer = unhitTime;
    shotFired = false;
    // stepAirborneMove() starts a flight only while inFlight is false and reports a landing only
    // while moveLanded is false, so both must be cleared for each new jump.
    inFlight = false;
    moveLanded = false;
    trails.start(0, 0, spineBone, false);
    sayVoice(0);
}

// Unlike jumpShotInto(), this leaves unhitTimer alone, so the volley brings no unhittable time of
// its own.
void Cj100::startVolley() {
    startShotMove(WeaponBlow, volleyClip);
    shotCooldown = noShotTime;
    shotFired = false;
}

void Cj100::backToWaiting() {
    absorbRootMotion();
    thinkTimer = 0.0f;
    blendWeight = 1.0f;
    status = Waiting;
    playGuardFromStart();
    finishPose();
    recentreRoot();
    // The cooldown set at the start of the shot begins again here, so noShotTime counts from the
    // end of the move.
    shotCooldown = noShotTime;
}

bool Cj100::poseOwnStatus() {
    int clip = -2;
    switch (status) {
    case Fighting: clip = punchClip[attackIndex & 1]; break;
    case Entering: clip = entranceClip[entranceKind & 1]; break;
    case Jump: clip = jumpClip; break;
    case WeaponBlow: clip = volleyClip; break;
    default: return false;
    }
    // A negative clip leaves the pose alone but still answers true, so poseFrameStatus() does not
    // run for his own statuses.
    if (clip >= 0) playClip(clip, clipInfo(clip).runTime);
    return true;
}

void Cj100::stepStatus() {
    switch (status) {
    case Walking:
    case Waiting: stepWalkOrWait(); break;
    case Turning: stepTurnClip(); break;
    case IsHit: stepFall(); break;
    case Rising: stepRising(); break;
    case Fighting: stepFighting(); break;
    case Dying: stepFade(); break;
    case Entering: stepEntrance(); break;
    case Jump: stepJumpShot(); break;
    case WeaponBlow: stepVolley(); break;
    default: break;
    }
}

void Cj100::stepFighting() {
    const int clip = punchClip[attackIndex & 1];
    ClipInfo& c = clipInfo(clip);
    c.runTime += world->worldDt;
    // A negative clip ends the punch on its first step, so he is not held in Fighting by a clip
    // that cannot run.
    if (clip >= 0 && c.runTime <= c.end) return;
    toWaiting(0.0f);
    trails.stopAll();
}

// While the punch is between its hit marks, both hands strike every frame; a hero ignores the
// repeated id while it is still reeling. The second punch also hits other enemies.
void Cj100::buildBlow() {
    if (status != Fighting) return;
    const int i = attackIndex & 1;
    const ClipInfo& c = clipInfo(punchClip[i]);
    // Both ends are exclusive: with marks at 0.25 and 0.5 he strikes at 0.3 but not at exactly
    // 0.25 or 0.5.
    if (!(c.runTime > c.hitTime && c.runTime < c.endHit)) return;
    blow = Blow{};
    blow.power = punchPower[i];
    blow.blowId = i;
    blow.count = 2;
    blow.sources[0] = bonePosition(rHandBone);
    blow.sources[1] = bonePosition(lHandBone);
    blow.facing = facing;
    blow.radius = punchRadius[i];
    deliverBlow(blow, i == 1, -1);
}

void Cj100::stepJumpShot() {
    ClipInfo& c = clipInfo(jumpClip);
    if (jumpClip < 0 || c.runTime > c.end) {
        backToWaiting();
        moveLanded = false;
        trails.stopAll();
        return;
    }
    if (!shotFired && c.runTime > c.hitTime) {
        fireFrom(rHandBone);
        shotFired = true;
        logInfo("cj100 jump-shot");
    }
    // endHit serves as both marks: the clip holds there while he is in the air, and fallGateOpen()
    // lets him drop once the clip is past it. Within jumpShotGroundEps of the floor the clip runs
    // on to its end, which brings backToWaiting().
    if (stepAirborneMove(c, c.endHit, c.endHit, jumpShotGroundEps, jumpShotVy0)) landingPuffs();
}

void Cj100::stepVolley() {
    ClipInfo& c = clipInfo(volleyClip);
    c.runTime += world->worldDt;
    // One flag covers both hands, so the two missiles leave in the same step and no more follow in
    // this volley.
    if (!shotFired && c.runTime > c.hitTime) {
        fireFrom(rHandBone);
        fireFrom(lHandBone);
        shotFired = true;
        logInfo("cj100 missile volley");
    }
    if (volleyClip < 0 || c.runTime > c.end) backToWaiting();
}

void Cj100::stepRising() {
    const int clip = clipIds.rise[hitKind == 5 ? 1 : 0];
    ClipInfo& r = clipInfo(clip);
    r.runTime += world->worldDt;
    if (clip >= 0 && r.runTime <= r.end) return;
    absorbRootMotion();
    thinkTimer = 0.0f;
    // The division is done in float: with a maxLife of 100 the limit is 33.3, so a life of 33 goes
    // into the jump-shot and 34 back to waiting.
    if (float(maxLife) / 3.0f > float(life)) {
        status = Jump;
        facing = wantedFacing;
        ClipInfo& j = clipInfo(jumpClip);
        j.runTime = j.start;
        playClip(jumpClip, j.runTime);
        jumpShotInto(1.0f);
        logInfo("cj100 rises into a jump-shot (life {})", life);
    } else {
        status = Waiting;
        playGuardFromStart();
        hitKind = 0;
    }
    finishPose();
    recentreRoot();
}

void Cj100::stepEntrance() {
    const int clip = entranceClip[entranceKind & 1];
    ClipInfo& c = clipInfo(clip);
    c.runTime += world->worldDt;
    if (clip >= 0 && c.runTime <= c.end) {
        if (entranceVoicePending && entranceKind == 0) {
            playVoice(1);
            entranceVoicePending = false;
        }
        return;
    }
    blendWeight = 1.0f;
    status = Waiting;
    absorbRootMotion();
    playGuardFromStart();
    finishPose();
    recentreRoot();
    // The fall starts anew from the height the entrance ends at, without the speed or time
    // gathered during it.
    fallVy = fallTime = 0.0f;
    fallY0 = position.y;
    entranceVoicePending = false;
    logInfo("cj100 entered");
    world->debugEvent("cj100 entered");
}

// While this is false, stepVertical() does not let him drop: a hit reaction holds his height until
// hitTime, the first punch until endHit, and the jump until the clip is past endHit. The second
// punch lets him fall at any time.
bool Cj100::fallGateOpen() {
    switch (status) {
    case IsHit: {
        const ClipInfo& c = clipInfo(hitKind >= 0 && hitKind < 6 ? clipIds.hit[hitKind] : -1);
        return c.runTime >= c.hitTime;
    }
    case Fighting:
        if ((attackIndex & 1) == 1) return true;
        return clipInfo(punchClip[0]).runTime >= clipInfo(punchClip[0]).endHit;
    case Jump: return clipInfo(jumpClip).runTime > clipInfo(jumpClip).endHit;
    default: return true;
    }
}

void Cj100::stepCounterTimers(float dt) {
    // Each clock stops once it reaches its limit, which is enough for the >= tests in hit().
    // Boss::update() calls this on every step, whatever the status.
    if (sinceLastHit < comboWindow) sinceLastHit += dt;
    if (comboDuration < comboMin) comboDuration += dt;
}

void Cj100::stepOwnEffects(float dt) {
    trails.update(dt, limbPosition);
}

void Cj100::onWalkStart() {
    playVoice(3);
    footstep[0] = footstep[1] = false;
}

// A footstep voice as the walk clip passes its two marks, once each per loop.
void Cj100::onWalkClip(float now, bool looped) {
    // A looped clip is back at its start, so the marks are tested again from the next step.
    if (looped) {
        footstep[0] = footstep[1] = false;
        return;
    }
    const ClipInfo& c = clipInfo(clipIds.walk);
    const float marks[2] = {c.hitTime, c.endHit};
    for (int i = 0; i < 2; ++i) {
        if (!footstep[i] && now > marks[i]) {
            footstep[i] = true;
            playVoice(4);
        }
    }
}

}  // namespace vexa::gameplay
