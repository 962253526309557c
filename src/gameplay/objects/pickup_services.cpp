// The stage's power-up, weapon and shot services: what characters ask, answered by the stage's
// PowerUps and Weapons blocks.
#include "gameplay/stage/stage.h"

namespace vexa::gameplay {

int Stage::findPowerUp(const Vec3& p) { return powerUps.find(p); }

int Stage::takePowerUp(int id, Hero& taker) { return powerUps.take(world, id, taker); }

int Stage::findWeapon(const Vec3& p, WeaponInfo* out, int typeFilter) { return weapons.find(p, out, typeFilter); }

int Stage::takeWeapon(int id, Character& holder, const char* bone, WeaponInfo* out) {
    return weapons.take(id, holder, bone ? bone : "", out);
}

void Stage::releaseWeapon(int id, int how, float angle, int ammo, Character* by) {
    weapons.release(id, how, angle, ammo, by);
}

int Stage::nearestWeapon(const Vec3& p, Vec3* out) { return weapons.nearest(p, out); }

void Stage::fireShot(int type, const Vec3& from, const Vec3& dir, float heading, int shooterPlayer) {
    weapons.fire(type, from, dir, heading, shooterPlayer);
}

}  // namespace vexa::gameplay
