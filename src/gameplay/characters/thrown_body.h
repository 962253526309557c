// The blow of a thrown body: its pelvis strikes whoever it meets, with no blood and the blow id 0
// that every thrown body shares.
#pragma once

#include "gameplay/stage/stage_world.h"

namespace vexa::gameplay {

inline Blow thrownBodyBlow(const Vec3& pelvis, float facing, int power, float radius) {
    Blow body;
    body.power = power;
    body.blowId = 0;
    body.count = 1;
    body.sources[0] = pelvis;
    body.facing = facing + 3.1416f;
    body.radius = radius;
    body.blood = false;
    return body;
}

}  // namespace vexa::gameplay
