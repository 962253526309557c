#include "render/fx/billboard.h"

#include <cmath>

namespace vexa::fx {
namespace {

// The element of row r and column c.
float at(const Mat4& m, int r, int c) { return m[c * 4 + r]; }

// The three ways out of a non-positive trace, each led by one axis; a way holds only when its
// s is above 0.1 (a negative radicand fails it).
bool tryAxis(const Mat4& m, int axis, Quat& q) {
    const float m00 = at(m, 0, 0), m11 = at(m, 1, 1), m22 = at(m, 2, 2);
    float radicand = 0.0f;
    if (axis == 0) {
        radicand = m00 - (m22 + m11) + 1.0f;
    } else if (axis == 1) {
        radicand = m11 - (m22 + m00) + 1.0f;
    } else {
        radicand = m22 - (m11 + m00) + 1.0f;
    }
    if (!(radicand >= 0.0f)) {
        return false;
    }
    const float s = std::sqrt(radicand);
    if (!(s > 0.1f)) {
        return false;
    }
    const float f = 0.5f / s;
    if (axis == 0) {
        q = Quat((at(m, 2, 1) - at(m, 1, 2)) * f, 0.5f * s, (at(m, 0, 1) + at(m, 1, 0)) * f,
                 (at(m, 0, 2) + at(m, 2, 0)) * f);
    } else if (axis == 1) {
        q = Quat((at(m, 0, 2) - at(m, 2, 0)) * f, (at(m, 0, 1) + at(m, 1, 0)) * f, 0.5f * s,
                 (at(m, 1, 2) + at(m, 2, 1)) * f);
    } else {
        q = Quat((at(m, 1, 0) - at(m, 0, 1)) * f, (at(m, 0, 2) + at(m, 2, 0)) * f,
                 (at(m, 1, 2) + at(m, 2, 1)) * f, 0.5f * s);
    }
    return true;
}

// Hamilton product a (x) b of quaternions stored w first.
Quat multiply(const Quat& a, const Quat& b) {
    return Quat(a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
                a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w);
}

}  // namespace

Quat quatFromMatrix(const Mat4& m) {
    Quat q;
    const float m00 = at(m, 0, 0), m11 = at(m, 1, 1), m22 = at(m, 2, 2);
    const float trace = m00 + m11 + m22;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f);
        const float f = 0.5f / s;
        return Quat(0.5f * s, (at(m, 2, 1) - at(m, 1, 2)) * f, (at(m, 0, 2) - at(m, 2, 0)) * f,
                    (at(m, 1, 0) - at(m, 0, 1)) * f);
    }
    int order[3] = {1, 2, 0};  // Y, Z, X
    if (m00 < m22) {
        order[0] = 2, order[1] = 0, order[2] = 1;  // Z, X, Y
    } else if (m00 > m11) {
        order[0] = 0, order[1] = 2, order[2] = 1;  // X, Z, Y
    }
    for (int axis : order) {
        if (tryAxis(m, axis, q)) {
            return q;
        }
    }
    return Quat();
}

Mat4 billboardRotation(const Mat4& model, const Mat4& view) {
    const Quat p = multiply(quatFromMatrix(model), quatFromMatrix(view));
    // The conjugate undoes the combined rotation; it is not renormalised.
    const Quat c(p.w, -p.x, -p.y, -p.z);
    return Mat4::fromRotationTranslation(c, Vec3());
}

}  // namespace vexa::fx
