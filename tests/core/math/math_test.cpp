/*
 * Checks the vector, matrix and quaternion maths through one table of named lambdas that a single
 * loop runs in turn. The expected numbers pin down conventions that callers depend on: element m[c
 * * 4 + r] is column c, row r, translation sits in elements 12 to 14, and points are multiplied
 * from the right. Degenerate input, such as a zero vector, a singular matrix or an eye placed on
 * its target, has a fixed finite result here. Changing a sign or the element order in the maths
 * code breaks several cases at once.
 */
#include "core/math/mat4.h"
#include "core/math/quat.h"
#include "core/math/vec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace vexa {
namespace {

constexpr float kPi = 3.14159265358979f;

// A tolerance of 0 asks for equal values, used where the arithmetic is exact in floats. NaN fails
// at any tolerance.
void expectVec(const Vec3& v, float x, float y, float z, float tol = 1e-5f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// Compares component by component, so q and -q count as different although they are the same
// rotation; the slerp case relies on this to see which sign comes out.
void expectQuat(const Quat& q, const Quat& e, float tol = 1e-5f) {
    EXPECT_NEAR(q.w, e.w, tol);
    EXPECT_NEAR(q.x, e.x, tol);
    EXPECT_NEAR(q.y, e.y, tol);
    EXPECT_NEAR(q.z, e.z, tol);
}

// Elements 0, 5, 10 and 15 form the diagonal, hence i % 5. The comparison is exact, so it suits a
// matrix that was set to the identity, not one computed with rounding.
bool isIdentity(const Mat4& m) {
    for (int i = 0; i < 16; ++i) {
        if (m.m[i] != ((i % 5 == 0) ? 1.0f : 0.0f)) {
            return false;
        }
    }
    return true;
}

// A default Mat4 is the identity, so each element has to be cleared.
Mat4 zeros() {
    Mat4 m;
    for (float& e : m.m) {
        e = 0.0f;
    }
    return m;
}

struct EdgeCase {
    std::string name;
    std::function<void()> check;
};

TEST(MathTest, EdgeCases) {
    const std::vector<EdgeCase> cases = {
        {"zero vector normalises to zero",
         [] {
             const Vec3 n = Vec3(0, 0, 0).normalized();
             EXPECT_FALSE(std::isnan(n.x));
             expectVec(n, 0, 0, 0, 0);
             // The length is sqrt(9 + 16) = 5, which gives 3/5 and 4/5.
             expectVec(Vec3(3, 0, 4).normalized(), 0.6f, 0, 0.8f);
             EXPECT_EQ(Vec3(3, 0, 4).length(), 5.0f);
             EXPECT_EQ(Vec3(1, 2, 3).lengthSquared(), 14.0f);
             expectVec(Vec3(1, 2, 3) - Vec3(1, 1, 1) + Vec3(0, 0, 1), 0, 1, 3, 0);
         }},
        {"w of 0 and 1 is not divided, w of 2 halves",
         [] {
             Mat4 m;
             // Element 15 is the only source of w for this matrix, so w is 0 and a division would
             // give infinities; the point comes back undivided.
             m.m[15] = 0.0f;
             expectVec(m.transformPoint({2, 4, 6}), 2, 4, 6, 0);
             m.m[15] = 2.0f;
             expectVec(m.transformPoint({2, 4, 6}), 1, 2, 3, 0);
             Mat4 t;
             t.m[12] = 1;
             t.m[13] = 2;
             t.m[14] = 3;
             expectVec(t.transformPoint({1, 1, 1}), 2, 3, 4, 0);
         }},
        {"a singular inverse gives the identity",
         [] {
             EXPECT_TRUE(isIdentity(zeros().inverse()));
             Mat4 twoEqual;
             for (int r = 0; r < 4; ++r) {
                 // The first two columns both become 1, 2, 3, 4, so the determinant is zero
                 // although no element of them is.
                 twoEqual.m[4 + r] = twoEqual.m[r] = float(r + 1);
             }
             EXPECT_TRUE(isIdentity(twoEqual.inverse()));
         }},
        {"inverse times source is the identity",
         [] {
             // The quaternion has unit length, 0.64 + 0.36 = 1, so it stands for a pure rotation.
             const Mat4 a = Mat4::fromRotationTranslation(Quat(0.8f, 0.6f, 0, 0), {1, -2, 3});
             const Mat4 p = a * a.inverse();
             for (int i = 0; i < 16; ++i) {
                 EXPECT_NEAR(p.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-5f) << i;
             }
         }},
        {"product order: (A * B) p = A (B p)",
         [] {
             Mat4 t;
             t.m[12] = 5;
             const Mat4 r = Mat4::rotation({0, 0, 1}, kPi / 2);
             // Rotate first, then translate.
             expectVec((t * r).transformPoint({1, 0, 0}), 5, -1, 0);
             // The rotation takes (1, 0, 0) to (0, -1, 0) and the translation adds 5 to x. In the
             // other order the point would move to (6, 0, 0) first and end at (0, -6, 0).
             expectVec(t.transformPoint(r.transformPoint({1, 0, 0})), 5, -1, 0);
         }},
        {"transpose swaps rows and columns",
         [] {
             Mat4 m;
             for (int i = 0; i < 16; ++i) {
                 m.m[i] = float(i);
             }
             const Mat4 t = m.transposed();
             // Each element holds its own index, so the value tells where it came from: element 14
             // is column 3, row 2, and receives column 2, row 3, which is 2 * 4 + 3 = 11.
             EXPECT_EQ(t.m[1], 4.0f);
             EXPECT_EQ(t.m[12], 3.0f);
             EXPECT_EQ(t.m[14], 11.0f);
         }},
        {"look-at sees along +z",
         [] {
             // The origin lies 5 units ahead of the eye and gets z = +5, while x and y keep their
             // signs.
             const Mat4 v = Mat4::lookAt({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
             expectVec(v.transformPoint({0, 0, 0}), 0, 0, 5);
             expectVec(v.transformPoint({1, 0, 0}), 1, 0, 5);
             expectVec(v.transformPoint({0, 1, 0}), 0, 1, 5);
         }},
        {"look-at with up along the view uses the y axis",
         [] {
             const Mat4 v = Mat4::lookAt({0, 0, 0}, {0, 0, 1}, {0, 0, 1});
             // Elements 1, 5 and 9 are the second row, the up axis of the view. The given up is
             // parallel to the view direction and their cross product is zero, so (0, 1, 0) takes
             // its place.
             EXPECT_NEAR(v.m[1], 0, 1e-6f);
             EXPECT_NEAR(v.m[5], 1, 1e-6f);
             EXPECT_NEAR(v.m[9], 0, 1e-6f);
         }},
        {"look-at along y with up along y uses the z axis",
         [] {
             const Mat4 v = Mat4::lookAt({0, 0, 0}, {0, 3, 0}, {0, 1, 0});
             // Here y itself is the view direction and cannot serve as the substitute, so up
             // becomes (0, 0, 1).
             EXPECT_NEAR(v.m[1], 0, 1e-6f);
             EXPECT_NEAR(v.m[5], 0, 1e-6f);
             EXPECT_NEAR(v.m[9], 1, 1e-6f);
             EXPECT_NEAR(v.m[6], 1, 1e-6f);  // f = +y
         }},
        {"look-at with eye on target zeroes the first and third rows",
         [] {
             // The view direction is zero, and so is the side axis derived from it. Up survives,
             // and element 13 is minus the dot product of up and eye, here -2.
             const Mat4 v = Mat4::lookAt({1, 2, 3}, {1, 2, 3}, {0, 1, 0});
             for (int c = 0; c < 4; ++c) {
                 EXPECT_EQ(v.m[c * 4 + 0], 0.0f);
                 EXPECT_EQ(v.m[c * 4 + 2], 0.0f);
             }
             EXPECT_EQ(v.m[5], 1.0f);
             EXPECT_EQ(v.m[13], -2.0f);
             EXPECT_EQ(v.m[15], 1.0f);
         }},
        {"perspective: near to -1, far to +1, clip w = +z",
         [] {
             const Mat4 p = Mat4::perspective(kPi / 3, 0.75f, 2.0f, 100.0f);
             EXPECT_NEAR(p.transformPoint({0, 0, 2}).z, -1.0f, 1e-5f);
             EXPECT_NEAR(p.transformPoint({0, 0, 100}).z, 1.0f, 1e-5f);
             EXPECT_EQ(p.m[11], 1.0f);
             EXPECT_EQ(p.m[15], 0.0f);
             // With near n = 2 and far f = 100 these are (f + n) / (f - n) and -2fn / (f - n). At
             // z = 2 that gives (204 - 400) / 98 / 2 = -1, at z = 100 it gives (10200 - 400) / 98
             // / 100 = 1.
             EXPECT_NEAR(p.m[10], 102.0f / 98.0f, 1e-6f);
             EXPECT_NEAR(p.m[14], -400.0f / 98.0f, 1e-5f);
             const float c = 1.0f / std::tan(kPi / 6);
             EXPECT_NEAR(p.m[5], c, 1e-5f);
             // The second argument multiplies the x scale, so 0.75 is height over width.
             EXPECT_NEAR(p.m[0], c * 0.75f, 1e-5f);
         }},
        {"rotation sense is opposite to the quaternion's",
         [] {
             const float a = 0.5f;
             expectVec(Mat4::rotation({0, 0, 1}, a).transformPoint({1, 0, 0}), std::cos(a),
                       -std::sin(a), 0);
             // A quaternion holds half the angle. For the same angle and axis it turns x towards
             // +y, the matrix above towards -y, so going from one to the other needs the angle
             // negated.
             const Quat q(std::cos(a / 2), 0, 0, std::sin(a / 2));
             expectVec(Mat4::fromRotationTranslation(q, {}).transformPoint({1, 0, 0}), std::cos(a),
                       std::sin(a), 0);
             expectVec(Mat4::fromRotationTranslation(Quat(), {1, 2, 3}).transformPoint({0, 0, 0}),
                       1, 2, 3, 0);
         }},
        {"rotation about a zero axis is cos on the diagonal",
         [] {
             // The terms that contain the axis vanish and cos(1) is left, about 0.54: the result
             // shrinks points instead of turning them.
             const Mat4 r = Mat4::rotation({0, 0, 0}, 1.0f);
             for (int c = 0; c < 3; ++c) {
                 for (int row = 0; row < 3; ++row) {
                     EXPECT_EQ(r.m[c * 4 + row], c == row ? std::cos(1.0f) : 0.0f);
                 }
             }
             EXPECT_EQ(r.m[15], 1.0f);
         }},
        {"slerp of q and q, q and -q, ends",
         [] {
             const Quat q(0.8f, 0.0f, 0.6f, 0.0f);
             // Equal ends have an angle of zero between them, where the usual slerp weights would
             // divide by sin(0).
             for (float t : {0.0f, 0.3f, 1.0f}) {
                 expectQuat(slerp(q, q, t), q);
             }
             // The dot product is -1, so the second end is negated and the path runs from q to q.
             expectQuat(slerp(q, Quat(-q.w, -q.x, -q.y, -q.z), 0.5f), q);
             const Quat b(0.0f, 1.0f, 0.0f, 0.0f);
             expectQuat(slerp(q, b, 0.0f), q);
             expectQuat(slerp(q, b, 1.0f), b);
             const Quat nb(0.0f, 0.0f, -1.0f, 0.0f);  // d < 0: ends at -nb
             // The dot product of q and nb is -0.6; the shorter way leads to the negated end, so t
             // = 1 does not return nb itself.
             expectQuat(slerp(q, nb, 1.0f), Quat(0, 0, 1, 0));
             const float h = std::sqrt(0.5f);
             // Halfway from no turn to a half turn about z is a quarter turn, whose half angle of
             // 45 degrees gives sqrt(0.5) twice.
             expectQuat(slerp(Quat(), Quat(0, 0, 0, 1), 0.5f), Quat(h, 0, 0, h));
         }},
        {"defaults are identities",
         [] {
             EXPECT_TRUE(isIdentity(Mat4()));
             const std::vector<Mat4> many(3);
             EXPECT_TRUE(isIdentity(many[2]));
             const Quat q;
             expectQuat(q, Quat(1, 0, 0, 0), 0);
             // Four different values show that the constructor takes w first and z last.
             const Quat w(1, 2, 3, 4);
             EXPECT_EQ(w.w, 1.0f);
             EXPECT_EQ(w.z, 4.0f);
         }},
    };
    for (const EdgeCase& c : cases) {
        // Puts the case name into each failure message. A failed EXPECT inside a lambda does not
        // stop the cases after it.
        SCOPED_TRACE(c.name);
        c.check();
    }
}

}  // namespace
}  // namespace vexa
