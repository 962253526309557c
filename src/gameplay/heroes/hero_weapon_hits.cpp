// A weapon blow's hits and shots inside the clip's hit window: a melee weapon strikes from its tip
// and the hand, a gun fires through the stage's shots and lights the muzzle flash.
#include "gameplay/heroes/hero.h"

#include <algorithm>

namespace vexa::gameplay {

namespace {

// The held melee weapon's blow by type; the guns (5 to 7) strike nothing.
struct MeleeWeapon {
    int power;
    bool blade;  // its blows bleed
};
constexpr MeleeWeapon kMeleeWeapons[9] = {{8, false}, {6, false}, {9, false}, {8, true}, {10, true},
                                          {0, false}, {0, false}, {0, false}, {11, false}};

constexpr int kWeaponBlowId = 9;
constexpr float kAutomaticGunPeriod = 0.15f;  // seconds between the machine gun's shots

Vec3 axisOf(const Mat4& m, int column) { return {m.m[column * 4], m.m[column * 4 + 1], m.m[column * 4 + 2]}; }

}  // namespace

void Hero::weaponHits() {
    if (weaponThrow || heldWeapon < 0 || heldWeapon > 8) {
        return;
    }
    const ClipInfo& c = clipInfo(clipIds[ClipWeaponBlow1 + std::clamp(weaponAnim, 0, 5)]);
    const float t = c.runTime;
    if (t < c.hitTime || t >= c.endHit) {
        return;
    }
    // The grip's matrix already carries the model's placement in the world.
    const Mat4 hand = boneMatrix(rHandBone);
    switch (heldWeapon) {
        case 5:
            if (!shotFired) {
                shotFired = true;
                shoot(0, hand.transformPoint(Vec3{0.0f, 0.0f, -weaponLength}), axisOf(hand, 2) * -1.0f);
            }
            break;
        case 6:
            shotTimer += world->worldDt;
            if (shotTimer > kAutomaticGunPeriod) {
                shotTimer = 0.0f;
                const Vec3 muzzle = muzzlePoint(hand);
                shoot(1, muzzle, axisOf(hand, 0));
                lightMuzzle(muzzle);
                --ammo;
            }
            break;
        case 7:
            // Its shot was paid for when the blow started.
            if (!shotFired) {
                shotFired = true;
                const Vec3 muzzle = muzzlePoint(hand);
                shoot(2, muzzle, axisOf(hand, 0));
                lightMuzzle(muzzle);
            }
            break;
        default:
            meleeWeaponHit(hand);
            break;
    }
}

void Hero::meleeWeaponHit(const Mat4& hand) {
    const MeleeWeapon& w = kMeleeWeapons[heldWeapon];
    blow.count = 2;
    blow.sources[0] = hand.transformPoint(Vec3{0.0f, 0.0f, weaponLength});
    blow.sources[1] = bonePosition(rHandBone);
    blow.power = w.power;
    blow.blood = w.blade;
    blow.blowId = kWeaponBlowId;
    blow.facing = facing;
    const BlowResult r = offerBlow(blow, true);
    flashForHit(r, blow, false, -1);
    if (!world->services) {
        return;
    }
    int answer = world->services->hitProps(blow);
    if (answer < 0) {
        // The tip passed the props by: the hand itself may still strike one.
        blow.sources[0] = blow.sources[1];
        answer = world->services->hitProps(blow);
    }
    if (answer < 0) {
        return;
    }
    if (answer > 0) {
        addScore(answer);
    }
    blowLanded = true;
    startFlash(0, blow.sources[0], 1);
}

// The machine gun's and the pistol's muzzle: ahead of the grip along the hand, a little raised.
Vec3 Hero::muzzlePoint(const Mat4& hand) const {
    return hand.transformPoint(Vec3{weaponLength, -0.03f, 0.0f}) + Vec3{0.0f, 0.05f, 0.0f};
}

void Hero::shoot(int shotType, const Vec3& from, const Vec3& dir) {
    if (world->services) {
        world->services->fireShot(shotType, from, dir, facing, player);
    }
}

void Hero::lightMuzzle(const Vec3& at) {
    lightTime = 0.0f;
    light.position = at;
    const float r = float(world->nextRandom() % 10) / 5.0f;
    light.diffuse[0] = r + 0.5f;
    light.diffuse[1] = r + 0.5f;
    light.diffuse[2] = r + 0.3f;
    light.diffuse[3] = 1.0f;
    lightOn = true;
}

}  // namespace vexa::gameplay
