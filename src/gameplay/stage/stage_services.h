// StageServices: what characters ask of the stage (prop hits, power-ups, weapons, shots and
// explosions). The Stage is its only implementation.
#pragma once

#include "core/math/vec3.h"

namespace vexa::gameplay {

class Character;
class Hero;
struct Blow;

// What a weapon call hands back.
struct WeaponInfo {
    int type = 0;
    int usesLeft = 0;
    float number = 0.0f;  // the weapons table's number for the type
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
    virtual int takeWeapon(int id, Character& holder, const char* clip, WeaponInfo* out) = 0;
    // how: 0 dropped, 1 thrown at the angle, 2 falls.
    virtual void releaseWeapon(int id, int how, float angle, int, Character* by) = 0;
    virtual int nearestWeapon(const Vec3& p, Vec3* out) = 0;
    virtual void fireShot(int type, const Vec3& from, const Vec3& dir, float heading, int) = 0;
    // kind 1 is a small explosion.
    virtual void explodeAt(int kind, const Vec3& p) = 0;
};

// One row of the weapons table, by weapon type 0 to 8.
struct WeaponType {
    const char* mesh;
    float number;     // handed to the holder
    int thrownPower;  // power of the blow when thrown
};
constexpr int kWeaponTypeCount = 9;
extern const WeaponType kWeaponTypes[kWeaponTypeCount];

}  // namespace vexa::gameplay
