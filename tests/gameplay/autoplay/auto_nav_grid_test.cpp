/*
 * Builds small navigation grids from hand-made walls, floors and boxes and checks the numbers that
 * come out: area and cell size, the layers of a cell, blocked bits, wall spans and whether a
 * second build does any work. Each test fills a NavGeometry, hands it to AutoNav::build, mostly
 * through built(), then reads the grid's tables or asks its queries. The expected values depend on
 * the 3 m margin and, in most tests, on 0.3 m cells, so changing either moves them.
 */
#include "gameplay/autoplay/auto_nav.h"

#include "nav_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vexa::test {
namespace {

using gameplay::StageGeometry;

// Builds into a new AutoNav, so no earlier hash can suppress the work. The default bounds leave
// the area uncut.
AutoNav built(const NavGeometry& geo, const AutoNav::PropFilter& filter = {}, const AutoNav::Bounds& bounds = {}) {
    AutoNav nav;
    nav.build(*geo.g, filter, bounds);
    return nav;
}

struct SizeCase {
    float wallFrom;
    float wallTo;
    float cellSize;
    int cols;
};

TEST(AutoNavGrid, CellSizeFollowsTheLongerSide) {
    // The area is the wall's extent grown by 3 m: 52 m and 130 m long in x.
    for (const SizeCase& c : {SizeCase{3, 49, 0.3f, 174}, SizeCase{3, 127, 0.5f, 260}}) {
        NavGeometry geo;
        geo.wall(c.wallFrom, 0, c.wallTo, 0, 0, 2);
        const AutoNav nav = built(geo);
        EXPECT_FLOAT_EQ(nav.cellSize, c.cellSize) << c.wallTo;
        EXPECT_EQ(nav.cols, c.cols) << c.wallTo;
        EXPECT_FLOAT_EQ(nav.originX, c.wallFrom - 3);
        EXPECT_FLOAT_EQ(nav.originZ, -3);
    }
}

TEST(AutoNavGrid, BoundsCutTheArea) {
    NavGeometry geo;
    geo.wall(0, 0, 100, 0, 0, 2);
    // The uncut area runs from -3 to 103 in x. Cutting it to 10..62 leaves 52 m, again 174
    // columns, and the 1e9 limits leave z alone.
    const AutoNav nav = built(geo, {}, {10, -1e9f, 62, 1e9f});
    EXPECT_FLOAT_EQ(nav.originX, 10);
    EXPECT_EQ(nav.cols, 174);
    // Bounds beside the geometry leave no area.
    EXPECT_EQ(built(geo, {}, {200, -1e9f, 300, 1e9f}).cols, 0);
}

TEST(AutoNavGrid, FloorsGiveTheExtentOnlyWithoutWalls) {
    NavGeometry geo;
    geo.floor(0, 0, 10, 4, 0.5f);
    AutoNav nav = built(geo);
    EXPECT_FLOAT_EQ(nav.originX, -3);
    EXPECT_FLOAT_EQ(nav.originZ, -3);
    // Once a wall exists it alone sets the extent: the origin becomes 20 - 3 = 17, which leaves
    // the floor at 0..10 outside the grid.
    geo.wall(20, 20, 30, 20, 0, 2);
    nav.build(*geo.g, {}, {});
    EXPECT_FLOAT_EQ(nav.originX, 17);
    EXPECT_FLOAT_EQ(nav.originZ, 17);
}

TEST(AutoNavGrid, NoWallAndNoFloorGiveNoGrid) {
    NavGeometry geo;
    geo.box(0, 0, 0, 1, 1, 1, 3);
    const AutoNav nav = built(geo);
    EXPECT_EQ(nav.cols, 0);
    EXPECT_EQ(nav.rows, 0);
    // The route starts with three steps and reached starts true, so the checks below show that a
    // failed plan resets both.
    std::vector<AutoNav::Step> route(3);
    bool reached = true;
    EXPECT_FALSE(nav.plan({0, 0.9f, 0}, -1, {1, 0, 1}, -2, route, reached));
    EXPECT_TRUE(route.empty());
    EXPECT_FALSE(reached);
}

// Layers are expected in rising height. A layer's floor is the index in the order the floors were
// added, and -1 means the ground.
struct LayerCase {
    const char* what;
    std::vector<float> tops;             // floors over the cell at (1, 1)
    std::vector<AutoNav::Layer> layers;  // what the cell keeps
};

// The ground stays under a floor at 1 m but is dropped under one at 2 m. In the last case the
// floor at 8 m was added first, so index 0 is the one missing from the six kept.
TEST(AutoNavGrid, LayersOfACell) {
    const std::vector<LayerCase> cases = {
        {"a floor 1 m high and the ground", {1.0f}, {{0, -1}, {1.0f, 0}}},
        {"a floor 2 m high alone", {2.0f}, {{2.0f, 0}}},
        {"tops 0.04 m apart keep the lower", {1.04f, 1.0f}, {{0, -1}, {1.0f, 1}}},
        {"a floor at the ground's height keeps the floor", {0.0f}, {{0, 0}}},
        {"seven floors keep the lowest six", {8, 7, 6, 5, 4, 3, 2}, {{2, 6}, {3, 5}, {4, 4}, {5, 3}, {6, 2}, {7, 1}}},
    };
    for (const LayerCase& c : cases) {
        NavGeometry geo;
        geo.extent(-5, -5, 5, 5);
        for (float top : c.tops) {
            geo.floor(0, 0, 2, 2, top);
        }
        const AutoNav nav = built(geo);
        const AutoNav::CellLayers& got = nav.layers[size_t(nav.cellAt(1, 1))];
        ASSERT_EQ(got.count, int(c.layers.size())) << c.what;
        for (int i = 0; i < got.count; ++i) {
            EXPECT_FLOAT_EQ(got[i].height, c.layers[size_t(i)].height) << c.what << " layer " << i;
            EXPECT_EQ(got[i].floor, c.layers[size_t(i)].floor) << c.what << " layer " << i;
        }
        // Outside the floors only the ground remains.
        const AutoNav::CellLayers& outside = nav.layers[size_t(nav.cellAt(-3, -3))];
        ASSERT_EQ(outside.count, 1);
        EXPECT_EQ(outside[0].floor, -1);
    }
}

struct BoxCase {
    float bottom;
    float height;
    bool fills;
};

// A box counts when its height range overlaps the body space. From -0.5 m, a height of 0.65 ends
// at 0.15, below the space, while 0.75 ends at 0.25 and reaches into it.
TEST(AutoNavGrid, BoxesFillTheBodySpaceAboveALayer) {
    // Over the ground: the body space runs from 0.2 to 1.2 m.
    const std::vector<BoxCase> cases = {
        {1.25f, 1.0f, false}, {1.15f, 1.0f, true}, {-0.5f, 0.65f, false}, {-0.5f, 0.75f, true}, {0, 3, true},
    };
    for (const BoxCase& c : cases) {
        NavGeometry geo;
        geo.extent(-5, -5, 5, 5);
        geo.box(0, c.bottom, 0, 0.5f, c.height, 0.5f, 4);
        const AutoNav nav = built(geo);
        const int cell = nav.cellAt(0.1f, 0.1f);
        // Bit 0 belongs to layer 0, here the ground, and cellBlocked must agree with it.
        EXPECT_EQ(nav.blocked[size_t(cell)] & 1, c.fills ? 1 : 0) << c.bottom << " " << c.height;
        EXPECT_EQ(nav.cellBlocked(cell, 0, false), c.fills);
    }
}

// The reach is measured to the cell's centre, separately on each axis: 0.5 + 0.25 = 0.75 m in x
// and 1.0 + 0.25 = 1.25 m in z.
TEST(AutoNavGrid, BoxesReachTheirHalfWidthAndAQuarterMetreBeyond) {
    NavGeometry geo;
    geo.extent(-5, -5, 5, 5);
    geo.box(0, 0, 0, 0.5f, 1, 1.0f, 4);
    const AutoNav nav = built(geo);
    for (int cell = 0; cell < nav.cols * nav.rows; ++cell) {
        const bool near = std::fabs(nav.centreX(cell)) < 0.75f && std::fabs(nav.centreZ(cell)) < 1.25f;
        ASSERT_EQ(nav.blocked[size_t(cell)] & 1, near ? 1 : 0) << nav.centreX(cell) << "," << nav.centreZ(cell);
    }
}

TEST(AutoNavGrid, BreakablePropsAreSparedAndFound) {
    NavGeometry geo;
    geo.extent(-5, -5, 5, 5);
    geo.box(0, 0, 0, 0.5f, 1, 0.5f, 7);
    geo.box(3, 0, 0, 0.5f, 1, 0.5f, 8);
    // The filter picks breakable props by id, the last argument of box(). Both boxes block in the
    // plain table, but only prop 8 blocks in the sparing one.
    const AutoNav nav = built(geo, [](int id) { return id == 7; });
    EXPECT_EQ(nav.breakableIds, std::vector<int32_t>{7});
    const int propCell = nav.cellAt(0.1f, 0.1f);
    const int otherCell = nav.cellAt(3.1f, 0.1f);
    EXPECT_EQ(nav.blocked[size_t(propCell)], 1);
    EXPECT_EQ(nav.blockedSparingBreakables[size_t(propCell)], 0);
    EXPECT_EQ(nav.blockedSparingBreakables[size_t(otherCell)], 1);
    // Heights are not compared; the reach is the half width + 0.35 m.
    EXPECT_EQ(nav.breakablePropAt({0.8f, 30, 0}), 7);
    // The limit is 0.5 + 0.35 = 0.85 m, so 0.8 finds the prop and 0.9 misses it. The next check
    // stands inside prop 8, which the filter did not pick.
    EXPECT_EQ(nav.breakablePropAt({0.9f, 0, 0}), -1);
    EXPECT_EQ(nav.breakablePropAt({3, 0, 0}), -1);
}

TEST(AutoNavGrid, WallSpansHoldTheHeightsOfTheWallsAMoveCrosses) {
    NavGeometry geo;
    geo.extent(-5, -5, 5, 5);
    geo.wall(1, -2, 1, 2, 0.5f, 1.5f);
    geo.wall(1, -2, 1, 2, 2.0f, 3.0f);
    const AutoNav nav = built(geo);
    const int cell = nav.cellAt(0.95f, 0.1f);  // the wall runs just beside this cell's east edge
    ASSERT_GE(cell, 0);
    // Index 0 is the move east and 1 the move west. A span keeps only the lowest and highest
    // height, so the two walls merge into 0.5..3.0, gap included.
    const AutoNav::Span& east = nav.wallSpans[size_t(cell)][0];
    EXPECT_FLOAT_EQ(east.low, 0.5f);
    EXPECT_FLOAT_EQ(east.high, 3.0f);
    const AutoNav::Span& west = nav.wallSpans[size_t(cell)][1];
    // With no wall crossed, low stays above high, so no height can fall inside the span.
    EXPECT_EQ(west.low, 1e9f);
    EXPECT_EQ(west.high, -1e9f);

    AutoNav::Step beyond;
    beyond.x = 2;
    beyond.z = 0;
    // The height 1.0 meets the lower wall, while 1.7 passes between the two walls. The merged span
    // contains 1.7, so the span alone cannot give this answer.
    EXPECT_TRUE(nav.wallBetween({0, 0, 0}, beyond, 1.0f));
    EXPECT_FALSE(nav.wallBetween({0, 0, 0}, beyond, 1.7f));
}

// The log gains one line for each real build, so its count tells whether a call to build did any
// work.
TEST(AutoNavGrid, TheHashDecidesARebuild) {
    NavGeometry geo;
    geo.extent(-5, -5, 5, 5);
    const int box = geo.box(0, 0, 0, 0.5f, 1, 0.5f, 4);
    LogCapture log;
    AutoNav nav;
    nav.build(*geo.g, {}, {});
    ASSERT_EQ(log.count("autonav: "), 1u);
    EXPECT_TRUE(log.contains("autonav: 54x54 cells of 0.30 over (-8.0,-8.0)-(8.0,8.0)")) << log.text();
    const uint64_t first = nav.hash;

    nav.build(*geo.g, {}, {});
    EXPECT_EQ(log.count("autonav: "), 1u);

    // Size alone is not hashed: the grid keeps the old box.
    geo.g->boxes[box].halfX = 2.0f;
    nav.build(*geo.g, {}, {});
    EXPECT_EQ(log.count("autonav: "), 1u);
    EXPECT_EQ(nav.hash, first);
    // This cell's centre is at x = 1.45. The new half width would reach 2.0 + 0.25 = 2.25 and
    // block it, so a clear bit proves the old grid is still in use.
    EXPECT_EQ(nav.blocked[size_t(nav.cellAt(1.5f, 0.1f))], 0);

    // Moving the centre changes the hash, and the rebuild also picks up the earlier width: the box
    // now reaches 0.5 + 2.25 = 2.75.
    geo.g->boxes[box].cx = 0.5f;
    nav.build(*geo.g, {}, {});
    EXPECT_EQ(log.count("autonav: "), 2u);
    EXPECT_NE(nav.hash, first);
    EXPECT_EQ(nav.blocked[size_t(nav.cellAt(1.5f, 0.1f))], 1);

    // Other bounds, and another geometry with the same tables, rebuild too.
    nav.build(*geo.g, {}, {-6, -6, 6, 6});
    EXPECT_EQ(log.count("autonav: "), 3u);
    NavGeometry copy;
    *copy.g = *geo.g;
    // The bounds repeat the previous call's, so only the different geometry object can cause this
    // rebuild.
    nav.build(*copy.g, {}, {-6, -6, 6, 6});
    EXPECT_EQ(log.count("autonav: "), 4u);
}

}  // namespace
}  // namespace vexa::test
