// The enemy and the stage's weapons: a weapon grabbed in passing, one fetched with the take
// clip, and the held one let fall. Every request goes through the stage's services; without
// them nothing is found, taken or dropped.
#include "gameplay/enemies/enemy.h"

#include "core/base/log.h"

#include <algorithm>
#include <functional>

namespace vexa::gameplay {

void Enemy::atPlacement(const std::function<void()>& action) {
    const Vec3 saved = modelOffset;
    modelOffset = position + rootOffset;
    action();
    modelOffset = saved;
}

void Enemy::holdWeapon(int id, const WeaponInfo& info) {
    weaponId = id;
    heldWeapon = info.type;
    weaponLength = info.length;
}

void Enemy::grabWeapon(const std::vector<int32_t>& types, bool anyType) {
    if (heldWeapon != -1 || !world->services)
        return;
    WeaponInfo info;
    const int id = world->services->findWeapon(pelvisPosition, &info, -1);
    if (id < 0)
        return;
    if (!anyType && std::find(types.begin(), types.end(), info.type) == types.end())
        return;
    world->services->takeWeapon(id, *this, "rHand", &info);
    holdWeapon(id, info);
    logDebug("enemy {} grabs weapon {} type {}", def().id, id, info.type);
}

bool Enemy::tryPickUpWeapon() {
    if (weapon.types.empty() || heldWeapon != -1 || !world->services || clipIds.takingWeapon < 0)
        return false;
    WeaponInfo info;
    const int id = world->services->findWeapon(pelvisPosition, &info, -1);
    if (id < 0 || std::find(weapon.types.begin(), weapon.types.end(), info.type) == weapon.types.end())
        return false;
    weaponTargetId = id;
    absorbRootMotion();
    fadeUnlessSettled();
    status = TakingWeapon;
    sayVoice(voices.weaponTake);
    ClipInfo& take = clipInfo(clipIds.takingWeapon);
    take.runTime = take.start;
    playClip(clipIds.takingWeapon, take.runTime);
    finishPose();
    recentreRoot();
    return true;
}

void Enemy::stepTakeWeapon() {
    ClipInfo& c = clipInfo(clipIds.takingWeapon);
    c.runTime += world->worldDt;
    if (clipIds.takingWeapon < 0 || c.runTime > c.end) {
        toWaiting(1.0f);
        wantedFacing = facing;
        return;
    }
    // From the hit time on the hand closes on the weapon, as long as it still lies there.
    if (c.runTime <= c.hitTime || heldWeapon != -1 || !world->services)
        return;
    WeaponInfo info;
    if (world->services->findWeapon(pelvisPosition, &info, -1) != weaponTargetId)
        return;
    const int taken = world->services->takeWeapon(weaponTargetId, *this, "rHand", &info);
    if (weapon.requireTakeResult && taken != 1)
        return;
    holdWeapon(weaponTargetId, info);
    logDebug("enemy {} takes weapon {} type {}", def().id, weaponTargetId, info.type);
}

void Enemy::dropWeapon() {
    if (heldWeapon == -1 || !world->services || weaponGrab.keep)
        return;
    // The weapon service reads the hand where the model is drawn.
    atPlacement([&] { world->services->releaseWeapon(weaponId, 2, facing, 0, this); });
    heldWeapon = -1;
}

}  // namespace vexa::gameplay
