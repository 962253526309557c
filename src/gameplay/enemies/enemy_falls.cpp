// What follows a hit: the hit clip to its end, the knock-down that holds in the air until the
// ballistic drop nears the floor, the landing, the rise, the common end of those clips, the
// death fade and the end of a defense clip.
#include "gameplay/enemies/enemy.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "state/game_context.h"

#include <algorithm>

namespace vexa::gameplay {

// Takes an enemy from a hit back to its guard, or to death. In stepFall, kinds 0 to 3 play their
// clip and return to Waiting, while kinds 4 and 5 wait in the air for the floor and then pass to
// Rising, which stepRise ends in Waiting. Both call finishHitClip while the old status still
// stands, since it reads the status. stepFade counts a fade of one second and then marks the enemy
// removed; stepDefense closes a defense clip in the same way as a rise.
void Enemy::stepFall() {
    const float dt = world->worldDt;
    const int kind = std::clamp(hitKind, 0, 5);
    const int clip = clipIds.hit[kind];
    ClipInfo& c = clipInfo(clip);
    if (clip < 0 || c.runTime > c.end) {  // a missing hit clip has ended
        if (life <= 0) {
            die();
            // Life may have gone below zero. The return below skips the common ending, so a dead
            // enemy is not set to Rising or Waiting here.
            life = 0;
            dyingClip = clip;
            fx::ParticleEmitter::stop(bloodEmitter.get());
            return;
        }
        absorbRootMotion();
        finishHitClip();
        if (kind >= 4) {
            // hitKind itself is changed, not just the index, because stepRise works out its clip
            // from hitKind again: 4 picks rise clip 0 and 5 picks clip 1.
            if (forcedRiseForward && hitKind == 4) hitKind = 5;
            status = Rising;
            ClipInfo& rise = clipInfo(clipIds.rise[hitKind - 4]);
            rise.runTime = rise.start;
            playClip(clipIds.rise[hitKind - 4], rise.runTime);
        } else {
            status = Waiting;
            playGuardFromStart();
        }
        thinkTimer = 0.0f;
        finishPose();
        recentreRoot();
        movingHit = 0;
        fx::ParticleEmitter::stop(bloodEmitter.get());
        return;
    }
    if (kind < 4) {
        c.runTime += dt;
        return;
    }
    fx::ParticleEmitter::setPosition(bloodEmitter.get(), bonePosition(headBone) + position + rootOffset);
    // footToPelvis comes from stepHeight, and adding the pelvis height gives back the body's
    // lowest point. With the floor at 0, a lowest point of 0.15 is near and 0.25 is not.
    const bool nearFloor = groundY + 0.2f > pelvisPosition.y + footToPelvis;
    // Once set past the hit mark, this stays set even if the clip lifts the body again, so the
    // clip cannot stall after touching down.
    fallGrounded = heightFromClip && c.runTime > c.hitTime && (fallGrounded || nearFloor);
    // Holds the clip in the air: with a hit mark at 0.4, the clock stops at the first time at or
    // past it until the floor is near.
    if (c.runTime < c.hitTime || nearFloor || fallGrounded) c.runTime += dt;
    if (nearFloor) {
        movingHit = 0;
        // Limits dust and sound to the first 0.2 after the hit mark, and dust still running blocks
        // a second start.
        if (c.runTime > c.hitTime && c.runTime < c.hitTime + 0.2f && dustTime >= 0.35f) {
            fx::ParticleEmitter::stop(bloodEmitter.get());
            startLandingDust();
            world->playSound(SoundFall);
        }
        return;
    }
    // movingHit makes this happen once per drop; setting the speed and start height on every step
    // would restart the fall each time.
    if (c.runTime >= c.hitTime && !movingHit) {
        movingHit = 1;
        fallVy = def().fall.isHit[kind == 4 ? 0 : 1];
        fallY0 = position.y;
        fallTime = 0.0f;
    }
}

void Enemy::stepRise() {
    // Keeps the index within the two rise clips, so a kind below 4 uses the first.
    const int k = std::clamp(hitKind - 4, 0, 1);
    const int clip = clipIds.rise[k];
    ClipInfo& r = clipInfo(clip);
    if (riseAir[k].present && clip >= 0) {
        // The flip-rise: the clip leaves the floor, flies and lands as its airborne profile says.
        const bool wasFlying = movingHit;
        const bool wasLanded = flipLanded;
        // No time is added to the clip in this branch; that is left to stepAirborne.
        const bool ended = stepAirborne(clip, riseAir[k]);
        if (movingHit && !wasFlying) {
            logDebug("enemy {} flip-rise airborne: t {:.3f} vy0 {:.2f} y {:.2f}", def().id, r.runTime, fallVy, position.y);
        }
        if (flipLanded && !wasLanded) logDebug("enemy {} flip-rise lands: t {:.3f}", def().id, r.runTime);
        if (!ended) return;
    } else {
        r.runTime += world->worldDt;
        if (clip >= 0 && r.runTime <= r.end) return;
    }
    finishHitClip();
    status = Waiting;
    thinkTimer = 0.0f;
    absorbRootMotion();
    playGuardFromStart();
    finishPose();
    recentreRoot();
    flipLanded = 0;
    hitKind = 0;
    // Runs last, when the status, pose and hitKind already describe a standing enemy.
    onRisen();
}

void Enemy::finishHitClip() {
    if (status == IsHit && (hitKind == 4 || hitKind == 5)) {
        world->debugEvent("enemy fall end");
    } else if (status == Rising) {
        world->debugEvent("enemy rise end");
    } else {
        world->debugEvent("enemy hit end");
    }
    traceHitBlend(true);
    static EnvSwitch noBlendSwitch("VEXA_NO_HITEND_BLEND");
    const bool noBlend = noBlendSwitch.set();
    // A blend starts only if the current status has a clip to blend with.
    if (hitEndBlend && !noBlend && clipForStatus() >= 0) {
        blendWeight = 0.0f;
        hitBlendActive = 1;
    }
}

void Enemy::stepFade() {
    const bool corpseFlag = world->context && world->context->corpseFade;
    dyingTime += world->worldDt;
    if (dyingTime > 1.0f) {
        dyingTime = 1.0f;
        removed = 1;
        corpseKept = corpseFlag ? 1 : 0;
        if (corpseFlag) corpseBlend = 1.0f;
    } else if (corpseFlag) {
        // The two values always add up to 1: at 0.3 the blend is 0.3 and the fade 0.7. The -1 lies
        // outside the 1 to 0 range of the plain fade.
        corpseBlend = dyingTime;
        corpseFade = 1.0f - dyingTime;
        setFade(-1.0f);
    } else {
        setFade(1.0f - dyingTime);
    }
}

void Enemy::stepDefense() {
    ClipInfo& c = clipInfo(clipIds.defense);
    c.runTime += world->worldDt;
    // A missing defense clip ends on its first step, so the enemy cannot get stuck in this status.
    if (clipIds.defense >= 0 && c.runTime <= c.end) return;
    clipForStatus();
    blendWeight = 0.0f;
    status = Waiting;
    attackIndex = 0;
    absorbRootMotion();
    thinkTimer = 0.0f;
    // The defense clip's first frame shows in Waiting; the guard takes over at the next step.
    if (clipIds.defense >= 0) {
        c.runTime = c.start;
        playClip(clipIds.defense, c.runTime);
    }
    finishPose();
    recentreRoot();
}

}  // namespace vexa::gameplay
