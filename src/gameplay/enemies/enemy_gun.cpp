// The enemy's gun: the start of the weapon-blow clip, its step that loops the firing part while
// the sustain lasts and then cools down, the firing window with single shots or a burst, and
// the shot itself from the weapon's muzzle with its short flash of light.
#include "gameplay/enemies/enemy.h"

#include "core/base/log.h"
#include "gameplay/heroes/hero.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

void Enemy::startGun(bool ready) {
    if (clipIds.weaponBlow < 0)
        return;
    absorbRootMotion();
    fadeUnlessSettled();
    status = WeaponBlow;
    thinkTimer = 0.0f;
    ClipInfo& c = clipInfo(clipIds.weaponBlow);
    c.runTime = c.start;
    playClip(clipIds.weaponBlow, c.runTime);
    if (gun.sustain >= 0.0f)
        gunClock = gun.sustain;
    // A gun started ready fires for at least a second, whatever cooldown was left.
    if (ready)
        gunClock = std::max(1.0f, gunClock);
    gunShotFired = 0;
    finishPose();
    recentreRoot();
    logEnemyEvent("enemy {} attack gun", def());
}

void Enemy::stepGun() {
    const float dt = world->worldDt;
    if (target) {
        thinkTimer += dt;
        if (thinkTimer >= float(stupidity) * gun.reaim) {
            thinkTimer = 0.0f;
            wantedFacing = headingTo(target->pelvisPosition);
        }
    }
    ClipInfo& c = clipInfo(clipIds.weaponBlow);
    if (clipIds.weaponBlow < 0 || c.runTime > c.end) {
        absorbRootMotion();
        blendWeight = 1.0f;
        settleInWaiting();
        wantedFacing = facing;
        gunClock = -gun.cooldown;
        if (gun.retreatBelowDistSq > 0.0f && isHeroIndex(targetIndex) &&
            heroDistSq[targetIndex] < gun.retreatBelowDistSq) {
            startRetreat();
        }
        return;
    }
    c.runTime += dt;
    if (gun.loop.after < 0.0f)
        return;
    gunClock -= dt;
    if (!(c.runTime > gun.loop.after))
        return;
    if (std::fabs(facing - wantedFacing) < gun.loop.facing) {
        // On aim: the firing part repeats while the sustain lasts, then the clip winds down.
        if (gunClock > 0.0f) {
            c.runTime = c.hitTime;
        } else {
            gunClock = -gun.cooldown;
            if (c.runTime < c.endHit)
                c.runTime = c.endHit;
        }
    } else if (gunClock > 0.0f) {
        // Off aim the whole firing part plays before it repeats.
        if (c.runTime > c.endHit)
            c.runTime = c.hitTime;
    } else {
        gunClock = -gun.cooldown;
    }
}

void Enemy::stepGunFire() {
    const ClipInfo& c = clipInfo(clipIds.weaponBlow);
    const float t = c.runTime;
    const bool open =
        gun.window == 0 || (gun.window == 1 && c.hitTime <= t && t < c.endHit) || (gun.window == 2 && t > c.hitTime);
    if (!open)
        return;
    if (gun.burst) {
        // The clock restarts at zero, so a step longer than the interval never fires twice.
        burstClock += world->worldDt;
        if (burstClock > gun.interval) {
            burstClock = 0.0f;
            fireGun();
        }
    } else if (!gunShotFired) {
        gunShotFired = 1;
        fireGun();
    }
}

Vec3 Enemy::gunOrigin(bool atWeapon) const {
    if (!atWeapon)
        return bonePosition(rHandBone);
    return nodeWorldMatrix(rHandBone).transformPoint(Vec3{weaponLength, -0.03f, 0.0f}) + Vec3{0.0f, 0.05f, 0.0f};
}

Vec3 Enemy::shotDirection(bool handAxis, const Vec3& d) const {
    if (handAxis) {
        const Mat4 m = nodeWorldMatrix(rHandBone);
        return {m.m[0], m.m[1], m.m[2]};
    }
    const float c = std::cos(facing);
    const float s = std::sin(facing);
    return {-c * d.x - s * d.z, d.y, s * d.x - c * d.z};
}

void Enemy::lightGun(const Vec3& at) {
    const float v = float(nextRandom() % 10) / 5.0f;
    light.position = at;
    light.diffuse[0] = v + 0.5f;
    light.diffuse[1] = v + 0.5f;
    light.diffuse[2] = v + 0.3f;
    light.diffuse[3] = 1.0f;
    lightTime = 0.0f;
    lightOn = 1;
}

void Enemy::fireGun() {
    if (!world->services)
        return;
    const Vec3 from = gunOrigin(gun.muzzleAtWeapon);
    world->services->fireShot(gun.bulletType, from, shotDirection(gun.defaultDir, gun.dir), facing, -1);
    if (gun.light)
        lightGun(from);
}

}  // namespace vexa::gameplay
