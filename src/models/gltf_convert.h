// Conversions of glTF's right-handed data into the game's left-handed frame (mirrored in z),
// and the packing of four skin weights into bytes.
#pragma once

#include "core/math/mat4.h"
#include "core/math/quat.h"
#include "core/math/vec3.h"

#include <nlohmann/json.hpp>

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
void packSkinWeights(const uint32_t joints[4], const float weights[4], uint8_t jointBytes[4], uint8_t weightBytes[4],
                     uint32_t& dominant);

// object[key] when it is an array of exactly 3 numbers, through gltfVec3; else (0, 0, 0).
Vec3 jsonVec3Mirrored(const nlohmann::json& object, const char* key);

}  // namespace vexa::scene
