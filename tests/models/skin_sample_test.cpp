/*
 * Tests buildSkinSample, which reduces a skin's points to a few outer ones per group of joints. A
 * point's group is its dominant joint plus a second joint of enough weight; the group number is
 * written back into the input points, and the chosen points are stored group after group in
 * skinSample. Small figures check grouping, order and radius by hand. Then plainSample, a slow and
 * direct version of the same rules, serves as the reference for 200 random figures, compared byte
 * for byte.
 */
#include "models/model_data.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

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

// Builds a skin without any nodes. Joint k names node 100 + k, so a joint index mistaken for a
// node index shows at once.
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
        point({0, 0, 0}, {0.5f, 0.5f, 0, 0}, {3, 7, 0, 0}),    // tie: influence 0 leads
        point({1, 0, 0}, {0.85f, 0.15f, 0, 0}, {3, 7, 0, 0}),  // 0.15: no second joint
        point({2, 0, 0}, {0.8f, 0.2f, 0, 0}, {3, 7, 0, 0}),    // 0.2: second joint
        point({3, 0, 0}, {0.2f, 0.8f, 0, 0}, {7, 3, 0, 0}),    // same joints, other influences
        point({4, 0, 0}, {0, 0, 1, 0}, {0, 0, 20, 0}),         // a joint past the skin
    };
    test::LogCapture log;
    // The call also writes each point's group into the list passed in, which is why points is not
    // const and is read again below.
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
    // The group's one point (1, 0, 0) is measured from the joint's origin: the inverse bind moves
    // it to (1, -1, 0), whose length is the root of 2.
    EXPECT_NEAR(m.skinSampleGroups[1].radius, std::sqrt(2.0f), 1e-6f);
    // The groups must cover the sample end to end: each starts where the one before stopped, and
    // its points carry its index.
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
        // Bits 0, 1 and 2 of c choose the sides in x, y and z: c = 5 gives (1, -1, 1).
        points.push_back(
            point({c & 1 ? 1.0f : -1.0f, c & 2 ? 1.0f : -1.0f, c & 4 ? 1.0f : -1.0f}, {1, 0, 0, 0}, {0, 0, 0, 0}));
    }
    points.push_back(point({0.0f, 0.5f, -0.5f}, {1, 0, 0, 0}, {0, 0, 0, 0}));  // inside
    m.buildSkinSample(points, true);
    ASSERT_EQ(m.skinSampleGroups.size(), 1u);
    EXPECT_EQ(m.skinSampleGroups[0].count, 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(m.skinSample[size_t(i)].position.x, points[size_t(i + 1)].position.x);  // index order
    }
    EXPECT_EQ(m.skinSampleAll.size(), points.size());
    // The furthest corners have y = -1, which the inverse bind lowers to -2, hence 1 + 4 + 1 under
    // the root.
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
            // Each pass starts at another corner, the second at corner 3. The first pass has
            // already met all eight in order, so the first occurrences match those in once.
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
        // In a, group 1 holds corners 0 to 7 at places 8 to 15. In b it begins with corner 7, so
        // b's place 8 matches a's place 15.
        EXPECT_EQ(b.skinSample[8 + i].position.x, a.skinSample[15 - i].position.x);
        EXPECT_EQ(b.skinSample[8 + i].position.y, a.skinSample[15 - i].position.y);
        EXPECT_EQ(b.skinSample[8 + i].group, 1);
    }
}

// Neighbouring points with the same weights but other joints, and runs that take turns between
// two weightings, each get the group of their own joints.
TEST(SkinSampleTest, EqualWeightsWithOtherJointsGetTheirOwnGroup) {
    Model m = skinned(8);
    std::vector<SkinPoint> points = {
        point({0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}),
        point({0, 1, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}),  // same weights, other joint
        point({0, 2, 0}, {0.7f, 0.3f, 0, 0}, {2, 1, 0, 0}),
        point({0, 3, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}),        // the run before the last again
        point({0, 4, 0}, {0.7f, 0.3f, 0, 0}, {2, 3, 0, 0}),  // its weights, other second joint
        point({0, 5, 0}, {1, 0, 0, 0}, {2, 5, 0, 0}),        // other unused joint: same group
        point({0, 6, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}),
    };
    test::LogCapture log;
    m.buildSkinSample(points, false);
    // Groups are numbered by first appearance. Point 3 returns to group 1 after another weighting
    // came between, and point 5 joins it too, because its joint 5 has no weight.
    const std::vector<int32_t> groups = {0, 1, 2, 1, 3, 1, 0};
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].group, groups[i]) << "point " << i;
    }
    ASSERT_EQ(m.skinSampleGroups.size(), 4u);
    EXPECT_EQ(m.skinSampleGroups[2].secondJoint, 1);
    EXPECT_EQ(m.skinSampleGroups[3].secondJoint, 3);
}

