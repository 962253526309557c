/*
 * Tests small helpers for drawing effects: turning strips and fans into triangle lists, reading a
 * quaternion from a matrix, turning billboards to the camera, and drawing pseudo-random numbers.
 * The random numbers come from one shared sequence, so those tests seed it before they draw.
 */
#include "render/fx/billboard.h"
#include "render/fx/effect_random.h"
#include "render/fx/index_lists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vexa::fx {
namespace {

using Indices = std::vector<uint16_t>;

TEST(IndexLists, StripKeepsOneWinding) {
    const uint16_t list[] = {0, 1, 2, 3};
    Indices out{9};
    // The 9 must survive, as triangles are appended. Four strip entries give two triangles, the
    // second with its last two swapped: 1, 3, 2 rather than 1, 2, 3.
    appendStrip(out, list, 4);
    EXPECT_EQ(out, (Indices{9, 0, 1, 2, 1, 3, 2}));
}

TEST(IndexLists, FanTurnsAroundTheFirst) {
    const uint16_t list[] = {0, 5, 4, 3};
    Indices out;
    // Triangle i is list[0], list[i + 1], list[i + 2]: here 0 5 4, then 0 4 3.
    appendFan(out, list, 4);
    EXPECT_EQ(out, (Indices{0, 5, 4, 0, 4, 3}));
}

TEST(IndexLists, FewerThanThreeAppendNothing) {
    const uint16_t list[] = {7, 8};
    for (int n : {0, 1, 2}) {
        Indices fan, strip;
        appendFan(fan, list, n);
        appendStrip(strip, list, n);
        EXPECT_TRUE(fan.empty());
        EXPECT_TRUE(strip.empty());
    }
}

// q and -q are the same rotation, but this signed comparison also fixes which of the two is
// returned.
void expectQuat(const Quat& q, float w, float x, float y, float z) {
    EXPECT_NEAR(q.w, w, 1e-6f);
    EXPECT_NEAR(q.x, x, 1e-6f);
    EXPECT_NEAR(q.y, y, 1e-6f);
    EXPECT_NEAR(q.z, z, 1e-6f);
}

TEST(QuatFromMatrix, IdentityAndHalfTurns) {
    expectQuat(quatFromMatrix(Mat4()), 1, 0, 0, 0);
    // In a half turn w is 0 and the off-diagonal differences vanish, so the axis has to come from
    // the diagonal, here -1, 1, -1 for y.
    Mat4 aboutY;
    aboutY[0] = -1.0f;
    aboutY[10] = -1.0f;
    expectQuat(quatFromMatrix(aboutY), 0, 0, 1, 0);
    Mat4 aboutX;
    aboutX[5] = -1.0f;
    aboutX[10] = -1.0f;
    expectQuat(quatFromMatrix(aboutX), 0, 1, 0, 0);
    Mat4 aboutZ;
    aboutZ[0] = -1.0f;
    aboutZ[5] = -1.0f;
    expectQuat(quatFromMatrix(aboutZ), 0, 0, 0, 1);
}

TEST(QuatFromMatrix, RoundTripsARotation) {
    const Mat4 m = Mat4::rotation(Vec3(1.0f, 2.0f, -0.5f), 2.5f);
    const Mat4 back = Mat4::fromRotationTranslation(quatFromMatrix(m), Vec3());
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(back[i], m[i], 1e-5f) << i;
    }
}

TEST(QuatFromMatrix, NoSolutionGivesIdentity) {
    // The three radicands always sum to 3 or more, so only a damaged matrix fails them all.
    Mat4 damaged;
    damaged[0] = damaged[5] = damaged[10] = std::nanf("");
    expectQuat(quatFromMatrix(damaged), 1, 0, 0, 0);
}

TEST(BillboardRotation, CameraAlongZIsIdentity) {
    const Mat4 view = Mat4::lookAt(Vec3(0, 0, -5), Vec3(0, 0, 0), Vec3(0, 1, 0));
    // The view moves the scene by 5 along z; the result must keep none of that translation.
    const Mat4 r = billboardRotation(Mat4(), view);
    const Mat4 identity;
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(r[i], identity[i], 1e-6f) << i;
    }
}

TEST(BillboardRotation, ColumnsAreTheCameraAxes) {
    const Mat4 view = Mat4::lookAt(Vec3(3, 2, 1), Vec3(-1, 0.5f, 4), Vec3(0, 1, 0));
    const Mat4 r = billboardRotation(Mat4(), view);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(r[i], view[i * 4], 1e-5f);          // right: the view's first row
        EXPECT_NEAR(r[4 + i], view[i * 4 + 1], 1e-5f);  // up: its second row
    }
    EXPECT_EQ(r[3], 0.0f);
    EXPECT_EQ(r[12], 0.0f);
    EXPECT_EQ(r[14], 0.0f);
    EXPECT_EQ(r[15], 1.0f);
}

TEST(EffectRandom, SequenceFromSeedOne) {
    seedRandom(1);
    EXPECT_EQ(nextRandom(), 41);
    EXPECT_EQ(nextRandom(), 18467);
    EXPECT_EQ(nextRandom(), 6334);
    seedRandom(1);
    EXPECT_EQ(nextRandom(), 41);
}

TEST(EffectRandom, StaysInRange) {
    // The seed has its top bit set, so a shift of the state that kept the sign could show up as a
    // negative draw.
    seedRandom(0xDEADBEEF);
    for (int i = 0; i < 10000; ++i) {
        const int draw = nextRandom();
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, 32767);
    }
}

}  // namespace
}  // namespace vexa::fx
