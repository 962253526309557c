// Pose: one user's per-node translations, rotations and scales of a model, with the world and
// skin matrices derived from them.
#pragma once

#include "core/math/mat4.h"
#include "core/math/quat.h"
#include "core/math/vec3.h"

#include <vector>

namespace vexa::scene {

struct Pose {
    std::vector<Vec3> translations;  // one per node
    std::vector<Quat> rotations;     // one per node
    std::vector<Vec3> scales;        // one per node
    std::vector<Mat4> world;         // one per node: the node's world matrix
    std::vector<Mat4> skin;          // one per joint of the model's first skin
};

}  // namespace vexa::scene
