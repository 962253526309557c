/*
 * Blends two rotations with sine weights, or with linear ones where the sine would come close to
 * zero.
 */
#include "core/math/quat.h"

#include <algorithm>
#include <cmath>

namespace vexa {

Quat slerp(const Quat& a, Quat b, float t) {
    float d = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    // q and -q are the same rotation; flipping b makes the dot product positive, which picks the
    // shorter arc.
    if (d < 0.0f) {
        b = Quat(-b.w, -b.x, -b.y, -b.z);
        d = -d;
    }
    float wa = 1.0f - t;
    float wb = t;
    if (1.0f - d > 1e-5f) {
        const float theta = std::acos(std::min(d, 1.0f));
        const float s = std::sin(theta);
        wa = std::sin(theta * (1.0f - t)) / s;
        wb = std::sin(theta * t) / s;
    }
    return {wa * a.w + wb * b.w, wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z};
}

}  // namespace vexa
