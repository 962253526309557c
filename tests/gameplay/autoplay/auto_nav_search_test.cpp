#include "gameplay/autoplay/auto_nav.h"

#include "nav_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <queue>
#include <random>
#include <vector>

namespace vexa::test {
namespace {

using Route = std::vector<AutoNav::Step>;

// The nodes a search starts from at no cost: the walker's own and the free neighbours it can
// step to from where it stands.
std::vector<int> sourceNodes(const AutoNav& nav, const Vec3& from, int fromFloor) {
    const int cell = nav.cellAt(from.x, from.z);
    int layer = nav.layerWithFloor(cell, fromFloor);
    if (layer < 0) {
        layer = nav.layers[size_t(cell)].highestAtMost(from.y - 0.6f);
    }
    std::vector<int> nodes = {cell * AutoNav::kMaxLayers + layer};
    const float y = nav.layers[size_t(cell)][layer].height;
    for (int d = 0; d < AutoNav::kDirections; ++d) {
        const int n = nav.neighbour(cell, d);
        if (n < 0) {
            continue;
        }
        const int l = nav.layers[size_t(n)].highestAtMost(y + 0.45f);
        if (l < 0 || ((nav.blocked[size_t(n)] >> l) & 1)) {
            continue;
        }
        const float h = nav.layers[size_t(n)][l].height + 0.9f;
        if (!nav.geometry->crossesWall(0, {from.x, h, from.z}, {nav.centreX(n), h, nav.centreZ(n)}, -1)) {
            nodes.push_back(n * AutoNav::kMaxLayers + l);
        }
    }
    return nodes;
}

// A plain Dijkstra over every node and every move the planner allows.
std::vector<float> dijkstra(const AutoNav& nav, const std::vector<int>& sources) {
    const int count = nav.cols * nav.rows * AutoNav::kMaxLayers;
    std::vector<float> dist(size_t(count), INFINITY);
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    for (int s : sources) {
        dist[size_t(s)] = 0;
        open.push({0.0f, s});
    }
    while (!open.empty()) {
        const auto [d, node] = open.top();
        open.pop();
        if (d > dist[size_t(node)]) {
            continue;
        }
        const int cell = node / AutoNav::kMaxLayers;
        for (int dir = 0; dir < AutoNav::kDirections; ++dir) {
            const int n = nav.neighbour(cell, dir);
            if (n < 0) {
                continue;
            }
            for (int l = 0; l < nav.layers[size_t(n)].count; ++l) {
                const int next = n * AutoNav::kMaxLayers + l;
                const auto cost = moveCost(nav, node, next);
                if (cost && d + *cost < dist[size_t(next)]) {
                    dist[size_t(next)] = d + *cost;
                    open.push({dist[size_t(next)], next});
                }
            }
        }
    }
    return dist;
}

// The cost of a route: its first step from the cheapest source next to it, then move by move.
// Fails the test when a move is not one the planner may make.
float routeCost(const AutoNav& nav, const std::vector<int>& sources, const Route& route) {
    if (route.empty()) {
        return 0.0f;
    }
    float first = INFINITY;
    const int head = stepNode(nav, route[0]);
    for (int s : sources) {
        if (const auto cost = moveCost(nav, s, head)) {
            first = std::min(first, *cost);
        }
    }
    EXPECT_TRUE(std::isfinite(first)) << "no source leads to the first step";
    float total = first;
    for (size_t i = 1; i < route.size(); ++i) {
        const auto cost = moveCost(nav, stepNode(nav, route[i - 1]), stepNode(nav, route[i]));
        EXPECT_TRUE(cost.has_value()) << "step " << i << " is no move";
        total += cost.value_or(0.0f);
    }
    return total;
}

// Ground over x -8 to 13 and z -8 to 8 with a block ahead of the walker at x 2 to 8, z -2 to 2,
// and maybe a wall across the whole area at x 1.
struct Ahead {
    NavGeometry geo;
    AutoNav nav;
    int block = -1;

