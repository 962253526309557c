// Camera-facing rotations of the effects' quads, through the quaternion of a matrix.
#pragma once

#include "core/math/mat4.h"
#include "core/math/quat.h"

namespace vexa::fx {

// The rotation of the matrix's upper 3x3 as a quaternion; the identity when no solution holds.
Quat quatFromMatrix(const Mat4& m);

// The rotation that turns quad corners, given in the model's frame, to face the view's camera.
// With an identity model its first column is the camera's right axis in world space and its
// second column the camera's up axis.
Mat4 billboardRotation(const Mat4& model, const Mat4& view);

}  // namespace vexa::fx
