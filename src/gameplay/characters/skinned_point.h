// Where the pose's skin matrices carry one skin sample point: its height and its position, the
// sums over the point's weights of what each joint's skin matrix makes of it.
#pragma once

#include "core/math/mat4.h"
#include "core/math/vec3.h"
#include "models/model_data.h"

#include <vector>

namespace vexa::gameplay {

inline float skinnedHeight(const scene::SkinPoint& p, const std::vector<Mat4>& skin) {
    float y = 0.0f;
    for (int k = 0; k < 4; ++k) {
        const float w = p.weights[k];
        if (w > 0.0f && p.joints[k] < skin.size()) {
            const float* m = skin[p.joints[k]].m;
            y += w * (m[1] * p.position.x + m[5] * p.position.y + m[9] * p.position.z + m[13]);
        }
    }
    return y;
}

inline Vec3 skinnedPosition(const scene::SkinPoint& p, const std::vector<Mat4>& skin) {
    Vec3 sum{0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const float w = p.weights[k];
        if (w > 0.0f && p.joints[k] < skin.size()) {
            const Vec3 q = skin[p.joints[k]].transformPoint(p.position);
            sum = sum + Vec3{q.x * w, q.y * w, q.z * w};
        }
    }
    return sum;
}

// The largest weight with which the joint acts on the point, 0 when it does not.
inline float jointWeight(const scene::SkinPoint& p, int joint) {
    float f = 0.0f;
    for (int k = 0; k < 4; ++k) {
        if (p.joints[k] == joint && p.weights[k] > f) {
            f = p.weights[k];
        }
    }
    return f;
}

}  // namespace vexa::gameplay
