/*
 * Mirrors vectors, rotations and matrices in z by flipping signs alone.
 */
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
    // The elements with either row or column 2; element 10 has both, so its two flips cancel.
    for (int i : {2, 6, 8, 9, 11, 14}) {
        r.m[i] = -r.m[i];
    }
    return r;
}

}  // namespace vexa::scene
