// The enemy's stage step: one fixed sequence that no status leaves early. Clocks and effects,
// the clip blend, the seat, the pose of the status, body collision, turning and the control of
// the status (where statuses change), head turn, height and feet, blows and bookkeeping.
#include "gameplay/enemies/enemy.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "gameplay/heroes/hero.h"
#include "state/game_context.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

// The step's markers, for comparing two runs step by step.
void traceMarker(const char* marker) {
    static EnvSwitch onSwitch("VEXA_TRACE");
    const bool on = onSwitch.set();
    if (on) logInfo("{}", marker);
}

}  // namespace

// Runs one step in an order the parts depend on. The pose is sampled at the clip times left by the
// step before, then the body collides, and only then does control advance the clips and change the
// status. Height, feet and blows follow, so they work with the new status and the moved position.
// The pelvis is read back late, which means that everything earlier in the step, the seat
// included, still sees the pelvis of the previous step.
void Enemy::update() {
    const float dt = world->worldDt;
    stepFlashes();
    facingCos = std::cos(facing);
    facingSin = std::sin(facing);
    fx::ParticleEmitter::update(bloodEmitter.get(), dt);

    // The weight is not capped here, and poseForStatus relies on it passing 1 to let a runner
    // start moving.
    blendWeight += ai.blendRate * dt * (hitBlendActive ? hitEndBlendSpeed : 1.0f);
    stepSeatOffset();
    logStatusLine();
    // A negative gunClock is a countdown: it rises towards zero and stops once it is no longer
    // negative.
    if (gunClock < 0.0f) gunClock += dt;
    if (unhitTimer > 0.0f) unhitTimer -= dt;
    fadeGunLight();
    if (ai.pause.mode == 3 && (status == Walking || status == Waiting)) {
        pauseTimer += dt;
        if (pauseTimer > ai.pause.period) pauseTimer = 0.0f;
    }

    poseForStatus();
    traceMarker("trace e pose");
    // Kept before pelvisPosition is refreshed near the end of the step, because the spacing
    // measures an enemy's movement as the distance between the two.
    previousPelvis = pelvisPosition;
    finishPose();

    traceMarker("trace e planes");
    // An entrance may start inside or behind geometry, so the body does not collide until its clip
    // has passed collisionAfter.
    if (status != Entering || clipInfo(clipIds.entrance).runTime > entrance.collisionAfter) collideBody();

    traceMarker("trace e control");
    // Control may change the status, yet the mask for turning afterwards refers to the status the
    // step began with. Fighting is 8, so it is enabled by bit 8 of the mask.
    const int before = status;
    if (!directionAfterControl && !isFacingLocked()) turnTowardTarget();
    if (heldWeapon == -1 && (!weaponGrab.types.empty() || weaponGrab.anyType) && (status == Waiting || status == Walking)) {
        grabWeapon(weaponGrab.types, weaponGrab.anyType);
    }
    controlByStatus();
    if (directionAfterControl && ((directionAfterControlStatuses >> before) & 1u) && !isFacingLocked()) {
        turnTowardTarget();
    }
    stepHeadTurn();
    updateEngagement();

    traceMarker("trace e y");
    // A seated dancer keeps its height, since the floor and ceiling steps would move it off the
    // prop. Once stepSeatOffset clears the target, the normal height steps take over again.
    const bool seated = status == Dancing && seatProp >= 0 &&
                        (seatTarget.x != 0.0f || seatTarget.y != 0.0f || seatTarget.z != 0.0f);
    if (!seated && status != Entering) {
        stepHeight();
        stepCeiling();
    }
    // Taken after the height steps, so the feet are placed with this step's final position.
    modelOffset = position + rootOffset;
    const bool entering = status == Entering && clipInfo(clipIds.entrance).runTime <= entrance.collisionAfter;
    liftFeet(isGrounded(), groundY - def().translationY, !seated && !entering);

    traceMarker("trace e hit");
    stepBlows();
    shadowHeight = groundY - def().translationY + 0.012f;
    // Both clocks stop soon after reaching their thresholds, so they tell whether the time has
    // passed, not how long ago.
    if (counterReact.enabled) {
        if (sinceLastHit < counterReact.comboWindow) sinceLastHit += dt;
        if (comboDuration < counterReact.comboMin) comboDuration += dt;
    }
    // Refreshed after the last change to the pose, for the fall clocks below and for the next
    // step.
    pelvisPosition = bonePosition(pelvisBone);

    traceGuard();
    measureHeroes();
    if (hitBlendFrames > 0) traceHitBlend(false);
    tracePose();
    keepFallBookkeeping();
    stepMotionBlur();
}

// Writes at most one line per 10 units of stage time. The distance is logged as 0 when nearestHero
// is no valid index.
void Enemy::logStatusLine() {
    statusLogTimer += world->worldDt;
    if (statusLogTimer <= 10.0f) return;
    statusLogTimer = 0.0f;
    const bool valid = nearestHero >= 0 && nearestHero < int(world->heroes.size()) && nearestHero < 4;
    logDebug("enemy {} status {} pos ({:.1f},{:.1f},{:.1f}) life {} d2 {:.1f}", def().id, enemyStatusName(status),
             pelvisPosition.x, pelvisPosition.y, pelvisPosition.z, life,
             valid ? heroDistSq[nearestHero] : 0.0f);
}

