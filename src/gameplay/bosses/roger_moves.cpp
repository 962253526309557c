// Roger's moves on foot: the statuses he poses and steps, the punch, the combo, the missile
// shot, the jump that ends in it, their blows, his fall gates and his traces.
#include "gameplay/bosses/roger.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "gameplay/heroes/hero.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

// Poses and steps the moves he makes on foot and turns them into blows. stepStatus() advances the
// clip of the current status, while the missile shot is stepped from buildBlow(); both return him
// to Waiting through backToWaiting() when a move is over. The jump does not go back to Waiting but
// passes into the missile shot. attackIndex (0 punch, 1 combo, 2 missile), comboStep and the
// clips' runTime are the state that stepping, blows and fall gates share.
bool Roger::poseOwnStatus() {
    int clip = -2;
    switch (status) {
    case Fighting: clip = attackClipOf(attackIndex); break;
    case Jump: clip = jumpClip; break;
    case Helicopter: clip = heliClip; break;
    case Held:
    case Taked:
    case Defense: poseForStatus(); return true;
    default: return false;
    }
    // A clip he lacks leaves the pose as it was, but the status still counts as handled.
    if (clip >= 0) playClip(clip, clipInfo(clip).runTime);
    return true;
}

void Roger::stepStatus() {
    switch (status) {
    case Walking:
    case Waiting: stepAi(); break;
    case Turning: stepTurnClip(); break;
    case IsHit: stepFall(); break;
    case Rising: stepRise(); break;
    case Fighting: stepFighting(); break;
    case Jump: stepJumpMove(); break;
    case Dying: stepFade(); break;
    case Defense: stepDefense(); break;
    case Helicopter: stepHelicopter(); break;
    // Held and thrown he runs the enemy's steps: the hold's clip and escape, the throw's flight,
    // landing and rise (without them a thrown Roger lay in the air for good, out of every blow).
    case Held: stepHeld(); break;
    case Taked: stepThrownFlight(); break;
    default: break;
    }
}

// The punch and the combo; the missile shot steps after the foot lift.
void Roger::stepFighting() {
    if (attackIndex != 0 && attackIndex != 1) return;
    const float dt = world->worldDt;
    if (attackIndex == 0) {
        ClipInfo& c = clipInfo(punchClip);
        c.runTime += dt;
        // A missing clip ends the attack on its first step, so he cannot stay stuck in Fighting.
        if (punchClip < 0 || c.runTime > c.end) backToWaiting(false);
        return;
    }
    ClipInfo& c = clipInfo(comboClip);
    c.runTime += dt;
    const ComboDef* combo = comboDescription();
    if (!combo) {
        if (comboClip < 0 || c.runTime > c.end) backToWaiting(false);
        return;
    }
    const int n = int(combo->blows.size());
    // Each blow ends at its own time and at most one is passed per step. With ends at 0.5, 0.9 and
    // 1.4, passing 0.5 moves comboStep from 0 to 1, and passing 1.4 makes it 3, which sends him
    // back to waiting.
    const int s = std::min(comboStep, n - 1);
    if (c.runTime <= combo->blows[size_t(s)].end) return;
    ++comboStep;
    if (comboStep < n) {
        sayVoice(-1);
    } else {
        backToWaiting(false);
    }
}

void Roger::stepMissile() {
    ClipInfo& c = clipInfo(missileClip);
    c.runTime += world->worldDt;
    if (missileClip < 0 || c.runTime > c.end) {
        backToWaiting(true);
        return;
    }
    // Fires on the first step past hitTime. The flag is cleared again while the clip is at or
    // before hitTime, which arms the next shot.
    if (c.runTime > c.hitTime) {
        if (!missileFired) fireMissile();
        missileFired = true;
    } else {
        missileFired = false;
    }
}

void Roger::stepJumpMove() {
    ClipInfo& c = clipInfo(jumpClip);
    // The same fields as in startMissile() are set here, but missileCooldown is left alone, so a
    // jump's shot does not delay the long-range one.
    if (jumpClip < 0 || c.runTime > c.end) {
        // Every jump ends in a missile shot.
        absorbRootMotion();
        thinkTimer = 0.0f;
        status = Fighting;
        attackIndex = 2;
        startClip(missileClip);
        inFlight = false;
        jumpLanded = false;
        return;
    }
    const bool landedNow = withinGround(0.15f);
    // The clip stands still only while he is in the air past hitTime and has not landed yet. That
    // holds the flight pose however long the fall takes; touching the ground lets the time run on
    // to the clip's end.
    if (c.runTime < c.hitTime || landedNow || landedNow != jumpLanded) c.runTime += world->worldDt;
    if (landedNow) {
        inFlight = false;
        if (c.runTime > c.hitTime && !jumpLanded) {
            jumpLanded = true;
            placeDustAtBones({"rFoot", "lFoot"});
        }
    } else if (c.runTime >= c.hitTime && !inFlight) {
        // The flight starts once, on the first step off the ground at or after hitTime, with
        // fallY0 as its starting height. fallGateOpen() opens for Jump at the same hitTime.
        fallY0 = position.y;
        inFlight = true;
        fallVy = 0.048f;
        fallTime = 0.0f;
    }
}

void Roger::buildBlow() {
    // stepMissile() may end the shot and set Waiting, so status is tested again before any blow is
    // built.
    if (status == Fighting && attackIndex == 2) stepMissile();
    if (status != Fighting) return;
    if (attackIndex == 1) comboBlow();
    if (attackIndex == 0) punchBlow();
}

