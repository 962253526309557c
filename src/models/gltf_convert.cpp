#include "models/gltf_convert.h"

#include <cmath>

namespace vexa::scene {

Vec3 gltfVec3(float x, float y, float z) {
    return {x, y, -z};
}

Quat gltfQuat(float x, float y, float z, float w) {
    return {w, -x, -y, z};
}

Mat4 gltfMatrix(const float* m) {
    Mat4 r;
    for (int i = 0; i < 16; ++i) {
        r.m[i] = m[i];
    }
    for (int i : {2, 6, 8, 9, 11, 14}) {
        r.m[i] = -r.m[i];
    }
    return r;
}

void packSkinWeights(const uint32_t joints[4], const float weights[4], uint8_t jointBytes[4], uint8_t weightBytes[4],
                     uint32_t& dominant) {
    float w[4];
    float s = 0.0f;
    for (int i = 0; i < 4; ++i) {
        w[i] = weights[i] > 0.0f ? weights[i] : 0.0f;
        s += w[i];
    }
    int q[4] = {255, 0, 0, 0};
    float r[4] = {0, 0, 0, 0};
    if (s > 0.0f && std::isfinite(s)) {
        for (int i = 0; i < 4; ++i) {
            const float scaled = w[i] / s * 255.0f;
            q[i] = static_cast<int>(std::floor(scaled));
            r[i] = scaled - static_cast<float>(q[i]);
        }
    }
    while (q[0] + q[1] + q[2] + q[3] < 255) {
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

Vec3 jsonVec3Mirrored(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) {
        return {};
    }
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array() || it->size() != 3) {
        return {};
    }
    for (const auto& e : *it) {
        if (!e.is_number()) {
            return {};
        }
    }
    return gltfVec3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
}

}  // namespace vexa::scene
