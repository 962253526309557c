// Quat: a rotation quaternion stored w first; only a unit-length Quat stands for a rotation.
#pragma once

namespace vexa {

struct Quat {
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Quat() = default;
    constexpr Quat(float w_, float x_, float y_, float z_) : w(w_), x(x_), y(y_), z(z_) {}
};

// Spherical blend from a (t = 0) to b (t = 1) along the shorter arc; a plain linear blend when
// the two are nearly equal. The result is not renormalised.
Quat slerp(const Quat& a, Quat b, float t);

}  // namespace vexa
