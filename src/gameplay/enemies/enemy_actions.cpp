// The enemy's moves beyond walking and attacking: the platform jump up to a hero standing
// higher, the hop back, the retreat run, the end of an entrance and what an entrance plays out
// on its way (the weapon pick-up, timed shots, a burst and a hit probe).
#include "gameplay/enemies/enemy.h"

#include "core/base/log.h"
#include "gameplay/heroes/hero.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

// Puts a clip at its start and samples it there.
void playFromStart(Character& c, int clip) {
    ClipInfo& info = c.clipInfo(clip);
    info.runTime = info.start;
    c.playClip(clip, info.runTime);
}

}  // namespace

// The difference is taken from p to this enemy, which sets the sign convention for facing: an
// enemy at the origin with p at z = 5 gets atan2(0, -5), about 3.14. takeAttackSlot uses the same
// order.
float Enemy::headingTo(const Vec3& p) const {
    return std::atan2(pelvisPosition.x - p.x, pelvisPosition.z - p.z);
}

// Nothing is changed until every test has passed, so a false result leaves the current move
// running. A platformJump.facing of 0 or less switches the facing test off even when checkFacing
// is set.
bool Enemy::tryPlatformJump(Hero* hero, bool checkFacing) {
    if (!platformJump.enabled || clipIds.platformJump < 0 || !hero)
        return false;
    // The height gap must be strictly greater: with targetAbove 0.7 and this pelvis at 1.0, a hero
    // pelvis has to be above 1.7.
    if (!(hero->pelvisPosition.y - pelvisPosition.y > platformJump.targetAbove))
        return false;
    if (checkFacing && platformJump.facing > 0.0f && !isFacingTarget(platformJump.facing))
        return false;
    absorbRootMotion();
    blendWeight = 0.0f;
    // Called before status changes, so it still works from the status being left.
    clipForStatus();
    status = Jump;
    // jumpKind tells apart the moves that share the Jump status: 1 is the platform jump, 2 the
    // hop, 0 an attack's lead-in.
    jumpKind = 1;
    if (platformJump.snapRotation)
        facing = wantedFacing;
    thinkTimer = 0.0f;
    playFromStart(*this, clipIds.platformJump);
    // stepAirborne uses these two as once-only latches for the landing dust and the start of the
    // fall; a leftover 1 would suppress either.
    flipLanded = 0;
    movingHit = 0;
    finishPose();
    recentreRoot();
    sayVoice(platformJump.voice);
    logEnemyEvent("enemy {} platform jump", def());
    return true;
}

void Enemy::startHop() {
    if (clipIds.hop < 0)
        return;
    absorbRootMotion();
    // From a walk the stride fades into the hop; anything else is cut.
    if (status == Walking) {
        blendWeight = 0.0f;
        clipForStatus();
    } else {
        blendWeight = 1.0f;
    }
    status = Jump;
    jumpKind = 2;
    thinkTimer = 0.0f;
    sayVoice(hop.voice);
    playFromStart(*this, clipIds.hop);
    movingHit = 0;
    flipLanded = 0;
    finishPose();
    recentreRoot();
    logEnemyEvent("enemy {} hop", def());
}

void Enemy::startRetreat() {
    if (clipIds.retreat < 0)
        return;
    absorbRootMotion();
    clipForStatus();
    blendWeight = 0.0f;
    thinkTimer = 0.0f;
    status = Running;
    retreating = 1;
    playFromStart(*this, clipIds.retreat);
    finishPose();
    recentreRoot();
    logEnemyEvent("enemy {} retreat", def());
}

// Advances the run by world time and, once past the clip's end, settles into waiting and restarts
// the gun's wait.
void Enemy::stepRetreat() {
    ClipInfo& c = clipInfo(clipIds.retreat);
    c.runTime += world->worldDt;
    if (clipIds.retreat >= 0 && c.runTime <= c.end)
        return;
    retreating = 0;
    absorbRootMotion();
    blendWeight = 1.0f;
    settleInWaiting();
    // Drops any turn still pending from before the run.
    wantedFacing = facing;
    if (gun.enabled)
        gunClock = -gun.cooldown;
}

