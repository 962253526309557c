/*
 * Turns between directions, quaternions and matrices into one another for the posing code.
 * Quaternions carry the rotations that are composed or scaled, while the matrix functions serve
 * code that turns world matrices directly. The quaternion from-to function expects unit vectors,
 * whereas the matrix one normalises its inputs itself. Matrices are column-major with the
 * translation in elements 12 to 14. The functions share no state, so they can be called in any
 * order.
 */
#include "gameplay/characters/rotations.h"

#include <cmath>

namespace vexa::gameplay {

Quat quatMultiply(const Quat& a, const Quat& b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

Quat quatConjugate(const Quat& q) { return {q.w, -q.x, -q.y, -q.z}; }

float quatDot(const Quat& a, const Quat& b) { return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z; }

Quat quatNormalized(const Quat& q) {
    const float n = std::sqrt(quatDot(q, q));
    if (n == 0.0f) {
        return Quat();
    }
    return {q.w / n, q.x / n, q.y / n, q.z / n};
}

float quatAngle(const Quat& q) {
    const float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    // q and -q are the same rotation; taking |w| gives the shorter angle, from 0 to pi.
    return 2.0f * std::atan2(s, std::fabs(q.w));
}

Quat quatPower(const Quat& q, float t) {
    const float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (s < 1e-6f) {
        return Quat();
    }
    // a is half the turn angle. A quarter turn has a = 0.785; with t = 0.5 the result has
    // half-angle 0.393, a turn of 45 degrees. The sign of w is kept, so a negative w scales the
    // longer way round.
    const float a = std::atan2(s, q.w);
    const float k = std::sin(a * t) / s;
    return {std::cos(a * t), k * q.x, k * q.y, k * q.z};
}

Quat quatFromTo(const Vec3& a, const Vec3& b) {
    const float d = dot(a, b);
    // 1 + cos and the cross product stand in the ratio of the half-angle's cosine and sine, so
    // normalising is enough: x onto y gives {1, 0, 0, 1}, a quarter turn about z. Near opposite
    // vectors both vanish, hence the bound.
    if (d >= -0.99999f) {
        const Vec3 c = cross(a, b);
        return quatNormalized({1.0f + d, c.x, c.y, c.z});
    }
    // Any axis at right angles to a serves for a half-turn; y replaces x when a itself lies along
    // x.
    Vec3 axis = cross(a, Vec3{1, 0, 0});
    if (axis.lengthSquared() < 1e-6f) {
        axis = cross(a, Vec3{0, 1, 0});
    }
    axis = axis.normalized();
    return {0.0f, axis.x, axis.y, axis.z};
}

Quat quatFromMatrix(const Mat4& source) {
    // r[row][column] of the rotation part, each axis column normalised.
    float r[3][3];
    for (int c = 0; c < 3; ++c) {
        const Vec3 axis = Vec3{source.m[c * 4], source.m[c * 4 + 1], source.m[c * 4 + 2]}.normalized();
        r[0][c] = axis.x;
        r[1][c] = axis.y;
        r[2][c] = axis.z;
    }
    Quat q;
    const float trace = r[0][0] + r[1][1] + r[2][2];
    // Each branch takes the root for a component that is not small, as s, four times that
    // component, divides the others. The identity has trace 3, so s is 4 and w is 1.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {0.25f * s, (r[2][1] - r[1][2]) / s, (r[0][2] - r[2][0]) / s, (r[1][0] - r[0][1]) / s};
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const float s = std::sqrt(1.0f + r[0][0] - r[1][1] - r[2][2]) * 2.0f;
        q = {(r[2][1] - r[1][2]) / s, 0.25f * s, (r[0][1] + r[1][0]) / s, (r[0][2] + r[2][0]) / s};
    } else if (r[1][1] > r[2][2]) {
        const float s = std::sqrt(1.0f + r[1][1] - r[0][0] - r[2][2]) * 2.0f;
        q = {(r[0][2] - r[2][0]) / s, (r[0][1] + r[1][0]) / s, 0.25f * s, (r[1][2] + r[2][1]) / s};
    } else {
        const float s = std::sqrt(1.0f + r[2][2] - r[0][0] - r[1][1]) * 2.0f;
        q = {(r[1][0] - r[0][1]) / s, (r[0][2] + r[2][0]) / s, (r[1][2] + r[2][1]) / s, 0.25f * s};
    }
    return quatNormalized(q);
}

Mat4 rotationFromTo(const Vec3& from, const Vec3& to) {
    const Vec3 a = from.normalized();
    const Vec3 b = to.normalized();
    const Vec3 axis = cross(a, b);
    const float sine = axis.length();
    Mat4 r;
    if (sine < 1e-6f) {
        return r;
    }
    const Vec3 k = scaled(axis, 1.0f / sine);
    const float cosine = dot(a, b);
    const float t = 1.0f - cosine;
    // Rodrigues: R = I + sin K + (1 - cos) K^2, written out per element (column-major).
    r.m[0] = cosine + t * k.x * k.x;
    r.m[1] = t * k.x * k.y + sine * k.z;
    r.m[2] = t * k.x * k.z - sine * k.y;
    r.m[4] = t * k.x * k.y - sine * k.z;
    r.m[5] = cosine + t * k.y * k.y;
    r.m[6] = t * k.y * k.z + sine * k.x;
    r.m[8] = t * k.x * k.z + sine * k.y;
    r.m[9] = t * k.y * k.z - sine * k.x;
    r.m[10] = cosine + t * k.z * k.z;
    return r;
}

Mat4 rotationFromToAbout(const Vec3& pivot, const Vec3& a, const Vec3& b) {
    Mat4 there;
    there.m[12] = pivot.x;
    there.m[13] = pivot.y;
    there.m[14] = pivot.z;
    Mat4 back;
    back.m[12] = -pivot.x;
    back.m[13] = -pivot.y;
    back.m[14] = -pivot.z;
    // Read from the right: the pivot is moved to the origin, the turn applied, and the pivot moved
    // back, so it stays in place.
    return there * rotationFromTo(a, b) * back;
}

// A positive yaw carries +z towards +x: at a quarter turn the third column becomes (1, 0, 0).
Mat4 yawMatrix(float yaw) {
    const float c = std::cos(yaw);
    const float s = std::sin(yaw);
    Mat4 root;
    root.m[0] = c;
    root.m[2] = -s;
    root.m[8] = s;
    root.m[10] = c;
    return root;
}

// Takes off or adds one turn at a time, so inputs several turns out also work: 4.0 becomes
// -2.2832, and -3.1416 becomes 3.1416.
float wrapPi(float radians) {
    while (radians > 3.1416f) radians -= 6.2832f;
    while (radians <= -3.1416f) radians += 6.2832f;
    return radians;
}

}  // namespace vexa::gameplay
