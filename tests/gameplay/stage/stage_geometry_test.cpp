#include "gameplay/stage/stage_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace vexa::gameplay {
namespace {

using G = StageGeometry;

// Puts a floor into the table and lists it in a section.
void addFloor(G& g, int section, int id, float x0, float z0, float x1, float z1, float y) {
    G::makeFloor(g.floors[g.floorCount], id, x0, z0, x1, z0, x1, z1, x0, z1, y);
    g.floorLists[section][g.floorListCount[section]++] = g.floorCount++;
}

void addWall(G& g, int section, float x0, float z0, float x1, float z1, float tolerance, float yMin = -10.0f,
             float yMax = 10.0f) {
    G::makeWall(g.walls[g.wallCount], x0, z0, x1, z1, yMin, yMax, tolerance);
    g.wallLists[section][g.wallListCount[section]++] = g.wallCount++;
}

void addBox(G& g, float cx, float cz, float halfX, float halfZ, float height, float margin) {
    CollisionBox& b = g.boxes[g.boxCount];
    b = {cx, 0.0f, cz, halfX, height, halfZ, margin, g.boxCount};
    ++g.boxCount;
}

TEST(StageGeometry, NewTablesAreEmpty) {
    const auto g = std::make_unique<G>();
    EXPECT_EQ(g->floors[79].id, -1);
    EXPECT_EQ(g->boxes[99].id, -1);
    EXPECT_EQ(g->wallCount + g->floorCount + g->boxCount, 0);
    EXPECT_EQ(g->floorUnder(0, {0, 0, 0}), -1);
    EXPECT_FLOAT_EQ(g->highestFloorTop(0, 0, 0, -1e30f), -1e30f);
}

TEST(StageGeometry, FloorEdges) {
    FloorRect f;
    G::makeFloor(f, 3, 2, 2, 0, 2, 0, 0, 2, 0, 1.5f);
    EXPECT_FLOAT_EQ(f.minX, 0.0f);
    EXPECT_FLOAT_EQ(f.maxZ, 2.0f);
    EXPECT_EQ(f.id, 3);
    struct Case {
        float x;
        float z;
        bool inside;
    };
    const Case cases[] = {{1, 1, true}, {-0.05f, 1, false}, {-0.049f, 1, true}, {1, 2.05f, false}, {1, 2.049f, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(f.contains(c.x, c.z), c.inside) << c.x << ", " << c.z;
    }
}

TEST(StageGeometry, FloorUnderAndHighestTop) {
    const auto g = std::make_unique<G>();
    addFloor(*g, 0, -1, 0, 0, 10, 10, 0.0f);
    addFloor(*g, 0, 4, 2, 2, 4, 4, 1.0f);    // a prop's top
    addFloor(*g, 0, 5, 2, 2, 4, 4, 1.0f);    // a second top at the same height
    addFloor(*g, 0, -1, 0, 0, 10, 10, 6.0f); // a level floor above the asker
    EXPECT_EQ(g->floorUnder(0, {3, 1.0f, 3}), 1);
    EXPECT_EQ(g->floorUnder(0, {3, 0.99f, 3}), 0);
    EXPECT_EQ(g->floorUnder(0, {8, 0.5f, 8}), 0);
    EXPECT_EQ(g->floorUnder(1, {8, 0.5f, 8}), -1);
    EXPECT_FLOAT_EQ(g->highestFloorTop(0, 3, 3, -1e30f), 6.0f);
    EXPECT_FLOAT_EQ(g->highestFloorTop(0, 30, 3, -1e30f), -1e30f);

    const auto tops = std::make_unique<G>();
    addFloor(*tops, 0, 4, 2, 2, 4, 4, 1.0f);
    EXPECT_FLOAT_EQ(tops->highestFloorTop(0, 3, 3, -1e30f), -1e30f);
}

TEST(StageGeometry, WallSegmentOperations) {
    WallSegment wall;
    ASSERT_TRUE(G::makeWall(wall, 0, 0, 10, 0, 0, 3, 0.5f));
    EXPECT_FLOAT_EQ(wall.nx, 0.0f);
    EXPECT_FLOAT_EQ(wall.nz, 1.0f);
    EXPECT_FLOAT_EQ(wall.sideNz, 1.0f);
    EXPECT_FLOAT_EQ(wall.halfDx, 5.0f);
    EXPECT_FLOAT_EQ(wall.length, 10.0f);
    EXPECT_FLOAT_EQ(wall.yMax, 3.0f);
    EXPECT_TRUE(wall.projectsWithin(5, 4));
    EXPECT_FALSE(wall.projectsWithin(11, 4));
    EXPECT_FALSE(wall.projectsWithin(-1, 4));

    WallSegment zero;
    EXPECT_FALSE(G::makeWall(zero, 1, 1, 1, 1, 0, 3, 0.5f));
    EXPECT_FLOAT_EQ(zero.length, 0.0f);
    EXPECT_FLOAT_EQ(zero.yMax, 3.0f);
    EXPECT_FALSE(zero.prepare());

    // A move from z = 2 toward the wall: ending at +tolerance does not touch, a hair less does.
    WallSegment probe;
    G::makeWall(probe, 5, 2, 5, 0.5f, 0, 0, G::kProbeTolerance);
    float d0 = 0.0f;
    float d1 = 0.0f;
    EXPECT_FALSE(probe.overlaps(wall, d0, d1));
    G::makeWall(probe, 5, 2, 5, 0.4999f, 0, 0, G::kProbeTolerance);
    EXPECT_TRUE(probe.slideAgainst(wall));
    EXPECT_FLOAT_EQ(probe.z1, 0.5f);
    EXPECT_FLOAT_EQ(probe.x1, 5.0f);
    // From behind, the end goes to -tolerance.
    G::makeWall(probe, 5, -2, 5, 1, 0, 0, G::kProbeTolerance);
    EXPECT_TRUE(probe.slideAgainst(wall));
    EXPECT_FLOAT_EQ(probe.z1, -0.5f);
    // A zero-length wall is touched by nothing.
    G::makeWall(probe, 0, 2, 2, 0, 0, 0, G::kProbeTolerance);
    EXPECT_FALSE(probe.overlaps(zero, d0, d1));
}

TEST(StageGeometry, ProbesAcrossWalls) {
    const auto g = std::make_unique<G>();
    addWall(*g, 0, 0, 0, 10, 0, 0.5f, 0.0f, 3.0f);
    addWall(*g, 0, 10, -5, 10, 5, 0.5f, 0.0f, 3.0f);
    const Vec3 from{5, 1, 2};
    EXPECT_TRUE(g->crossesWall(0, from, {5, 1, -2}, -1));
    EXPECT_FALSE(g->crossesWall(0, from, {5, 1, -2}, 0));
    EXPECT_FALSE(g->crossesWall(0, {5, 4, 2}, {5, 4, -2}, -1));   // above the wall
    EXPECT_FALSE(g->crossesWall(0, {5, 3, 2}, {5, 3, -2}, -1));   // its top is excluded
    EXPECT_FALSE(g->crossesWall(0, from, from, -1));
    EXPECT_FALSE(g->crossesWall(1, from, {5, 1, -2}, -1));

    Vec3 same = from;
    EXPECT_FALSE(g->segmentBlockedByWall(0, from, same, -1));

    Vec3 to{5, 1, 0.4999f};
    EXPECT_TRUE(g->segmentBlockedByWall(0, from, to, -1));
    EXPECT_FLOAT_EQ(to.z, 0.5f);
    EXPECT_FLOAT_EQ(to.y, 1.0f);
    Vec3 clear{5, 1, 0.5f};
    EXPECT_FALSE(g->segmentBlockedByWall(0, from, clear, -1));
    Vec3 skipped{5, 1, -2};
    EXPECT_FALSE(g->segmentBlockedByWall(0, from, skipped, 0));
    EXPECT_FLOAT_EQ(skipped.z, -2.0f);

    // Into the corner: the first wall pushes the end out, the second slides it back along x.
    Vec3 corner{11, 1, -1};
    EXPECT_TRUE(g->segmentBlockedByWall(0, {8, 1, 2}, corner, -1));
    EXPECT_NEAR(corner.z, 0.5f, 1e-5f);
    EXPECT_NEAR(corner.x, 9.5f, 1e-5f);
}

TEST(StageGeometry, PendingWallClipsTheEnd) {
    // The start lies beyond the wall's end: the wall only clips the move's end at last.
    const auto g = std::make_unique<G>();
    addWall(*g, 0, 0, 0, 10, 0, 0.5f);
    Vec3 to{8, 0, -1};
    EXPECT_TRUE(g->segmentBlockedByWall(0, {12, 0, 2}, to, -1));
    EXPECT_NEAR(to.z, 0.5f, 1e-5f);
    EXPECT_NEAR(to.x, 8.0f, 1e-5f);
}

TEST(StageGeometry, BoxClamps) {
    const auto g = std::make_unique<G>();
    addBox(*g, 5, 5, 1, 1, 2, 0.5f);
    struct Case {
        Vec3 move;
        Vec3 pos;
        float x;
        float z;
    };
    const Case cases[] = {
        {{0, 0, 0}, {3.6f, 1, 5}, -0.1f, 0.0f},     // 0.1 inside the low-x margin band, no motion
        {{2, 0, 0}, {2, 1, 5}, 1.5f, 0.0f},         // stopped at the margin
        {{2, 0, 0}, {2, 3, 5}, 2.0f, 0.0f},         // above the box
        {{2, 0, 0}, {2, 1, 7}, 2.0f, 0.0f},         // beside it in z
        {{0, 0, 2}, {5, 1, 2}, 0.0f, 1.5f},
        {{-2, 0, 0}, {7, 1, 5}, -0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(g->clampMoveX(c.move, c.pos, 0.0f), c.x, 1e-6f) << c.pos.x << " " << c.pos.z;
        EXPECT_NEAR(g->clampMoveZ(c.move, c.pos, 0.0f), c.z, 1e-6f) << c.pos.x << " " << c.pos.z;
    }
    // The two side tests differ. Moving toward +z (+x) from below the box's side band: the x
    // clamp counts the box only once the move passes the band's far edge, the z clamp already
    // when it enters the band.
    EXPECT_FLOAT_EQ(g->clampMoveX({2, 0, 2}, {2, 1, 3}, 0.0f), 2.0f);
    EXPECT_FLOAT_EQ(g->clampMoveX({2, 0, 4}, {2, 1, 3}, 0.0f), 1.5f);
    EXPECT_FLOAT_EQ(g->clampMoveZ({2, 0, 2}, {3, 1, 2}, 0.0f), 1.5f);
    // Moving toward -x from beyond the band, the z clamp counts the box as it enters.
    EXPECT_FLOAT_EQ(g->clampMoveZ({-2, 0, 2}, {7, 1, 2}, 0.0f), 1.5f);
    EXPECT_FLOAT_EQ(g->clampMoveX({2, 0, -2}, {2, 1, 7}, 0.0f), 2.0f);
}

TEST(StageGeometry, StepBlocking) {
    const auto g = std::make_unique<G>();
    addBox(*g, 5, 0, 1, 1, 1, 0.1f);
    addWall(*g, 0, 0, 3, 10, 3, 0.5f, 0.0f, 3.0f);
    EXPECT_TRUE(g->isStepBlocked({1, 0, 0}, {3.5f, 0.5f, 0}));
    EXPECT_FALSE(g->isStepBlocked({1, 0.61f, 0}, {3.5f, 0.5f, 0}));
    EXPECT_TRUE(g->isStepBlocked({0, 0, 0.8f}, {1, 1, 2}));
    EXPECT_FALSE(g->isStepBlocked({0, 0, -0.8f}, {1, 1, 2}));
    EXPECT_FALSE(g->isStepBlocked({0, 0, 0}, {1, 1, 2.6f}));
}

TEST(StageGeometry, SteeringRing) {
    const G::SteerRing& ring = G::steerRing();
    EXPECT_FLOAT_EQ(ring.threshold, 0.06853893f);
    EXPECT_NEAR(ring.directions[3].x, -1.0f, 1e-6f);
    EXPECT_NEAR(headingOf(ring.directions[1].x, ring.directions[1].z), 3.14159265f / 6.0f, 1e-6f);
    struct Case {
        Vec3 v;
        int index;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0}, {{0.01f, 10, 0.01f}, 0}, {{0, 0, -2}, 0}, {{-1, 0, 0}, 3}, {{0, 0, 1}, 6},
        {{1, 0, 0}, 9}, {{1, 0, -1.7320508f}, 11}, {{-1, 0, 1.7320508f}, 5}, {{-0.7071f, 0, -0.7071f}, 1},
    };
    for (const Case& c : cases) {
        Vec3 v = c.v;
        EXPECT_EQ(G::nearestRingIndex(v), c.index) << c.v.x << " " << c.v.z;
    }
    Vec3 zero{0, 0, 0};
    G::nearestRingIndex(zero);
    EXPECT_EQ(zero.lengthSquared(), 0.0f);
    Vec3 v{3, 0, 4};
    G::nearestRingIndex(v);
    EXPECT_FLOAT_EQ(v.length(), 1.0f);
}

TEST(StageGeometry, SteeringModes) {
    const auto open = std::make_unique<G>();
    int mode = 0;
    const float heading = open->steerAround({0, 1, 0}, {-3, 1, 0}, mode);
    EXPECT_FLOAT_EQ(heading, headingOf(-3, 0));
    EXPECT_EQ(mode, 2);
    open->steerAround({0, 1, 0}, {-3, 1, 0}, mode);
    EXPECT_EQ(mode, 0);
    mode = 1;
    open->steerAround({0, 1, 0}, {-3, 1, 0}, mode);
    EXPECT_EQ(mode, 0);

    // Boxed in on every side: every step is blocked.
    const auto boxed = std::make_unique<G>();
    addBox(*boxed, 0, 0, 0.05f, 0.05f, 2, 2);
    mode = 1;
    EXPECT_FLOAT_EQ(boxed->steerAround({0.1f, 1, 0}, {5, 1, 0}, mode), headingOf(4.9f, 0));
    EXPECT_EQ(mode, 0);
    mode = 2;
    boxed->steerAround({0.1f, 1, 0}, {5, 1, 0}, mode);
    EXPECT_EQ(mode, 0);

    // A wall across the way: mode 0 picks a side and walks around its end.
    const auto wall = std::make_unique<G>();
    addWall(*wall, 0, 2, -1, 2, 4, 0.3f);
    mode = 0;
    const float around = wall->steerAround({0, 1, 0}, {4, 1, 0}, mode);
    EXPECT_EQ(mode, 1);
    EXPECT_LT(std::sin(around), 0.0f);   // turned away from the direct heading toward -z
    int next = mode;
    wall->steerAround({0, 1, 0}, {4, 1, 0}, next);
    EXPECT_EQ(next, 1);
}

}  // namespace
}  // namespace vexa::gameplay
