// StageServices: what characters ask of the stage (prop hits, power-ups, weapons, shots and
// explosions). The Stage is its only implementation.
#pragma once

#include "core/math/vec3.h"

namespace vexa::gameplay {

class Character;
class Hero;
struct Blow;

// What finding or taking a weapon hands back.
struct WeaponInfo {
    int type = 0;
    int ammo = 0;
    float length = 0.0f;  // from the hand to the weapon's striking point, m
};

class StageServices {
public:
    virtual ~StageServices() = default;
    // -1 no prop hit, 0 hit, otherwise the points scored.
    virtual int hitProps(const Blow& blow) = 0;
    // Id of a lying power-up near p, or -1.
    virtual int findPowerUp(const Vec3& p) = 0;
    virtual int takePowerUp(int id, Hero& taker) = 0;
    // Id of a lying weapon near p of the type asked (-1 any) and its information, or -1.
    virtual int findWeapon(const Vec3& p, WeaponInfo* out, int typeFilter) = 0;
    // The holder takes the first item of that id not held, into the logical bone: 1, else 0.
    virtual int takeWeapon(int id, Character& holder, const char* bone, WeaponInfo* out) = 0;
    // how: 0 dropped, 1 thrown at the angle, 2 falls; ammo is what the releaser hands back.
    virtual void releaseWeapon(int id, int how, float angle, int ammo, Character* by) = 0;
    // The TYPE of the lying weapon nearest p in x and z, its position in out; -1 none.
    virtual int nearestWeapon(const Vec3& p, Vec3* out) = 0;
    // shooterPlayer: the player index for the shot life bar, -1 none.
    virtual void fireShot(int type, const Vec3& from, const Vec3& dir, float heading, int shooterPlayer) = 0;
    // kind 1 is a small explosion.
    virtual void explodeAt(int kind, const Vec3& p) = 0;
};

}  // namespace vexa::gameplay
