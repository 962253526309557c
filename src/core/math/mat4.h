// Mat4: a 4x4 float matrix, column-major (element = column * 4 + row), acting on column vectors.
#pragma once

#include "core/math/quat.h"
#include "core/math/vec3.h"

namespace vexa {

struct Mat4 {
    // Identity by default; arrays and vectors of matrices start as identities too.
    Mat4() = default;

    // The inverse by the adjugate; a determinant of exactly 0 gives the identity.
    Mat4 inverse() const;
    Mat4 transposed() const;
    // p' = M p; x, y, z are divided by w unless w is exactly 0 or exactly 1. Inline: model
    // loading and posing call it for every vertex and joint.
    Vec3 transformPoint(const Vec3& p) const {
        const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        if (w != 1.0f && w != 0.0f) {
            return {x / w, y / w, z / w};
        }
        return {x, y, z};
    }

    // A view matrix looking from eye along +z towards target, y up on the screen.
    static Mat4 lookAt(const Vec3& eye, const Vec3& target, const Vec3& up);
    // A projection with clip w = +z, view z = zNear at depth -1 and zFar at +1.
    static Mat4 perspective(float fovY, float heightOverWidth, float zNear, float zFar);
    // The rotation of unit q followed by the translation t.
    static Mat4 fromRotationTranslation(const Quat& q, const Vec3& t);
    // A rotation about axis (normalised here); turns (1,0,0) about +z to (cos, -sin, 0).
    static Mat4 rotation(const Vec3& axis, float radians);
    // A move by t and nothing else.
    static Mat4 translation(const Vec3& t);

    // Where the matrix puts the origin: its translation column.
    Vec3 translationPart() const { return {m[12], m[13], m[14]}; }

    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }

    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major elements
};

// (A * B) p = A (B p).
Mat4 operator*(const Mat4& a, const Mat4& b);

}  // namespace vexa
