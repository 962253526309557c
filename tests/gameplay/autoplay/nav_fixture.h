// Collision geometry made in code for the planner's tests, and a plain reading of its moves: the
// cost of one move between two nodes, written out on its own so the tests can check the
// search against it.
#pragma once

#include "gameplay/autoplay/auto_nav.h"
#include "gameplay/stage/stage_geometry.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace vexa::test {

using gameplay::AutoNav;
using gameplay::StageGeometry;

// Walls and floors go to the checkpoint section.
struct NavGeometry {
    std::unique_ptr<StageGeometry> g = std::make_unique<StageGeometry>();

    int wall(float x0, float z0, float x1, float z1, float yMin, float yMax, float tolerance = 0.1f) {
        const int i = g->wallCount++;
        StageGeometry::makeWall(g->walls[i], x0, z0, x1, z1, yMin, yMax, tolerance);
        g->wallLists[0][g->wallListCount[0]++] = i;
        return i;
    }
    int floor(float minX, float minZ, float maxX, float maxZ, float y) {
        const int i = g->floorCount++;
        StageGeometry::makeFloor(g->floors[i], -1, minX, minZ, maxX, minZ, maxX, maxZ, minX, maxZ, y);
        g->floorLists[0][g->floorListCount[0]++] = i;
        return i;
    }
    int box(float cx, float y, float cz, float halfX, float height, float halfZ, int id) {
        const int i = g->boxCount++;
        g->boxes[i] = {cx, y, cz, halfX, height, halfZ, 0.0f, id};
        return i;
    }
    // A high wall far off that only fixes the grid's extent, from (x0, z0) to (x1, z1).
    void extent(float x0, float z0, float x1, float z1) { wall(x0, z0, x1, z1, 50.0f, 60.0f); }
};

// The cost of the move from node a to node b (cell * 6 + layer) under the planner's rules, or
// none when the planner has no such move.
inline std::optional<float> moveCost(const AutoNav& nav, int a, int b) {
    const int cellA = a / AutoNav::kMaxLayers;
    const int cellB = b / AutoNav::kMaxLayers;
    const int dc = cellB % nav.cols - cellA % nav.cols;
    const int dr = cellB / nav.cols - cellA / nav.cols;
    int d = -1;
    for (int i = 0; i < AutoNav::kDirections; ++i) {
        if (AutoNav::kColStep[i] == dc && AutoNav::kRowStep[i] == dr) {
            d = i;
        }
    }
    if (d < 0) {
        return std::nullopt;
    }
    const AutoNav::CellLayers& to = nav.layers[size_t(cellB)];
    const float y = nav.layers[size_t(cellA)][a % AutoNav::kMaxLayers].height;
    const float h = to[b % AutoNav::kMaxLayers].height;
    // A walk lands on the highest layer within 0.45 m above; a jump on the highest within 1.6 m,
    // when that one is more than 0.45 m above.
    const bool jump = h > y + 0.45f;
    if (to.highestAtMost(y + (jump ? 1.6f : 0.45f)) != b % AutoNav::kMaxLayers) {
        return std::nullopt;
    }
    const AutoNav::Span& span = nav.wallSpans[size_t(cellA)][size_t(d)];
    const float mid = std::max(h, y) + 0.9f;
    const float top = jump ? std::max(h + 0.9f, y + 2.1f) : mid;
    const auto inSpan = [&](float t) { return span.low < t && t < span.high; };
    if (inSpan(top) || inSpan(mid)) {
        return std::nullopt;
    }
    const auto& mask = nav.ignoreBreakables ? nav.blockedSparingBreakables : nav.blocked;
    const bool intoFilled = (mask[size_t(cellB)] >> (b % AutoNav::kMaxLayers)) & 1;
    const bool fromFilled = (mask[size_t(cellA)] >> (a % AutoNav::kMaxLayers)) & 1;
    if (intoFilled && !fromFilled && y - h < 0.9f) {
        return std::nullopt;
    }
    return nav.cellSize * (d < 4 ? 1.0f : 1.4142f) + (jump ? 2.0f : 0.0f) + (y - 1.5f > h ? 1.0f : 0.0f);
}

// The node of a route step.
inline int stepNode(const AutoNav& nav, const AutoNav::Step& s) {
    const int cell = nav.cellAt(s.x, s.z);
    for (int j = 0; j < nav.layers[size_t(cell)].count; ++j) {
        if (nav.layers[size_t(cell)][j].floor == s.floor && nav.layers[size_t(cell)][j].height == s.y) {
            return cell * AutoNav::kMaxLayers + j;
        }
    }
    return -1;
}

}  // namespace vexa::test
