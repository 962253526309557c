// Rotation operations of the character code: quaternion products and powers, the turn from one
// direction onto another, rotations out of matrices, and the vector helpers they need.
// Quaternions are stored w, x, y, z; a product a x b applies b first.
#pragma once

#include "core/math/mat4.h"
#include "core/math/quat.h"
#include "core/math/vec3.h"

namespace vexa::gameplay {

// Hamilton product: the rotation b followed by a.
Quat quatMultiply(const Quat& a, const Quat& b);
Quat quatConjugate(const Quat& q);
float quatDot(const Quat& a, const Quat& b);
// q / |q|; the identity when |q| is 0.
Quat quatNormalized(const Quat& q);
// The turn angle of a unit quaternion, 2 atan2(|vector part|, |w|), in radians.
float quatAngle(const Quat& q);
// The rotation taken t times: the angle scaled by t about the same axis; the identity when the
// vector part is shorter than 1e-6.
Quat quatPower(const Quat& q, float t);
// The shortest turn taking unit a onto unit b; a half-turn for (nearly) opposite vectors.
Quat quatFromTo(const Vec3& a, const Vec3& b);
// The rotation of a matrix whose axis columns may carry scale.
Quat quatFromMatrix(const Mat4& m);
// The rotation taking the direction of a onto that of b, no translation; the identity when the
// two are (nearly) parallel or opposite.
Mat4 rotationFromTo(const Vec3& a, const Vec3& b);
// The same rotation about the point pivot.
Mat4 rotationFromToAbout(const Vec3& pivot, const Vec3& a, const Vec3& b);
// The model's root matrix for a turn by yaw about the vertical axis.
Mat4 yawMatrix(float yaw);
// An angle brought into about (-pi, pi] by whole turns, at the bosses' four-digit pi.
float wrapPi(float radians);

// Small vector helpers.
inline Vec3 scaled(const Vec3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
inline float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 translationOf(const Mat4& m) { return {m.m[12], m.m[13], m.m[14]}; }

}  // namespace vexa::gameplay
