/*
 * Builds, multiplies and inverts 4x4 float matrices stored column by column: the element at column
 * c and row r is m[c * 4 + r]. Vectors are columns on the right, so a * b applies b first, and a
 * translation sits in m[12] to m[14]. Several builders write only some elements and rely on a
 * default-constructed Mat4 being the identity. The view and projection builders belong together:
 * both take +z as the direction ahead of the eye.
 */
#include "core/math/mat4.h"

#include <cmath>

namespace vexa {

namespace {

float dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 scaled(const Vec3& v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}

}  // namespace

// Each element is row "row" of a times column c of b. The sum goes into a separate result, so an
// operand may also be the target of the assignment, as in a = a * b.
Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a.m[k * 4 + row] * b.m[c * 4 + k];
            }
            r.m[c * 4 + row] = sum;
        }
    }
    return r;
}

Mat4 Mat4::transposed() const {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            r.m[c * 4 + row] = m[row * 4 + c];
        }
    }
    return r;
}

// Fills inv with the adjugate (the transposed cofactors), then divides it by the determinant. A
// determinant of exactly zero returns the default-constructed matrix, with no signal to the
// caller.
Mat4 Mat4::inverse() const {
    Mat4 r;
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] +
             m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] +
             m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] -
              m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] +
              m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

    // Row 0 of the adjugate times column 0 of the matrix gives the determinant, so the cofactors
    // above are reused.
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (det == 0.0f) {
        return r;
    }
    const float invDet = 1.0f / det;
    for (int i = 0; i < 16; ++i) {
        r.m[i] = inv[i] * invDet;
    }
    return r;
}

Mat4 Mat4::lookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
    const Vec3 f = (target - eye).normalized();
    // Removes the part of up that lies along f, leaving a vector perpendicular to the view. When
    // up is parallel to f nearly nothing remains, so the y axis is tried, then the z axis: looking
    // along (0, 1, 0) with the same up, both y attempts give zero and z gives (0, 0, 1).
    Vec3 u = up - scaled(f, dot(up, f));
    if (u.length() < 1e-6f) {
        u = Vec3(0.0f, 1.0f, 0.0f) - scaled(f, f.y);
        if (u.length() < 1e-6f) {
            u = Vec3(0.0f, 0.0f, 1.0f) - scaled(f, f.z);
        }
    }
    u = u.normalized();
    // The cross product of u and f. Both are unit length and perpendicular, so r needs no
    // normalizing. With f = (0, 0, 1) and u = (0, 1, 0) it is (1, 0, 0).
    const Vec3 r(u.y * f.z - u.z * f.y, u.z * f.x - u.x * f.z, u.x * f.y - u.y * f.x);

    Mat4 v;
    v.m[0] = r.x;
    v.m[4] = r.y;
    v.m[8] = r.z;
    // The rotation acts before this offset, so the eye position is projected on each axis and
    // negated; the eye itself maps to the origin.
    v.m[12] = -dot(r, eye);
    v.m[1] = u.x;
    v.m[5] = u.y;
    v.m[9] = u.z;
    v.m[13] = -dot(u, eye);
    v.m[2] = f.x;
    v.m[6] = f.y;
    v.m[10] = f.z;
    v.m[14] = -dot(f, eye);
    v.m[3] = v.m[7] = v.m[11] = 0.0f;
    v.m[15] = 1.0f;
    return v;
}

// fovY is the full vertical angle in radians. The angle must not be zero and zNear must differ
// from zFar, or the divisions break down.
Mat4 Mat4::perspective(float fovY, float heightOverWidth, float zNear, float zFar) {
    const float h = fovY * 0.5f;
    const float c = std::cos(h) / std::sin(h);
    // A depth 0..1 projection first, then clip z -> 2z - w for OpenGL's -1..1.
    Mat4 p;
    for (float& e : p.m) {
        e = 0.0f;
    }
    p.m[0] = c * heightOverWidth;
    p.m[5] = c;
    // Maps zNear to depth 0 and zFar to 1 after the division by w, which m[11] sets to the view z.
    // With near 1 and far 3, m[10] is 1.5 and m[14] is -1.5: z = 3 gives 3 / 3 = 1, and z = 1
    // gives 0.
    p.m[10] = zFar / (zFar - zNear);
    p.m[11] = 1.0f;
    p.m[14] = -p.m[10] * zNear;
    Mat4 toGl;
    toGl.m[10] = 2.0f;
    toGl.m[14] = -1.0f;
    // Row 3 of the result is (0, 0, 1, 0): C's last row takes P's w row unchanged.
    return toGl * p;
}

// Expects a unit quaternion, as nothing here normalizes it; another length would add scale or
// skew. A quarter turn about z (z = w = 0.7071) gives m[0] = 0 and m[1] = 1, so the x axis turns
// to +y.
Mat4 Mat4::fromRotationTranslation(const Quat& q, const Vec3& t) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Mat4 r;
    r.m[0] = 1 - 2 * y * y - 2 * z * z;
    r.m[1] = 2 * x * y + 2 * w * z;
    r.m[2] = 2 * x * z - 2 * w * y;
    r.m[3] = 0;
    r.m[4] = 2 * x * y - 2 * w * z;
    r.m[5] = 1 - 2 * x * x - 2 * z * z;
    r.m[6] = 2 * y * z + 2 * w * x;
    r.m[7] = 0;
    r.m[8] = 2 * x * z + 2 * w * y;
    r.m[9] = 2 * y * z - 2 * w * x;
    r.m[10] = 1 - 2 * x * x - 2 * y * y;
    r.m[11] = 0;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    r.m[15] = 1;
    return r;
}

Mat4 Mat4::translation(const Vec3& t) {
    Mat4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

// Turns the opposite way from fromRotationTranslation for the same axis and angle: a quarter turn
// about z gives m[1] = -1, so the x axis goes to -y. Swapping one builder for the other needs the
// angle negated.
Mat4 Mat4::rotation(const Vec3& axis, float radians) {
    const float s = std::sin(radians);
    const float c = std::cos(radians);
    const float g = 1.0f - c;
    const Vec3 a = axis.normalized();
    const float x = a.x, y = a.y, z = a.z;
    Mat4 r;
    r.m[0] = x * x * g + c;
    r.m[1] = x * y * g - z * s;
    r.m[2] = x * z * g + y * s;
    r.m[4] = x * y * g + z * s;
    r.m[5] = y * y * g + c;
    r.m[6] = y * z * g - x * s;
    r.m[8] = x * z * g - y * s;
    r.m[9] = y * z * g + x * s;
    r.m[10] = z * z * g + c;
    return r;
}

}  // namespace vexa