// The sample as plainly defined: each group scanned alone over all its points in point order,
// repeats included, a tie keeping the earlier point.
struct PlainSample {
    // Runs parallel to the input points, which stay untouched here, unlike in buildSkinSample.
    std::vector<int32_t> groupOf;
    std::vector<SkinGroup> groups;
    std::vector<SkinPoint> sample;
};

PlainSample plainSample(const Model& m, const std::vector<SkinPoint>& points) {
    std::vector<Vec3> axes;
    for (int a = -1; a <= 1; ++a) {
        for (int b = -1; b <= 1; ++b) {
            for (int c = -1; c <= 1; ++c) {
                // The loops visit 27 directions with (0, 0, 0) as the fourteenth. The first 13 are
                // enough, since the rest are their opposites and the lowest value along an axis
                // covers those. Stopping there also keeps the zero vector from being normalised.
                if (axes.size() < 13) {
                    axes.push_back(Vec3(float(a), float(b), float(c)).normalized());
                }
            }
        }
    }
    PlainSample plain;
    for (const SkinPoint& p : points) {
        int d = 0;
        for (int k = 1; k < 4; ++k) {
            // The strict comparison lets the lower influence win a tie: weights 0.5 and 0.5 give
            // influence 0.
            d = p.weights[k] > p.weights[d] ? k : d;
        }
        int s = -1;
        for (int k = 0; k < 4; ++k) {
            // The second joint is the heaviest of the others with at least 0.2, again the earlier
            // on a tie. For 0.2, 0.2, 0.2, 0.4 the dominant influence is 3 and the second is 0.
            if (k != d && p.weights[k] >= 0.2f && (s < 0 || p.weights[k] > p.weights[s])) {
                s = k;
            }
        }
        const int32_t joint = p.joints[d];
        const int32_t second = s < 0 ? -1 : int32_t(p.joints[s]);
        int32_t g = 0;
        while (g < int32_t(plain.groups.size()) &&
               (plain.groups[size_t(g)].joint != joint || plain.groups[size_t(g)].secondJoint != second)) {
            ++g;
        }
        if (g == int32_t(plain.groups.size())) {
            SkinGroup group;
            group.joint = joint;
            group.secondJoint = second;
            group.node = size_t(joint) < m.skins[0].joints.size() ? m.skins[0].joints[size_t(joint)] : -1;
            plain.groups.push_back(group);
        }
        plain.groupOf.push_back(g);
    }
    for (size_t g = 0; g < plain.groups.size(); ++g) {
        SkinGroup& group = plain.groups[g];
        std::vector<float> high(13, -1e30f), low(13, 1e30f);
        // The -1 matches no point. A not-a-number place fails both comparisons below, so a group
        // made only of such points keeps -1 throughout and adds nothing to the sample.
        std::vector<int> highPoint(13, -1), lowPoint(13, -1);
        float furthest = 0.0f;
        for (size_t i = 0; i < points.size(); ++i) {
            if (plain.groupOf[i] != int32_t(g)) {
                continue;
            }
            const Vec3 p = points[i].position;
            for (size_t k = 0; k < 13; ++k) {
                const float v = axes[k].x * p.x + axes[k].y * p.y + axes[k].z * p.z;
                if (v > high[k]) {
                    high[k] = v;
                    highPoint[k] = int(i);
                }
                if (v < low[k]) {
                    low[k] = v;
                    lowPoint[k] = int(i);
                }
            }
            if (size_t(group.joint) < m.skins[0].inverseBind.size()) {
                const Vec3 q = m.skins[0].inverseBind[size_t(group.joint)].transformPoint(p);
                // The order of the arguments matters: std::max returns its first one when the
                // comparison fails, so a not-a-number distance is dropped instead of spoiling the
                // radius. A joint without a bind matrix never gets here and leaves the radius at
                // 0.
                furthest = std::max(furthest, q.lengthSquared());
            }
        }
        group.radius = std::sqrt(furthest);
        group.first = int32_t(plain.sample.size());
        // Walking the points again, instead of the axes, stores them in point order and each just
        // once, even when one is the extreme along several axes.
        for (size_t i = 0; i < points.size(); ++i) {
            const int p = int(i);
            if (std::find(highPoint.begin(), highPoint.end(), p) != highPoint.end() ||
                std::find(lowPoint.begin(), lowPoint.end(), p) != lowPoint.end()) {
                SkinPoint chosen = points[i];
                chosen.group = int32_t(g);
                plain.sample.push_back(chosen);
            }
        }
        group.count = int32_t(plain.sample.size()) - group.first;
    }
    return plain;
}