void Enemy::endEntrance() {
    if (!entrance.keepDirection)
        facing = entrance.endDirection;
    wantedFacing = facing;
    if (entrance.nextIdle) {
        absorbRootMotion();
        blendWeight = 1.0f;
        startIdleStatus();
        idlePasses = 0;
        // The status set by startIdleStatus picks the clip: Joking takes the first, otherwise the
        // low bit of idleIndex chooses one of two, so 3 gives clip 1.
        playFromStart(*this, status == Joking ? clipIds.idle[0] : clipIds.idle[idleIndex & 1]);
        finishPose();
        recentreRoot();
    } else {
        toWaiting(1.0f);
    }
    // The fall restarts from the shifted height, so fallY0 has to be read after position.y has
    // moved.
    if (entrance.yOffsetOnEnd != 0.0f) {
        position.y += entrance.yOffsetOnEnd;
        fallVy = 0.0f;
        fallTime = 0.0f;
        fallY0 = position.y;
    }
    // Undoes the time scale that startFromRule set, and only when this entrance slowed the world.
    if (entrance.slowMo > 0.0f)
        world->timeScale = 1.0f;
    if (entrance.cooldownOnEnd >= 0.0f)
        gunClock = -entrance.cooldownOnEnd;
    logDebug("enemy {} entrance ends at ({:.2f},{:.2f},{:.2f}) centre ({:.2f},{:.2f},{:.2f})", def().id, position.x,
             position.y, position.z, pelvisPosition.x, pelvisPosition.y, pelvisPosition.z);
    const int heroCount = int(world->heroes.size());
    // Comes last so that startGun replaces the waiting pose and the clock value of 1 overrides the
    // cooldown set above.
    if (entrance.nextGunIfArmed && gun.enabled && heldWeapon != -1 && heroCount > 0) {
        // A nearest hero not measured yet counts as the first.
        const int pick = std::clamp(int(nearestHero), 0, heroCount - 1);
        target = world->heroes[size_t(pick)];
        wantedFacing = headingTo(target->pelvisPosition);
        startGun(false);
        gunClock = 1.0f;
    }
}

void Enemy::stepEntranceActions(float previousTime) {
    const float now = clipInfo(clipIds.entrance).runTime;
    if ((!entrance.pickupWeapon.empty() || entrance.pickupAnyWeapon) && heldWeapon == -1) {
        grabWeapon(entrance.pickupWeapon, entrance.pickupAnyWeapon);
    }
    for (const EntranceShot& shot : entrance.shots) {
        // The window is open at the start and closed at the end, so a shot at 0.50 fires in the
        // step from 0.48 to 0.52 and not in the next one.
        if (!(previousTime < shot.t && shot.t <= now))
            continue;
        if (shot.ifArmed && heldWeapon == -1)
            continue;
        if (!world->services)
            continue;
        const Vec3 from = gunOrigin(shot.fromMuzzle);
        world->services->fireShot(shot.bulletType, from, shotDirection(shot.defaultDir, shot.dir), facing, -1);
        if (shot.fromMuzzle && gun.light)
            lightGun(from);
    }
    // A negative start means no burst. With interval 0.14 and steps of 0.05 the clock reaches 0.15
    // on the third step, fires and restarts at zero, dropping the excess.
    if (entrance.burst[0] >= 0.0f && entrance.burst[0] <= now && now < entrance.burst[1] && gun.enabled) {
        burstClock += world->worldDt;
        if (burstClock > gun.interval) {
            burstClock = 0.0f;
            fireGun();
        }
    }
    if (!hitProbe.bone.empty()) {
        Blow probe;
        probe.power = hitProbe.power;
        probe.blowId = hitProbe.blowId;
        probe.count = 1;
        probe.sources[0] = bonePosition(boneIndex(hitProbe.bone));
        probe.radius = hitProbe.toleranceSq;
        probe.facing = facing;
        deliverBlow(probe, hitProbe.hitsEnemies, -1);
    }
}

}  // namespace vexa::gameplay
