#include "gameplay/characters/rotations.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::gameplay {
namespace {

TEST(Rotations, OppositeVectorsGiveAHalfTurnOrTheIdentity) {
    const Vec3 a{0, 0, 1};
    const Vec3 b{0, 0, -1};
    const Quat q = quatFromTo(a, b);
    EXPECT_FLOAT_EQ(q.w, 0.0f);
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, 1e-6f);
    EXPECT_NEAR(q.x * a.x + q.y * a.y + q.z * a.z, 0.0f, 1e-6f);  // about an axis across a

    const Mat4 r = rotationFromTo(a, b);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(r.m[i], Mat4().m[i]);
    }
    // Along the x axis the first candidate axis is degenerate: the half-turn is about a x y.
    const Quat alongX = quatFromTo({1, 0, 0}, {-1, 0, 0});
    EXPECT_FLOAT_EQ(std::fabs(alongX.z), 1.0f);
}

TEST(Rotations, AZeroQuaternionNormalisesToTheIdentity) {
    const Quat q = quatNormalized(Quat(0, 0, 0, 0));
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
}

TEST(Rotations, TurnsTakeTheirVectorsOntoEachOther) {
    const Vec3 a = Vec3{1, 2, 0.5f}.normalized();
    const Vec3 b = Vec3{-0.3f, 0.4f, 1}.normalized();
    const Mat4 fromQuat = Mat4::fromRotationTranslation(quatFromTo(a, b), {0, 0, 0});
    const Vec3 q = fromQuat.transformPoint(a);
    const Vec3 r = rotationFromTo(a, b).transformPoint(a);
    for (const Vec3& v : {q, r}) {
        EXPECT_NEAR(v.x, b.x, 1e-5f);
        EXPECT_NEAR(v.y, b.y, 1e-5f);
        EXPECT_NEAR(v.z, b.z, 1e-5f);
    }
    // About a pivot the pivot stays and a + pivot goes to (b |a|) + pivot.
    const Vec3 pivot{1, -2, 3};
    const Vec3 moved = rotationFromToAbout(pivot, a, b).transformPoint(pivot + a);
    EXPECT_NEAR(moved.x, pivot.x + b.x, 1e-5f);
    EXPECT_NEAR(moved.y, pivot.y + b.y, 1e-5f);
    EXPECT_NEAR(moved.z, pivot.z + b.z, 1e-5f);
}

TEST(Rotations, AScaledMatrixGivesItsRotation) {
    // One case per branch of the trace method: small turns, and half-turns about x, y and z.
    const Quat cases[] = {quatNormalized({0.9f, 0.1f, -0.3f, 0.2f}), quatNormalized({0.05f, 1, 0.1f, 0}),
                          quatNormalized({0.05f, 0.1f, 1, 0}), quatNormalized({0.05f, 0, 0.1f, 1})};
    for (const Quat& q : cases) {
        Mat4 m = Mat4::fromRotationTranslation(q, {4, 5, 6});
        for (int i = 0; i < 3; ++i) {
            m.m[i] *= 2.0f;      // scale on the x axis column
            m.m[8 + i] *= 0.5f;  // and on the z one
        }
        Quat back = quatFromMatrix(m);
        if (quatDot(back, q) < 0.0f) {
            back = {-back.w, -back.x, -back.y, -back.z};
        }
        EXPECT_NEAR(back.w, q.w, 1e-5f);
        EXPECT_NEAR(back.x, q.x, 1e-5f);
        EXPECT_NEAR(back.y, q.y, 1e-5f);
        EXPECT_NEAR(back.z, q.z, 1e-5f);
    }
}

TEST(Rotations, APowerScalesTheAngle) {
    const Quat q = quatFromTo({1, 0, 0}, Vec3{1, 1, 0}.normalized());  // 45 degrees
    EXPECT_NEAR(quatAngle(quatPower(q, 0.5f)), 0.3926991f, 1e-6f);
    EXPECT_NEAR(quatAngle(quatPower(q, 2.0f)), 1.5707963f, 1e-6f);
    const Quat none = quatPower(Quat(1, 1e-7f, 0, 0), 3.0f);
    EXPECT_EQ(none.w, 1.0f);
    EXPECT_EQ(none.x, 0.0f);
}

}  // namespace
}  // namespace vexa::gameplay
