// The limb positions a fighter hands to its limb trails: a bone's world translation plus the
// character's model origin, and the origin itself for a negative index (each fighter builds its
// own from its pose).
#pragma once

#include "core/math/vec3.h"

#include <functional>

namespace vexa::gameplay {

using LimbPosition = std::function<Vec3(int limb)>;

}  // namespace vexa::gameplay