// Samples the status's clip at its running time; some statuses move the enemy.
void Enemy::poseForStatus() {
    const float dt = world->worldDt;
    const float k = world->k;
    const CharacterDef& d = def();
    // At facing 0 forward is -z, and at a quarter turn it is -x. Steps back subtract this vector.
    const Vec3 forward{-std::sin(facing), 0.0f, -std::cos(facing)};
    const auto sample = [this](int clip) {
        // A negative clip index leaves the pose as it was.
        if (clip >= 0) playClip(clip, clipInfo(clip).runTime);
    };
    const auto hitClip = [this](int kind) { return kind >= 0 && kind < 6 ? clipIds.hit[kind] : -1; };
    switch (status) {
    case Walking:
        sample(clipIds.walk);
        position = position + forward * (d.speeds.walk * dt);
        break;
    case Turning:
        sample(clipIds.turn);
        break;
    case Waiting:
        stepGuardOrWalk(dt);
        break;
    case IsHit:
        sample(hitClip(hitKind));
        // A moving hit shifts the enemy by a distance per step scaled with k, while the plain hits
        // below use a speed times dt. Of those, kinds 0 and 1 push it back, kind 3 pushes it
        // forward, and the others leave it in place.
        if (movingHit) {
            position = position - forward * ((hitKind == 4 ? d.fall.isHitH[0] : d.fall.isHitH[1]) * k);
        } else if (hitKind == 0 || hitKind == 1) {
            position = position - forward * (d.speeds.moveHit * dt);
        } else if (hitKind == 3) {
            position = position + forward * (d.speeds.moveHit * dt);
        }
        break;
    case Rising:
        // Rising reuses the hitKind of the fall: 4 gives the first rise clip and 5 the second,
        // with other values clamped to these two.
        sample(clipIds.rise[std::clamp(hitKind - 4, 0, 1)]);
        break;
    case Held:
        sample(hitKind != 0 ? clipIds.hitHeld[std::clamp(hitKind - 1, 0, 1)] : clipIds.held[heldFromBehind ? 1 : 0]);
        break;
    case Taked: {
        // Entries from 2 up belong to takingType: type 0 uses entry 2 and type 6 entry 8, with the
        // clamp keeping odd values inside that range.
        const int clip = clipIds.hitHeld[std::clamp(2 + takingType, 2, 8)];
        // Until the clip's clock has left its start, the previous pose is kept.
        if (clipInfo(clip).runTime != clipInfo(clip).start) sample(clip);
        // Thrown back, the body is pushed on through the ballistic part of its flight.
        if (movingHit && takingType >= 0 && takingType <= 2) position = position - forward * (d.fall.takedH[takingType] * k);
        // The slide towards the holding point runs over several steps and ends when moveToward
        // reports true.
        if (slideToHold && moveToward(slidePoint, false)) slideToHold = 0;
        break;
    }
    case Dancing:
        sample(clipIds.idle[idleIndex & 1]);
        break;
    case Fighting:
        sample(attackIndex >= 0 && size_t(attackIndex) < attacks.size() ? attacks[size_t(attackIndex)].clip : -1);
        break;
    case Dying:
        // The body is held on the clip's last frame, whatever the running time, while stepFade
        // runs the status.
        if (dyingClip >= 0) playClip(dyingClip, clipInfo(dyingClip).end);
        break;
    case Entering:
        sample(clipIds.entrance);
        break;
    case Jump:
        if (jumpKind == 1) {
            sample(clipIds.platformJump);
        } else if (jumpKind == 2) {
            sample(clipIds.hop);
            const ClipInfo& c = clipInfo(clipIds.hop);
            // The hop carries the enemy backwards only between the hitTime and endHit marks. At
            // speed 3 and dt 0.02 that is 0.06 a step.
            if (c.runTime > c.hitTime && c.runTime < c.endHit) position = position - forward * (hop.speed * dt);
        } else {
            sample(attackIndex >= 0 && size_t(attackIndex) < attacks.size() ? attacks[size_t(attackIndex)].leadInClip
                                                                              : -1);
        }
        break;
    case Running:
        if (retreating) {
            sample(clipIds.retreat);
        } else {
            sample(clipIds.run);
            // The run moves the body only once the fade is over, so it does not slide while still
            // blending out of the last pose. The clip's clock advances here because this status is
            // controlled by stepAi, which it shares with walking and waiting.
            if (blendWeight > 1.0f) position = position + forward * (d.speeds.run * dt);
            ClipInfo& c = clipInfo(clipIds.run);
            c.runTime += dt;
            if (c.runTime > c.end) c.runTime = c.start;
        }
        break;
    case Taking:
        sample(clipIds.taking);
        break;
    case Reacting:
        sample(clipIds.reacting);
        break;
    case TakingWeapon:
        sample(clipIds.takingWeapon);
        break;
    case WeaponBlow:
        sample(clipIds.weaponBlow);
        break;
    case Defense:
        sample(clipIds.defense);
        position = position - forward * (d.speeds.moveHit * dt);
        break;
    case Joking:
        sample(clipIds.idle[0]);
        break;
    case Sleeping:
        sample(clipIds.guard);
        break;
    default:
        break;
    }
}

