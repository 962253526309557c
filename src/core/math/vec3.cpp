/*
 * Takes lengths by square root and divides by them only when they are above zero.
 */
#include "core/math/vec3.h"

#include <cmath>

namespace vexa {

float Vec3::length() const {
    return std::sqrt(lengthSquared());
}

Vec3 Vec3::normalized() const {
    const float len = length();
    if (len > 0.0f) {
        return {x / len, y / len, z / len};
    }
    return {};
}

}  // namespace vexa
