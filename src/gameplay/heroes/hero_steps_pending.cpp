// The hero's move steps whose moves are not built yet: each is called in its place by the
// update and leaves the hero as it is.
#include "gameplay/heroes/hero.h"

namespace vexa::gameplay {

void Hero::stepSuperBlow() {}
void Hero::stepTakeItem() {}
void Hero::stepWeaponBlow() {}

}  // namespace vexa::gameplay