// The status is read once, so a handler that changes it does not set off the new status's handler
// until the next step. A running enemy goes to the AI unless it is retreating.
void Enemy::controlByStatus() {
    switch (status) {
    case Walking:
    case Waiting:
    case Helicopter:
        stepAi();
        break;
    case Turning:
        stepTurnClip();
        break;
    case IsHit:
        stepFall();
        break;
    case Rising:
        stepRise();
        break;
    case Fighting:
        stepFight();
        break;
    case Dying:
        stepFade();
        break;
    case Entering:
        stepEntering();
        break;
    case Jump:
        stepJump();
        break;
    case Running:
        if (retreating) {
            stepRetreat();
        } else {
            stepAi();
        }
        break;
    case Held:
        stepHeld();
        break;
    case Taked:
        stepThrownFlight();
        break;
    case Taking:
        stepClipToWaiting(clipIds.taking);
        break;
    case Reacting:
        stepClipToWaiting(clipIds.reacting);
        break;
    case Defense:
        stepDefense();
        break;
    case TakingWeapon:
        stepTakeWeapon();
        break;
    case WeaponBlow:
        // An enemy with a gun has its own control for this status; the others simply play the clip
        // to its end.
        if (gun.enabled) {
            stepGun();
        } else {
            stepWeaponBlowClip();
        }
        break;
    case Dancing:
    case Joking:
    case Sleeping:
        stepIdle();
        break;
    default:
        break;
    }
}

// A clip index of -1 returns the enemy to Waiting in the same call, so a status without a clip
// cannot hold it.
void Enemy::stepClipToWaiting(int clip) {
    ClipInfo& c = clipInfo(clip);
    c.runTime += world->worldDt;
    if (clip < 0 || c.runTime > c.end) toWaiting(1.0f);
}

void Enemy::stepWeaponBlowClip() {
    ClipInfo& c = clipInfo(clipIds.weaponBlow);
    c.runTime += world->worldDt;
    if (clipIds.weaponBlow < 0 || c.runTime > c.end) {
        toWaiting(1.0f);
        // Without this the enemy would go on turning towards a direction wanted before the blow.
        wantedFacing = facing;
    }
}

void Enemy::stepEntering() {
    ClipInfo& c = clipInfo(clipIds.entrance);
    // Keeps the time before the advance, so entranceTime and the new runTime enclose the span this
    // step covers.
    entranceTime = c.runTime;
    c.runTime += world->worldDt;
    if (clipIds.entrance < 0 || c.runTime > c.end) endEntrance();
}

// Sets the flag and never clears it here: one active step is enough. Defense counts only when
// defense.enabled is off, and Joking follows the idle's own setting.
void Enemy::updateEngagement() {
    bool active = status != Waiting && status != Dancing && status != Sleeping && status != Joking;
    if (status == Defense) active = !defense.enabled;
    if (status == Joking) active = idle.countsAsActive;
    if (active) engaged = 1;
}

// The falling and landing clocks read by the draw's body-on-ground correction.
void Enemy::keepFallBookkeeping() {
    const float dt = world->worldDt;
    const bool falling = status == IsHit && (hitKind == 4 || hitKind == 5);
    const bool fallDeath = status == Dying && dyingClip >= 0 && (dyingClip == clipIds.hit[4] || dyingClip == clipIds.hit[5]);
    // Kinds other than 4 and 5 fall back to clip 4, which keeps the index valid when the enemy is
    // not falling.
    const int reference = clipIds.hit[hitKind == 4 || hitKind == 5 ? hitKind : 4];
    const ClipInfo& r = clipInfo(reference);
    // A fall counts as landed when the body is within 0.2 of the ground and the clip is past its
    // hitTime; both are needed, as either can come first. A death in a fall clip counts as landed
    // at once.
    const bool down = fallDeath || (falling && groundY + 0.2f > pelvisPosition.y + footToPelvis && r.runTime > r.hitTime);
    fallClock += dt;
    if (!falling && !fallDeath) {
        landedTime = -1e9f;
    } else if (down) {
        landedTime = std::max(0.0f, landedTime) + dt;
    } else {
        // Negative values give the time left until landing: hitTime 0.8 and runTime 0.5 give -0.3.
        // A body still in the air past hitTime stays at -0.001, so the sign alone tells falling
        // from landed, and the landed clock starts from 0.
        landedTime = std::min(-0.001f, -(r.hitTime - r.runTime));
    }
    if (status == Rising && !falling) {
        riseTime = std::max(0.0f, riseTime) + dt;
    } else {
        riseTime = -1.0f;
        // The list lasts through a fall and the rise after it, and is emptied in any other status.
        if (!falling) stepList.clear();
    }
}

void Enemy::stepMotionBlur() {
    if (hasMotionBlur) stepMotionBlurLevel(motionBlurNow(), world->worldDt);
}

}  // namespace vexa::gameplay
