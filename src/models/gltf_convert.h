// Conversions of glTF's right-handed data into the game's left-handed frame (mirrored in z),
// and the packing of four skin weights into bytes.
#pragma once

#include "core/math/mat4.h"
#include "core/math/quat.h"
#include "core/math/vec3.h"


#include <cmath>
#include <cstdint>

namespace vexa::scene {

// (x, y, z) -> (x, y, -z).
Vec3 gltfVec3(float x, float y, float z);
// A rotation stored as (x, y, z, w) -> Quat(w, -x, -y, z).
Quat gltfQuat(float x, float y, float z, float w);
// 16 column-major floats M -> S M S with S = diag(1, 1, -1, 1).
Mat4 gltfMatrix(const float* m);

// Weights to bytes summing to exactly 255 (the largest remainders take the missing units),
// joint indices capped at 255, and the joint of the greatest weight as dominant (not capped).
// Inline: the parse calls it for every skinned vertex.
inline void packSkinWeights(const uint32_t joints[4], const float weights[4], uint8_t jointBytes[4],
                            uint8_t weightBytes[4], uint32_t& dominant) {
    float w[4];
    float s = 0.0f;
    for (int i = 0; i < 4; ++i) {
        w[i] = weights[i] > 0.0f ? weights[i] : 0.0f;
        s += w[i];
    }
    int q[4] = {255, 0, 0, 0};
    float r[4] = {0, 0, 0, 0};
    int sum = 255;
    if (s > 0.0f && std::isfinite(s)) {
        sum = 0;
        for (int i = 0; i < 4; ++i) {
            // Each share lies in 0..255, where cutting towards zero is the floor.
            const float scaled = w[i] / s * 255.0f;
            q[i] = static_cast<int>(scaled);
            r[i] = scaled - static_cast<float>(q[i]);
            sum += q[i];
        }
    }
    // The largest remainders take the missing units, the earlier of two equal ones first. Each
    // remainder lies in [0, 1), so at most four units are missing; the ranks below give them
    // without a branch per unit, and the search after them covers any other count.
    const int missing = 255 - sum;
    if (missing > 0 && missing <= 4) {
        for (int i = 0; i < 4; ++i) {
            int rank = 0;
            for (int j = 0; j < 4; ++j) {
                rank += (r[j] > r[i] || (r[j] == r[i] && j < i)) ? 1 : 0;
            }
            q[i] += rank < missing ? 1 : 0;
        }
        sum = 255;
    }
    for (; sum < 255; ++sum) {
        int best = 0;
        for (int i = 1; i < 4; ++i) {
            if (r[i] > r[best]) {
                best = i;
            }
        }
        q[best] += 1;
        r[best] = -1.0f;
    }
    int heaviest = 0;
    for (int i = 0; i < 4; ++i) {
        weightBytes[i] = static_cast<uint8_t>(q[i]);
        jointBytes[i] = static_cast<uint8_t>(joints[i] < 256 ? joints[i] : 255);
        if (weights[i] > weights[heaviest] || std::isnan(weights[heaviest])) {
            heaviest = i;
        }
    }
    dominant = joints[heaviest];
}

}  // namespace vexa::scene