    Ahead(float height, float wallLow = 0, float wallHigh = 0) {
        geo.extent(-5, -5, 10, 5);
        block = geo.floor(2, -2, 8, 2, height);
        if (wallHigh > wallLow) {
            geo.wall(1.0f, -9, 1.0f, 9, wallLow, wallHigh);
        }
        nav.build(*geo.g, {}, {-8, -8, 13, 8});
    }
};

struct MoveCase {
    const char* what;
    float height;     // the block's top
    bool reached;     // the walker gets onto it
    int jumps;        // jumps on the way
};

TEST(AutoNavSearch, StepsUpAreWalkedOrJumped) {
    const std::vector<MoveCase> cases = {
        {"0.4 m is walked", 0.4f, true, 0},
        {"1.0 m is jumped", 1.0f, true, 1},
        {"1.7 m cannot be taken", 1.7f, false, 0},
    };
    for (const MoveCase& c : cases) {
        Ahead a(c.height);
        const Vec3 from{0, 0.9f, 0};
        Route route;
        bool reached = false;
        ASSERT_TRUE(a.nav.plan(from, -1, {5, c.height, 0}, a.block, route, reached)) << c.what;
        EXPECT_EQ(reached, c.reached) << c.what;
        int jumps = 0;
        for (const AutoNav::Step& s : route) {
            jumps += s.jump ? 1 : 0;
        }
        EXPECT_EQ(jumps, c.jumps) << c.what;
        if (c.reached) {
            // Straight east along the walker's row: one cell a move, and 2 for the jump.
            for (const AutoNav::Step& s : route) {
                EXPECT_FLOAT_EQ(s.z, route[0].z) << c.what;
            }
            const float cells = float(route.size());
            EXPECT_NEAR(routeCost(a.nav, sourceNodes(a.nav, from, -1), route),
                        cells * a.nav.cellSize + 2.0f * float(c.jumps), 1e-3f)
                << c.what;
            EXPECT_EQ(route.back().floor, a.block);
            EXPECT_FLOAT_EQ(route.back().y, c.height);
        }
    }
}

TEST(AutoNavSearch, DropsOfAnyHeightAreWalked) {
    for (const float height : {0.8f, 1.4f, 3.0f, 9.0f}) {
        Ahead a(height);
        const Vec3 from{5, height + 0.9f, 0};
        Route route;
        bool reached = false;
        ASSERT_TRUE(a.nav.plan(from, a.block, {-2, 0, 0}, -1, route, reached));
        ASSERT_TRUE(reached) << height;
        int jumps = 0;
        for (const AutoNav::Step& s : route) {
            jumps += s.jump ? 1 : 0;
        }
        EXPECT_EQ(jumps, 0) << height;
        for (const AutoNav::Step& s : route) {
            EXPECT_FLOAT_EQ(s.z, route[0].z) << height;
        }
        const float cells = float(route.size());
        const float dropCost = height > 1.5f ? 1.0f : 0.0f;
        EXPECT_NEAR(routeCost(a.nav, sourceNodes(a.nav, from, a.block), route), cells * a.nav.cellSize + dropCost,
                    1e-3f)
            << height;
    }
}

TEST(AutoNavSearch, AWallBlocksAtTheTestHeight) {
    // Walking on the ground the test height is 0.9 m.
    struct WallCase {
        float low;
        float high;
        bool reached;
    };
    for (const WallCase& c : {WallCase{0.5f, 1.5f, false}, WallCase{0.0f, 0.8f, true}, WallCase{1.0f, 3.0f, true}}) {
        Ahead a(0.2f, c.low, c.high);
        Route route;
        bool reached = false;
        ASSERT_TRUE(a.nav.plan({0, 0.9f, 0}, -1, {5, 0.2f, 0}, a.block, route, reached));
        EXPECT_EQ(reached, c.reached) << c.low << "-" << c.high;
    }
}

TEST(AutoNavSearch, AnUnreachedGoalLeadsToTheClosestCell) {
    Ahead a(3.0f);  // no ground under the block, and too high to climb
    Route route{AutoNav::Step{}};
    bool reached = true;
    ASSERT_TRUE(a.nav.plan({-2, 0.9f, 0}, -1, {5, 3, 0}, a.block, route, reached));
    EXPECT_FALSE(reached);
    ASSERT_FALSE(route.empty());
    // The ground cells beside the block's long sides in the target's column come closest; of
    // the two the south one (the smaller node) is found first.
    const int last = a.nav.cellAt(route.back().x, route.back().z);
    const int target = a.nav.cellAt(5, 0);
    EXPECT_EQ(last % a.nav.cols, target % a.nav.cols);
    EXPECT_LT(route.back().z, -2.0f);
    EXPECT_GT(route.back().z, -2.0f - a.nav.cellSize);
    EXPECT_EQ(route.back().floor, -1);
}

TEST(AutoNavSearch, AWalkerOutsideTheGridGetsNoRoute) {
    Ahead a(0.2f);
    Route route{AutoNav::Step{}};
    bool reached = true;
    EXPECT_FALSE(a.nav.plan({40, 0.9f, 0}, -1, {5, 0, 0}, -2, route, reached));
    EXPECT_TRUE(route.empty());
    EXPECT_FALSE(reached);
    route.resize(2);
    reached = true;
    EXPECT_FALSE(a.nav.planWhere({40, 0.9f, 0}, -1, [](const Vec3&) { return true; }, route, reached));
    EXPECT_TRUE(route.empty());
    EXPECT_FALSE(reached);
}

TEST(AutoNavSearch, AGoalBesideTheWalkerGivesAnEmptyRoute) {
    Ahead a(0.2f);
    const float step = a.nav.cellSize;
    Route route{AutoNav::Step{}};
    bool reached = false;
    ASSERT_TRUE(a.nav.plan({-3, 0.9f, 0}, -1, {-3 + step, 0, 0}, -1, route, reached));
    EXPECT_TRUE(reached);
    EXPECT_TRUE(route.empty());
    // A goal two cells away is one step.
    ASSERT_TRUE(a.nav.planWhere({-3, 0.9f, 0}, -1, [&](const Vec3& p) { return p.x > -3 + 1.8f * step; }, route,
                                reached));
    EXPECT_TRUE(reached);
    EXPECT_EQ(route.size(), 1u);
}

TEST(AutoNavSearch, IgnoringBreakablesPassesALiveProp) {
    // A corridor along x between two walls, closed by a breakable crate.
    NavGeometry geo;
    geo.wall(-6, -0.7f, 6, -0.7f, -1, 3);
    geo.wall(-6, 0.7f, 6, 0.7f, -1, 3);
    geo.wall(-6, -0.7f, -6, 0.7f, -1, 3);
    geo.wall(6, -0.7f, 6, 0.7f, -1, 3);
    geo.box(0, 0, 0, 0.5f, 1, 1.0f, 12);
    AutoNav nav;
    nav.build(*geo.g, [](int id) { return id == 12; }, {});
    Route route;
    bool reached = true;
    ASSERT_TRUE(nav.plan({-4, 0.9f, 0}, -1, {4, 0, 0}, -1, route, reached));
    EXPECT_FALSE(reached);
    nav.ignoreBreakables = true;
    ASSERT_TRUE(nav.plan({-4, 0.9f, 0}, -1, {4, 0, 0}, -1, route, reached));
    EXPECT_TRUE(reached);
    int prop = -1;
    for (const AutoNav::Step& s : route) {
        prop = prop < 0 ? nav.breakablePropAt({s.x, s.y, s.z}) : prop;
    }
    EXPECT_EQ(prop, 12);
}

// Small random stages: walls, floors at several heights and boxes over a 10 m square.
NavGeometry randomGeometry(std::mt19937& rng) {
    std::uniform_real_distribution<float> pos(0, 10);
    std::uniform_real_distribution<float> unit(0, 1);
    NavGeometry geo;
    geo.extent(0, 0, 10, 10);
    for (int i = 0, n = int(rng() % 8); i < n; ++i) {
        const float low = unit(rng) < 0.5f ? 0.0f : unit(rng) * 2;
        geo.wall(pos(rng), pos(rng), pos(rng), pos(rng), low, low + 0.5f + unit(rng) * 2);
    }
    for (int i = 0, n = int(rng() % 10); i < n; ++i) {
        const float x = pos(rng);
        const float z = pos(rng);
        geo.floor(x, z, x + unit(rng) * 4, z + unit(rng) * 4, unit(rng) * 3);
    }
    for (int i = 0, n = int(rng() % 8); i < n; ++i) {
        geo.box(pos(rng), unit(rng) * 2, pos(rng), unit(rng), unit(rng) * 2, unit(rng), i);
    }
    return geo;
}

TEST(AutoNavSearch, EveryRouteCostsWhatAPlainDijkstraFinds) {
    std::mt19937 rng(69);
    int reachedRoutes = 0;
    for (int round = 0; round < 40; ++round) {
        const NavGeometry geo = randomGeometry(rng);
        AutoNav nav;
        nav.build(*geo.g, [](int id) { return id % 2 == 0; }, {});
        nav.ignoreBreakables = round % 3 == 0;
        ASSERT_GT(nav.cols, 0);
        // The build's masks are what cellBlocked says of every layer.
        for (int cell = 0; cell < nav.cols * nav.rows; ++cell) {
            for (int j = 0; j < nav.layers[size_t(cell)].count; ++j) {
                const float h = nav.layers[size_t(cell)][j].height;
                ASSERT_EQ((nav.blocked[size_t(cell)] >> j) & 1, nav.cellBlocked(cell, h, false) ? 1 : 0);
                ASSERT_EQ((nav.blockedSparingBreakables[size_t(cell)] >> j) & 1, nav.cellBlocked(cell, h, true) ? 1 : 0);
            }
        }
        std::uniform_real_distribution<float> pos(0.2f, 9.8f);
        const Vec3 from{pos(rng), 0.9f, pos(rng)};
        const Vec3 to{pos(rng), 0.0f, pos(rng)};
        const int fromFloor = geo.g->floorUnder(0, {from.x, 10.0f, from.z});
        const int cell = nav.cellAt(from.x, from.z);
        if (nav.layerWithFloor(cell, fromFloor) < 0 || (fromFloor == -1 && nav.layerWithFloor(cell, -1) < 0)) {
            continue;
        }
        const std::vector<int> sources = sourceNodes(nav, from, fromFloor);
        const std::vector<float> dist = dijkstra(nav, sources);

        // A* towards a point: the route is a cheapest one to where it ends.
        Route route;
        bool reached = false;
        ASSERT_TRUE(nav.plan(from, fromFloor, to, -2, route, reached));
        const int end = route.empty() ? -1 : stepNode(nav, route.back());
        if (end >= 0) {
            EXPECT_NEAR(routeCost(nav, sources, route), dist[size_t(end)], 1e-3f) << "round " << round;
        }

        // A uniform search: the route is a cheapest one to any goal.
        const auto far = [&](const Vec3& p) { return p.x > 8.5f && p.y > 0.5f; };
        ASSERT_TRUE(nav.planWhere(from, fromFloor, far, route, reached));
        float best = INFINITY;
        for (int node = 0; node < int(dist.size()); ++node) {
            const int c = node / AutoNav::kMaxLayers;
            const int l = node % AutoNav::kMaxLayers;
            if (l < nav.layers[size_t(c)].count && far({nav.centreX(c), nav.layers[size_t(c)][l].height, nav.centreZ(c)})) {
                best = std::min(best, dist[size_t(node)]);
            }
        }
        EXPECT_EQ(reached, std::isfinite(best)) << "round " << round;
        if (reached) {
            ++reachedRoutes;
            EXPECT_NEAR(routeCost(nav, sources, route), best, 1e-3f) << "round " << round;
        }
    }
    EXPECT_GT(reachedRoutes, 5);
}

}  // namespace
}  // namespace vexa::test
