// The autoplay bot's route planner: a layered grid over the current checkpoint's floors, walls
// and boxes, searched with A* over walking and jumping moves.
#pragma once

#include "core/math/vec3.h"
#include "gameplay/stage/stage_geometry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace vexa::gameplay {

struct AutoNav {
    static constexpr int kMaxLayers = 6;
    static constexpr int kDirections = 8;
    static constexpr int kMaxExpansions = 400000;
    // The eight moves out of a cell. Their order decides the wall spans and the order in which
    // neighbours enter the search.
    static constexpr int kColStep[kDirections] = {1, -1, 0, 0, 1, 1, -1, -1};
    static constexpr int kRowStep[kDirections] = {0, 0, 1, -1, 1, -1, 1, -1};

    // One height a walker can stand at in a cell.
    struct Layer {
        float height = 0.0f;  // the floor's top, 0 for the ground
        int32_t floor = -1;   // index in the geometry's floor table, -1 for the ground
    };

    // The height range of the walls one move crosses; the empty range blocks nothing.
    struct Span {
        float low = 1e9f;
        float high = -1e9f;
    };

    // One point of a route: a cell's centre at its layer's height.
    struct Step {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        int32_t floor = -1;
        bool jump = false;  // reached by a jump
    };

    // The layers of one cell, lowest first.
    struct CellLayers {
        std::array<Layer, kMaxLayers> items{};
        int32_t count = 0;

        const Layer& operator[](int i) const { return items[size_t(i)]; }
        // The highest layer at most maxHeight; -1 when none.
        int highestAtMost(float maxHeight) const;
    };

    struct Bounds {
        float minX = -1e9f;
        float minZ = -1e9f;
        float maxX = 1e9f;
        float maxZ = 1e9f;
    };

    using PropFilter = std::function<bool(int id)>;
    using Heuristic = std::function<float(int cell)>;
    using Goal = std::function<bool(int cell, int layer)>;
    using PointGoal = std::function<bool(const Vec3& p)>;

    // Rebuilds the grid when the geometry's hash (walls, floors, bounds, box positions and ids)
    // differs from the last build's; the same geometry and hash keep the grid as it is.
    void build(const StageGeometry& geometry, const PropFilter& filter, const Bounds& bounds);

    // Route to within 0.8 m of `to`, on floor toFloor or on any (-2). Both plans clear the route
    // and reached; false without a grid or with `from` outside it.
    bool plan(const Vec3& from, int fromFloor, const Vec3& to, int toFloor, std::vector<Step>& route,
              bool& reached) const;
    // Route to the nearest layer whose centre point satisfies goal.
    bool planWhere(const Vec3& from, int fromFloor, const PointGoal& goal, std::vector<Step>& route,
                   bool& reached) const;
    // The A* both plans share. Without reaching the goal the route leads to the node that came
    // closest by the heuristic; the walker's own cell and its free neighbours never appear in it.
    bool search(const Vec3& from, int fromFloor, const Heuristic& heuristic, const Goal& goal,
                std::vector<Step>& route, bool& reached) const;

    int32_t cellAt(float x, float z) const;
    int32_t layerWithFloor(int cell, int floor) const;
    // The cell one move d away, or -1 beyond the grid's edge.
    int32_t neighbour(int cell, int d) const {
        const int col = cell % cols + kColStep[d];
        const int row = cell / cols + kRowStep[d];
        return col < 0 || row < 0 || col >= cols || row >= rows ? -1 : row * cols + col;
    }
    // A collision box fills the body space (0.2 to 1.2 m) above a layer of the cell.
    bool cellBlocked(int cell, float height, bool spareBreakables) const;
    // The id of the first live breakable prop's box near p, heights not compared; -1 when none.
    int32_t breakablePropAt(const Vec3& p) const;
    bool wallBetween(const Vec3& p, const Step& s, float height) const;

    float centreX(int cell) const { return (float(cell % cols) + 0.5f) * cellSize + originX; }
    float centreZ(int cell) const { return (float(cell / cols) + 0.5f) * cellSize + originZ; }
    bool hasGrid() const { return geometry != nullptr && cols > 0 && rows > 0; }

    bool ignoreBreakables = false;          // searches spare live breakable props (set around one search)
    const StageGeometry* geometry = nullptr;  // not owned; null before the first build
    uint64_t hash = 0;                      // the geometry hash of the last build
    float originX = 0.0f;                   // the low x, low z corner of cell 0
    float originZ = 0.0f;
    float cellSize = 0.0f;
    int32_t cols = 0;                       // 0: no grid
    int32_t rows = 0;
    std::vector<CellLayers> layers;
    std::vector<std::array<Span, kDirections>> wallSpans;
    std::vector<uint8_t> blocked;                   // bit j: layer j filled by a collision box
    std::vector<uint8_t> blockedSparingBreakables;  // the same without live breakable props
    std::vector<int32_t> breakableIds;              // the box ids the prop filter accepted
};

}  // namespace vexa::gameplay
