// The planner's A* over (cell, layer) nodes with walking and jumping moves, and the two plans
// built on it.
#include "gameplay/autoplay/auto_nav.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <utility>

namespace vexa::gameplay {

namespace {

// Finds routes over the built grid for two kinds of request: a known target, or any point that
// passes a caller's test. Both plans wrap their request as a heuristic and a goal test and hand
// them to one search, which walks the stored layers, box masks and wall spans. The return value
// says only whether the grid could be asked; whether the route gets all the way is told by
// reached. When it does not, the route leads to the expanded node that the heuristic put closest.
constexpr float kWalkReach = 0.45f;
// Both reaches limit the climb only; a move down may be of any depth. From a layer at 1 m, walking
// gets up to 1.45 m and jumping up to 2.6 m.
constexpr float kJumpReach = 1.6f;
constexpr float kBodyTest = 0.9f;  // walls are tested at the body's height above the feet

// The per-node state of one search.
struct SearchNodes {
    // A cost of 1e30 means not reached yet, and a parent of -1 ends the walk back along the route.
    explicit SearchNodes(size_t count) : g(count, 1e30f), parent(count, -1), closed(count, 0), jumped(count, 0) {}

    std::vector<float> g;
    std::vector<int32_t> parent;
    std::vector<uint8_t> closed;
    std::vector<uint8_t> jumped;
};

// (f, node): the heap pops the smallest f, ties to the smaller node.
using OpenEntry = std::pair<float, int32_t>;
using OpenList = std::priority_queue<OpenEntry, std::vector<OpenEntry>, std::greater<OpenEntry>>;

}  // namespace

// A toFloor of -2 accepts any floor, and -1 asks for the ground.
bool AutoNav::plan(const Vec3& from, int fromFloor, const Vec3& to, int toFloor, std::vector<Step>& route,
                   bool& reached) const {
    route.clear();
    reached = false;
    if (!hasGrid()) {
        return false;
    }
    // A target outside the grid is pulled to its edge, 1 cm inside on the far sides so that it
    // falls in the last cell. Only the heuristic uses this point; the goal test measures to the
    // real target.
    const float tx = std::clamp(to.x, originX, originX + float(cols) * cellSize - 0.01f);
    const float tz = std::clamp(to.z, originZ, originZ + float(rows) * cellSize - 0.01f);
    const int target = std::max(cellAt(tx, tz), 0);
    const int tcol = target % cols;
    const int trow = target / cols;
    const float size = cellSize;
    const int columns = cols;
    const auto heuristic = [=](int cell) {
        const float a = float(std::abs(cell % columns - tcol));
        const float b = float(std::abs(cell / columns - trow));
        // The length of a path of straight and diagonal steps. For 3 columns and 4 rows it is
        // 0.414 * 3 + 4 = 5.242 cells, just under the 5.2426 that the moves cost, so it does not
        // overestimate the way to the target cell.
        return (0.414f * std::min(a, b) + std::max(a, b)) * size;
    };
    const auto goal = [&](int cell, int layer) {
        if (toFloor != -2 && layers[size_t(cell)][layer].floor != toFloor) {
            return false;
        }
        const float dx = centreX(cell) - to.x;
        const float dz = centreZ(cell) - to.z;
        // Within 0.8 m on the level; height matters only through the floor test above.
        return dx * dx + dz * dz < 0.64f;
    };
    return search(from, fromFloor, heuristic, goal, route, reached);
}

// Without a direction to aim for, the heuristic is 0 and nodes are expanded in order of cost. When
// no point passes, the best node stays one of the free starting nodes and the route comes out
// empty.
bool AutoNav::planWhere(const Vec3& from, int fromFloor, const PointGoal& goal, std::vector<Step>& route,
                        bool& reached) const {
    route.clear();
    reached = false;
    if (!hasGrid()) {
        return false;
    }
    const auto pointGoal = [&](int cell, int layer) {
        return goal({centreX(cell), layers[size_t(cell)][layer].height, centreZ(cell)});
    };
    return search(from, fromFloor, [](int) { return 0.0f; }, pointGoal, route, reached);
}

// False means that there is no grid or that the start lies outside it. A start without a usable
// layer returns true with an empty route and reached false.
bool AutoNav::search(const Vec3& from, int fromFloor, const Heuristic& heuristic, const Goal& goal,
                     std::vector<Step>& route, bool& reached) const {
    route.clear();
    reached = false;
    if (!hasGrid()) {
        return false;
    }
    const int start = cellAt(from.x, from.z);
    if (start < 0) {
        return false;
    }
    const CellLayers& startLayers = layers[size_t(start)];
    if (startLayers.count == 0) {
        return true;
    }
    // The body stands 0.9 m above the feet; 0.3 m of that is slack for a walker on a slope.
    int startLayer = layerWithFloor(start, fromFloor);
    if (startLayer < 0) {
        startLayer = startLayers.highestAtMost(from.y - 0.6f);
    }
    // A walker said to be on the ground in a cell without a ground layer, as under a floor above
    // 1.5 m, gets no route instead of one from some other floor.
    if (startLayer < 0 || (fromFloor == -1 && layerWithFloor(start, -1) < 0)) {
        return true;
    }

    SearchNodes nodes(size_t(cols) * size_t(rows) * kMaxLayers);
    OpenList open;
    const int startNode = start * kMaxLayers + startLayer;
    nodes.g[size_t(startNode)] = 0.0f;
    open.push({heuristic(start), startNode});

    // The walker may stand anywhere in its cell: the free neighbours it can step to start at
    // no cost.
    const float startHeight = startLayers[startLayer].height;
    // The wall test runs from the walker's real position, as the stored spans cover only moves
    // between centres. These nodes have cost 0 and no parent, so they never appear in the route
    // themselves.
    for (int d = 0; d < kDirections; ++d) {
        const int n = neighbour(start, d);
        if (n < 0) {
            continue;
        }
        const int layer = layers[size_t(n)].highestAtMost(startHeight + kWalkReach);
        if (layer < 0 || (blocked[size_t(n)] & (1u << layer)) != 0) {
            continue;
        }
        const float testY = layers[size_t(n)][layer].height + kBodyTest;
        if (geometry->crossesWall(SectionCheckpoint, {from.x, testY, from.z}, {centreX(n), testY, centreZ(n)}, -1)) {
            continue;
        }
        const int node = n * kMaxLayers + layer;
        nodes.g[size_t(node)] = 0.0f;
        open.push({heuristic(n), node});
    }

    const std::vector<uint8_t>& mask = ignoreBreakables ? blockedSparingBreakables : blocked;
    int best = startNode;
    // The added 1 lets the first expanded node count as best even when its heuristic equals the
    // start's.
    float bestH = heuristic(start) + 1.0f;
    int found = -1;
    int expanded = 0;
    while (!open.empty()) {
        const int node = open.top().second;
        open.pop();
        // A node is pushed again whenever its cost drops, so older entries stay in the heap and
        // are skipped here.
        if (nodes.closed[size_t(node)] != 0) {
            continue;
        }
        nodes.closed[size_t(node)] = 1;
        // Running out of expansions is treated like finding no goal: the route to the best node so
        // far is returned.
        if (++expanded > kMaxExpansions) {
            break;
        }
        const int cell = node / kMaxLayers;
        const int layer = node % kMaxLayers;
        const float y = layers[size_t(cell)][layer].height;
        const float h = heuristic(cell);
        if (h < bestH) {
            bestH = h;
            best = node;
        }
        if (goal(cell, layer)) {
            found = node;
            break;
        }
        const bool inFilled = (mask[size_t(cell)] & (1u << layer)) != 0;
        for (int d = 0; d < kDirections; ++d) {
            const int n = neighbour(cell, d);
            if (n < 0) {
                continue;
            }
            const float base = cellSize * (d < 4 ? 1.0f : 1.4142f);
            const Span& span = wallSpans[size_t(cell)][size_t(d)];
            for (const bool jump : {false, true}) {
                const int target = layers[size_t(n)].highestAtMost(y + (jump ? kJumpReach : kWalkReach));
                if (target < 0) {
                    continue;
                }
                const float th = layers[size_t(n)][target].height;
                // A jump to a layer within walking reach is dropped, as the walking pass already
                // covers it.
                if (jump && !(th > y + kWalkReach)) {
                    continue;
                }
                // A jump must clear the walls at two heights. From 0 to 1 m these are 1.9 and 2.1
                // m: a span up to 1.8 m lets it pass, one up to 2 m stops it. For a walk the two
                // are the same.
                const float mid = std::max(th, y) + kBodyTest;
                const float top = jump ? std::max(th + kBodyTest, y + 2.1f) : mid;
                if ((span.low < top && top < span.high) || (span.low < mid && mid < span.high)) {
                    continue;
                }
                // Out of free space into a filled layer only by dropping onto it from 0.9 m or more;
                // a walker already inside a filled layer moves freely through filled layers.
                if ((mask[size_t(n)] & (1u << target)) != 0 && !inFilled && !(y - th >= 0.9f)) {
                    continue;
                }
                const int next = n * kMaxLayers + target;
                if (nodes.closed[size_t(next)] != 0) {
                    continue;
                }
                // A jump costs 2 extra and a drop of more than 1.5 m costs 1. With 0.3 m cells a
                // straight jump costs 2.3, so a detour of seven straight steps at 2.1 is
                // preferred.
                const float g = nodes.g[size_t(node)] + base + (jump ? 2.0f : 0.0f) + (y - 1.5f > th ? 1.0f : 0.0f);
                if (g < nodes.g[size_t(next)]) {
                    nodes.g[size_t(next)] = g;
                    nodes.parent[size_t(next)] = node;
                    nodes.jumped[size_t(next)] = jump ? 1 : 0;
                    open.push({g + heuristic(n), next});
                }
            }
        }
    }

    reached = found >= 0;
    // Walks back through the parents and stops at the first node of cost 0, where the walker is
    // taken to stand already. The steps are gathered from the end, hence the reversal below.
    for (int node = reached ? found : best; node >= 0 && nodes.g[size_t(node)] > 0.0f;
         node = nodes.parent[size_t(node)]) {
        const int cell = node / kMaxLayers;
        const Layer& layer = layers[size_t(cell)][node % kMaxLayers];
        route.push_back({centreX(cell), layer.height, centreZ(cell), layer.floor, nodes.jumped[size_t(node)] != 0});
    }
    std::reverse(route.begin(), route.end());
    return true;
}

}  // namespace vexa::gameplay
