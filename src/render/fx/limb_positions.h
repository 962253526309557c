// The limb positions a fighter hands to its limb trails: a bone's world translation plus the
// character's model origin, and the origin itself for a negative index.
#pragma once

#include "core/math/vec3.h"

#include <functional>

namespace vexa::scene {
struct Pose;
}

namespace vexa::gameplay {

using LimbPosition = std::function<Vec3(int limb)>;

// Reads the pose when called, so it follows the pose as it moves; the pose must outlive it. A
// bone index beyond the pose's node matrices gives the origin, so the function has no failure.
LimbPosition limbPositions(const scene::Pose& pose, const Vec3& origin);

}  // namespace vexa::gameplay