void Roger::comboBlow() {
    const ComboDef* combo = comboDescription();
    if (!combo) return;
    const float t = clipInfo(comboClip).runTime;
    // One window covers the whole combo, from the first blow's start to endHitTime; comboStep
    // picks which blow is dealt inside it.
    if (!(t > combo->blows[0].start && t < combo->endHitTime)) return;
    const int s = std::min(comboStep, int(combo->blows.size()) - 1);
    const ComboBlowDef& b = combo->blows[size_t(s)];
    // Limb 1 is the left hand, 2 the right foot, 3 the left foot and any other value the right
    // hand.
    const int bone = b.limb == 1 ? lHandBone : b.limb == 2 ? rFootBone : b.limb == 3 ? lFootBone : rHandBone;
    blow = Blow{};
    blow.power = b.power;
    // The id is the step, so the blows of one combo carry different ids.
    blow.blowId = s;
    blow.count = 1;
    blow.sources[0] = bonePosition(bone);
    blow.facing = facing;
    blow.radius = 0.2f;
    deliverBlow(blow, false, -1);
}

// The bazooka swung as a club: the hand and a point 0.8 m along the hand's third axis.
void Roger::punchBlow() {
    const ClipInfo& c = clipInfo(punchClip);
    if (!(c.runTime > c.hitTime && c.runTime < c.endHit)) return;
    blow = Blow{};
    blow.power = 8;
    blow.blowId = 0;
    blow.count = 2;
    blow.sources[0] = bonePosition(rHandBone);
    blow.sources[1] = boneMatrix(rHandBone).transformPoint(Vec3{0.0f, 0.0f, 0.8f});
    blow.facing = facing;
    blow.radius = 0.0f;
    deliverBlow(blow, false, -1);
}

float Roger::shadowLevel() const {
    // The ground may be far below the cabin, so the level is taken 1.03 under the pelvis, as the
    // constructor does for shadowHeight.
    if (status == Helicopter) return pelvisPosition.y - 1.03f;
    return Boss::shadowLevel();
}

bool Roger::fallGateOpen() {
    switch (status) {
    case IsHit: {
        // Only kinds 0 to 5 index the hit clips; any other asks for clip -1.
        const ClipInfo& c = clipInfo(hitKind >= 0 && hitKind < 6 ? clipIds.hit[hitKind] : -1);
        return c.runTime >= c.hitTime;
    }
    case Held:
    case Helicopter:
        // The carrier or the holder keeps him up; a fall afterwards starts from rest.
        airborne = 0;
        return false;
    case Taked: {
        // The index stays within 2 to 8: takingType 3 gives 5, while 7 would give 9 and is held at
        // 8.
        const ClipInfo& c = clipInfo(clipIds.hitHeld[std::clamp(2 + takingType, 2, 8)]);
        return c.runTime >= c.hitTime;
    }
    case Fighting:
        if (attackIndex != 0) return true;
        // During a punch the gate stays shut until endHit, the end of the time in which
        // punchBlow() can strike.
        return clipInfo(punchClip).runTime >= clipInfo(punchClip).endHit;
    case Jump: return clipInfo(jumpClip).runTime >= clipInfo(jumpClip).hitTime;
    default: return true;
    }
}

void Roger::afterVertical() {
    static EnvSwitch traceSwitch("VEXA_TRACE_ENEMYY");
    if (!traceSwitch.set()) return;
    const int hitClip = hitKind >= 0 && hitKind < 6 ? clipIds.hit[hitKind] : -1;
    const float hitTime = status == IsHit ? clipInfo(hitClip).runTime : -1.0f;
    logInfo("enemyy: {} t={:.4f} {} blow={} hit={} ht={:.3f} y={:.4f} h={:.4f} low={:.4f} feet {:.4f} {:.4f} at={:.3f},{:.3f}",
            def().id, world->stageClock, enemyStatusName(status), attackIndex, hitKind, hitTime, position.y, groundY,
            lowestBodyY(), bonePosition(lFootBone).y, bonePosition(rFootBone).y, pelvisPosition.x, pelvisPosition.z);
}

void Roger::endOfStep() {
    static EnvSwitch traceSwitch("VEXA_TRACE_ROGER");
    const std::optional<std::string> value = traceSwitch.value();
    if (!value) return;
    ++traceCount;
    // The value "every" logs each step; any other logs when the count divides by eight, at steps
    // 8, 16 and so on.
    if (*value == "every" || traceCount % 8 == 0) traceRoger();
}

void Roger::traceRoger() const {
    // Reads clips directly with a range check, so a clip he lacks logs as 0.
    const auto timeOf = [this](int clip) { return clip >= 0 && clip < clipCount() ? clips[size_t(clip)].runTime : 0.0f; };
    const Mat4 p = pelvisBone >= 0 ? pose.world[size_t(pelvisBone)] : Mat4();
    logInfo("roger trace t={:.2f} status {} blow {} passive {} step {} walk.t {:.2f} guard.t {:.2f} turn.t {:.2f} "
            "blend {:.2f} nblend {} rot {:.2f} dir {:.2f} place {:.2f} pelvis yaw {:.2f} {:.2f} {:.2f} aim {:.3f} "
            "{:.2f} at ({:.3f},{:.3f},{:.3f})",
            world->stageClock, enemyStatusName(status), attackIndex, inactive ? "true" : "false", stepTurning ? 1 : 0,
            timeOf(clipIds.walk), timeOf(clipIds.guard), timeOf(clipIds.turn), blendWeight, blendFromClip, facing,
            wantedFacing, yaw, std::atan2(p.m[0], p.m[2]), std::atan2(p.m[4], p.m[6]), std::atan2(p.m[8], p.m[10]),
            twist, aimWeight, pelvisPosition.x, pelvisPosition.y, pelvisPosition.z);
}

}  // namespace vexa::gameplay
