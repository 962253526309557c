// Taking an item: the power-up or weapon chosen by the combo step is taken when the pick-up
// clip reaches its hit time; a weapon held by someone else is tried again every step until the
// clip ends. Also the hand-over of a lying weapon that a stage script asks for.
#include "gameplay/heroes/hero.h"

#include "core/base/log.h"
#include "gameplay/stage/stage_services.h"

namespace vexa::gameplay {

// Back on the guard from its start, settled, facing where it stands.
void Hero::settleOnGuard() {
    blendProgress = 1.0f;
    enterWaiting();
    backToGuard();
    wantedFacing = facing;
    walkTime = 0.2f;
}

void Hero::holdWeapon(int id, const WeaponInfo& info) {
    takenWeapon = id;
    heldWeapon = info.type;
    weaponLength = info.length;
    ammo = info.ammo;
}

void Hero::stepTakeItem() {
    ClipInfo& c = clipInfo(clipIds[ClipTakingPowerUp]);
    c.runTime += world->worldDt;
    if (c.runTime > c.end) {
        settleOnGuard();
        return;
    }
    StageServices* services = world->services;
    if (c.runTime <= c.hitTime || !services) {
        return;
    }
    if (itemKind == 0) {
        services->takePowerUp(itemIndex, *this);
        itemKind = -1;
    } else if (itemKind == 1) {
        WeaponInfo info;
        if (services->findWeapon(pelvisPosition, &info, -1) < 0) {
            return;
        }
        if (heldWeapon != -1) {
            // The weapon in hand falls from where the hand is drawn.
            modelOffset = position + rootOffset;
            dropWeapon(2);
            modelOffset = Vec3{0, 0, 0};
        }
        if (services->takeWeapon(itemIndex, *this, "rHand", &info) == 1) {
            holdWeapon(itemIndex, info);
            itemKind = -1;
            logInfo("hero takes weapon type {}", heldWeapon);
        }
    }
}

void Hero::takeWeaponNear(int type) {
    StageServices* services = world ? world->services : nullptr;
    if (heldWeapon != -1 || !services) {
        return;
    }
    WeaponInfo info;
    const int id = services->findWeapon(pelvisPosition, &info, type);
    if (id >= 0 && services->takeWeapon(id, *this, "rHand", &info) == 1) {
        holdWeapon(id, info);
    }
}

}  // namespace vexa::gameplay
