// Where a character's held weapon is drawn: the far end of the weapon's mesh carried by the
// stage's own draw of it, to hold against where the game strikes or fires from.
#pragma once

#include "core/math/vec3.h"

namespace vexa::gameplay {
class Character;
class Weapons;
}  // namespace vexa::gameplay

namespace vexa::test {

// The far end of the mesh of weapon type (the middle of the face of its bounds furthest from the
// grip at the origin), carried by the transform of the stage's draw of it; of the weapons of that
// type drawn, the one nearest the holder's right hand. False when none of that type is drawn.
bool drawnWeaponEnd(gameplay::Weapons& weapons, const gameplay::Character& holder, int type, Vec3* end);

}  // namespace vexa::test
