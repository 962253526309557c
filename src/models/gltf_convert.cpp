#include "models/gltf_convert.h"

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
