#include "models/model_data.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::scene {
namespace {

SkinPoint point(Vec3 p, std::array<float, 4> w, std::array<uint8_t, 4> j) {
    SkinPoint s;
    s.position = p;
    for (int k = 0; k < 4; ++k) {
        s.weights[k] = w[size_t(k)];
        s.joints[k] = j[size_t(k)];
    }
    return s;
}

Model skinned(int joints) {
    Model m;
    m.name = "figure";
    m.skins.resize(1);
    for (int k = 0; k < joints; ++k) {
        m.skins[0].joints.push_back(100 + k);
        Mat4 inverse;
        inverse.m[13] = -1.0f;  // joint origins at y = 1
        m.skins[0].inverseBind.push_back(inverse);
    }
    return m;
}

TEST(SkinSampleTest, GroupsByDominantAndSecondJoint) {
    Model m = skinned(8);
    std::vector<SkinPoint> points = {
        point({0, 0, 0}, {0.5f, 0.5f, 0, 0}, {3, 7, 0, 0}),     // tie: influence 0 leads
        point({1, 0, 0}, {0.85f, 0.15f, 0, 0}, {3, 7, 0, 0}),   // 0.15: no second joint
        point({2, 0, 0}, {0.8f, 0.2f, 0, 0}, {3, 7, 0, 0}),     // 0.2: second joint
        point({3, 0, 0}, {0.2f, 0.8f, 0, 0}, {7, 3, 0, 0}),     // same joints, other influences
        point({4, 0, 0}, {0, 0, 1, 0}, {0, 0, 20, 0}),          // a joint past the skin
    };
    test::LogCapture log;
    m.buildSkinSample(points, false);
    ASSERT_EQ(m.skinSampleGroups.size(), 3u);
    EXPECT_EQ(m.skinSampleGroups[0].joint, 3);
    EXPECT_EQ(m.skinSampleGroups[0].secondJoint, 7);
    EXPECT_EQ(m.skinSampleGroups[0].node, 103);
    EXPECT_EQ(m.skinSampleGroups[1].secondJoint, -1);
    EXPECT_EQ(points[0].group, 0);
    EXPECT_EQ(points[1].group, 1);
    EXPECT_EQ(points[2].group, 0);
    EXPECT_EQ(points[3].group, 0);
    EXPECT_EQ(m.skinSampleGroups[2].joint, 20);
    EXPECT_EQ(m.skinSampleGroups[2].node, -1);
    EXPECT_EQ(m.skinSampleGroups[2].radius, 0.0f);
    EXPECT_EQ(m.skinSampleGroups[1].count, 1);
    EXPECT_NEAR(m.skinSampleGroups[1].radius, std::sqrt(2.0f), 1e-6f);
    int covered = 0;
    for (const SkinGroup& g : m.skinSampleGroups) {
        EXPECT_EQ(g.first, covered);
        covered += g.count;
        for (int i = g.first; i < g.first + g.count; ++i) {
            EXPECT_EQ(m.skinSample[size_t(i)].group, &g - m.skinSampleGroups.data());
        }
    }
    EXPECT_EQ(covered, int(m.skinSample.size()));
    EXPECT_TRUE(m.skinSampleAll.empty());
    EXPECT_TRUE(log.contains("[info ] model figure: the skin's sample, " + std::to_string(m.skinSample.size()) +
                             " points of 5 in 3 groups\n"))
        << log.text();
}

TEST(SkinSampleTest, ABoxKeepsItsCorners) {
    Model m = skinned(1);
    std::vector<SkinPoint> points;
    points.push_back(point({0.1f, 0.2f, 0.0f}, {1, 0, 0, 0}, {0, 0, 0, 0}));  // inside
    for (int c = 0; c < 8; ++c) {
        points.push_back(point({c & 1 ? 1.0f : -1.0f, c & 2 ? 1.0f : -1.0f, c & 4 ? 1.0f : -1.0f}, {1, 0, 0, 0},
                               {0, 0, 0, 0}));
    }
    points.push_back(point({0.0f, 0.5f, -0.5f}, {1, 0, 0, 0}, {0, 0, 0, 0}));  // inside
    m.buildSkinSample(points, true);
    ASSERT_EQ(m.skinSampleGroups.size(), 1u);
    EXPECT_EQ(m.skinSampleGroups[0].count, 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(m.skinSample[size_t(i)].position.x, points[size_t(i + 1)].position.x);  // index order
    }
    EXPECT_EQ(m.skinSampleAll.size(), points.size());
    EXPECT_NEAR(m.skinSampleGroups[0].radius, std::sqrt(1.0f + 4.0f + 1.0f), 1e-6f);
}

// A flat-shaded box repeats each corner once per face: the repeats change nothing, and the same
// corners in another group (another joint) are that group's own.
TEST(SkinSampleTest, RepeatedCornersGiveTheSampleOfOnce) {
    auto corner = [](int c, uint8_t joint) {
        return point({c & 1 ? 1.0f : -1.0f, c & 2 ? 1.5f : -1.0f, c & 4 ? 1.0f : -0.5f}, {1, 0, 0, 0},
                     {joint, 0, 0, 0});
    };
    std::vector<SkinPoint> once;
    std::vector<SkinPoint> repeated;
    for (int c = 0; c < 8; ++c) {
        once.push_back(corner(c, 0));
    }
    for (int face = 0; face < 3; ++face) {
        for (int c = 0; c < 8; ++c) {
            repeated.push_back(corner((c + face * 3) % 8, 0));
        }
    }
    for (int c = 0; c < 8; ++c) {
        once.push_back(corner(c, 1));
        repeated.push_back(corner(7 - c, 1));
        repeated.push_back(corner(7 - c, 1));
    }
    Model a = skinned(2);
    Model b = skinned(2);
    a.buildSkinSample(once, false);
    b.buildSkinSample(repeated, false);
    ASSERT_EQ(b.skinSampleGroups.size(), 2u);
    for (size_t g = 0; g < 2; ++g) {
        EXPECT_EQ(b.skinSampleGroups[g].count, 8);
        EXPECT_EQ(b.skinSampleGroups[g].radius, a.skinSampleGroups[g].radius);
    }
    // Group 1's corners come in reverse order: its sample follows that order.
    ASSERT_EQ(b.skinSample.size(), 16u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(b.skinSample[i].position.x, a.skinSample[i].position.x);
        EXPECT_EQ(b.skinSample[8 + i].position.x, a.skinSample[15 - i].position.x);
        EXPECT_EQ(b.skinSample[8 + i].position.y, a.skinSample[15 - i].position.y);
        EXPECT_EQ(b.skinSample[8 + i].group, 1);
    }
}

}  // namespace
}  // namespace vexa::scene