// Random figures with what real ones hold and what they might: corners repeated once per face,
// weight ties, the previous point's weights on other joints, not-a-number and negative-zero
// places, joints past the skin and past its bind matrices. The sample matches the plain one bit
// for bit.
TEST(SkinSampleTest, MatchesThePlainSampleBitForBit) {
    test::LogCapture log;
    for (uint32_t seed = 0; seed < 200; ++seed) {
        std::mt19937 rng(seed);
        auto below = [&rng](uint32_t n) { return uint32_t(rng() % n); };
        const int joints = 1 + int(below(12));
        Model m = skinned(joints);
        for (Mat4& inverse : m.skins[0].inverseBind) {
            inverse.m[12] = float(below(9)) * 0.25f - 1.0f;
            inverse.m[0] = 1.0f + float(below(5)) * 0.125f;
        }
        if (seed % 5 == 0) {
            // Half of the matrices go, so some joints have a node but no bind matrix; with a
            // single joint none remains.
            m.skins[0].inverseBind.resize(size_t(joints / 2));
        }
        std::vector<SkinPoint> points;
        const uint32_t count = 1 + below(seed % 10 == 0 ? 600 : 80);
        while (points.size() < count) {
            // Below 40 an earlier point is repeated, and below 10 with one joint changed. From 40
            // to 59 the last weighting moves to another place, and from 60 on a point is made
            // afresh. The first point has nothing to copy, so it is made afresh whatever its kind,
            // and gets a not-a-number x for any kind below 63.
            const uint32_t kind = below(100);
            if (!points.empty() && kind < 40) {
                SkinPoint p = points[below(uint32_t(points.size()))];  // a repeat
                if (kind < 10) {
                    // The range goes two past the last joint, so a repeat can also name a joint
                    // that the skin lacks.
                    p.joints[below(4)] = uint8_t(below(uint32_t(joints) + 2));
                }
                points.push_back(p);
                continue;
            }
            if (!points.empty() && kind < 60) {
                SkinPoint p = points.back();  // the previous weighting, another place
                p.position = Vec3(float(below(9)) * 0.5f - 2.0f, float(below(5)) * 0.5f, float(below(3)) - 1.0f);
                points.push_back(p);
                continue;
            }
            std::array<float, 4> w = {0, 0, 0, 0};
            const uint32_t weighting = below(6);
            if (weighting == 0) {
                w[below(4)] = 1.0f;
            } else if (weighting == 1) {
                w = {0.5f, 0.5f, 0, 0};
            } else if (weighting == 2) {
                w = {0.2f, 0.2f, 0.2f, 0.4f};
            } else if (weighting == 3) {
                w = {0.6f, 0.2f, 0.2f, 0};
            } else {
                // These weights need not add up to 1, and several may reach 0.2.
                for (float& f : w) {
                    f = float(below(256)) / 255.0f;
                }
            }
            std::array<uint8_t, 4> j;
            for (uint8_t& b : j) {
                b = uint8_t(below(100) < 95 ? below(uint32_t(joints)) : below(256));
            }
            Vec3 place(float(below(9)) * 0.5f - 2.0f, float(below(5)) * 0.5f, float(below(3)) - 1.0f);
            if (kind < 63) {
                place.x = std::nanf("");
            } else if (kind < 66) {
                place = Vec3(-0.0f, 0.0f, -0.0f);
            }
            points.push_back(point(place, w, j));
        }
        const PlainSample plain = plainSample(m, points);
        m.buildSkinSample(points, seed % 2 == 0);
        // The sizes must agree before the loops below index both lists together.
        ASSERT_EQ(m.skinSampleGroups.size(), plain.groups.size()) << "seed " << seed;
        for (size_t i = 0; i < points.size(); ++i) {
            ASSERT_EQ(points[i].group, plain.groupOf[i]) << "seed " << seed << " point " << i;
        }
        for (size_t g = 0; g < plain.groups.size(); ++g) {
            const SkinGroup& a = m.skinSampleGroups[g];
            const SkinGroup& b = plain.groups[g];
            // Comparing bytes is stricter than comparing floats: 0 and -0 are equal as numbers but
            // not here. It also takes in every field of the struct, so a new field in SkinGroup or
            // SkinPoint must be filled by plainSample as well.
            EXPECT_EQ(std::memcmp(&a, &b, sizeof(SkinGroup)), 0)
                << "seed " << seed << " group " << g << ": first " << a.first << "/" << b.first << " count " << a.count
                << "/" << b.count << " radius " << a.radius << "/" << b.radius;
        }
        ASSERT_EQ(m.skinSample.size(), plain.sample.size()) << "seed " << seed;
        // An empty sample has no array to compare (and memcmp takes no null one).
        EXPECT_TRUE(plain.sample.empty() ||
                    std::memcmp(m.skinSample.data(), plain.sample.data(), plain.sample.size() * sizeof(SkinPoint)) == 0)
            << "seed " << seed;
        EXPECT_EQ(m.skinSampleAll.size(), seed % 2 == 0 ? points.size() : 0u);
    }
}

}  // namespace
}  // namespace vexa::scene
