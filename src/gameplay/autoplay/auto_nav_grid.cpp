// Building the planner's grid, and the questions asked of it cell by cell.
#include "gameplay/autoplay/auto_nav.h"

#include "core/base/log.h"
#include "gameplay/stage/stage_world.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vexa::gameplay {

namespace {

// Turns a stage's walls, floors and boxes into a grid of square cells: the heights to stand on in
// a cell, which of them boxes fill, and the wall heights met when moving to a neighbour. build()
// does the work and returns early while the geometry object and a digest of its contents are
// unchanged. It keeps a pointer to that geometry, which must outlive the grid, because the box and
// wall questions at the end read it directly. The cell and floor lookups use the stored arrays
// instead and answer -1 while the grid is empty.
constexpr int kSection = SectionCheckpoint;

// The digest's FNV-1a over 32-bit words: a float folds as its bit pattern.
uint64_t fold(uint64_t state, float value) {
    // Multiplying after each xor makes the result depend on order, so the same values in another
    // order give another digest.
    return (state ^ uint64_t(std::bit_cast<uint32_t>(value))) * kDigestPrime;
}

// Each list's count goes in ahead of its items, so the digest also changes when an item is added
// or removed. Box centres and ids are included, which makes a box that moves or disappears trigger
// a rebuild.
uint64_t geometryHash(const StageGeometry& g, const AutoNav::Bounds& bounds) {
    uint64_t h = kDigestBasis;
    h = fold(h, float(g.wallListCount[kSection]));
    for (int i = 0; i < g.wallListCount[kSection]; ++i) {
        const WallSegment& w = g.walls[g.wallLists[kSection][i]];
        for (float v : {w.x0, w.z0, w.x1, w.z1}) {
            h = fold(h, v);
        }
    }
    h = fold(h, float(g.floorListCount[kSection]));
    for (int i = 0; i < g.floorListCount[kSection]; ++i) {
        const FloorRect& f = g.floors[g.floorLists[kSection][i]];
        for (float v : {f.minX, f.minZ, f.maxX, f.maxZ, f.y}) {
            h = fold(h, v);
        }
    }
    for (float v : {bounds.minX, bounds.minZ, bounds.maxX, bounds.maxZ}) {
        h = fold(h, v);
    }
    h = fold(h, float(g.boxCount));
    for (int i = 0; i < g.boxCount; ++i) {
        const CollisionBox& b = g.boxes[i];
        for (float v : {b.cx, b.cz, float(b.id)}) {
            h = fold(h, v);
        }
    }
    return h;
}

// The box lies within its half widths + 0.25 m of a cell centre on z (the x test follows).
bool boxNearZ(const CollisionBox& b, float z) {
    return std::fabs(b.cz - z) < b.halfZ + 0.25f;
}

bool boxNearX(const CollisionBox& b, float x) {
    return std::fabs(b.cx - x) < b.halfX + 0.25f;
}

// The box's height range meets the body space 0.2 to 1.2 m above a layer.
bool boxFillsBody(const CollisionBox& b, float layer) {
    // Both comparisons are strict. Over a layer at 0, a box from 0 to 0.2 m leaves the layer free,
    // one from 0 to 0.5 m fills it, and one whose underside is at 1.2 m is cleared.
    return layer + 1.2f > b.y && b.y + b.height > layer + 0.2f;
}

// The walls the build tests: a line distance that rules a wall out for a whole cell, since no
// move end can then reach the wall's band (the margin covers rounding).
struct WallTest {
    const WallSegment* wall = nullptr;
    float reach = 0.0f;
};

// Starts inside out, so the first add() sets all four sides and valid() stays false for an extent
// that received no point.
struct Extent {
    float minX = 1e30f;
    float minZ = 1e30f;
    float maxX = -1e30f;
    float maxZ = -1e30f;

    void add(float x, float z) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minZ = std::min(minZ, z);
        maxZ = std::max(maxZ, z);
    }
    bool valid() const { return minX <= maxX && minZ <= maxZ; }
};

// Walls alone decide the extent when there are any; floors count only in a section without walls.
// With neither, the result is invalid and build() leaves the grid empty.
Extent extentOf(const StageGeometry& g) {
    Extent e;
    for (int i = 0; i < g.wallListCount[kSection]; ++i) {
        const WallSegment& w = g.walls[g.wallLists[kSection][i]];
        e.add(w.x0, w.z0);
        e.add(w.x1, w.z1);
    }
    if (e.valid()) {
        return e;
    }
    for (int i = 0; i < g.floorListCount[kSection]; ++i) {
        const FloorRect& f = g.floors[g.floorLists[kSection][i]];
        e.add(f.minX, f.minZ);
        e.add(f.maxX, f.maxZ);
    }
    return e;
}

// The standing layers at one centre from the floors that may hold it (in floor-list order).
AutoNav::CellLayers layersAt(const StageGeometry& g, const std::vector<int>& floors, float x, float z) {
    // One slot more than the floors need, for the ground layer added below.
    std::array<AutoNav::Layer, StageGeometry::kMaxFloors + 1> found;
    int count = 0;
    bool highFloor = false;
    for (int index : floors) {
        const FloorRect& f = g.floors[index];
        if (f.contains(x, z)) {
            found[size_t(count++)] = {f.y, index};
            highFloor = highFloor || f.y > 1.5f;
        }
    }
    // The ground at height 0, marked as floor -1, is a layer unless a floor above 1.5 m covers the
    // point. Under such a floor only real floors can be stood on.
    if (!highFloor) {
        found[size_t(count++)] = {0.0f, -1};
    }
    // Stable, so that floors of one height keep their list order and the first of them stays.
    std::stable_sort(found.begin(), found.begin() + count,
                     [](const AutoNav::Layer& a, const AutoNav::Layer& b) { return a.height < b.height; });
    AutoNav::CellLayers kept;
    for (int i = 0; i < count && kept.count < AutoNav::kMaxLayers; ++i) {
        // The comparison is with the last layer kept, not the last one seen: heights 0, 0.04 and
        // 0.08 keep 0 and 0.08. As the ground was appended last, a floor at exactly 0 sorts before
        // it and keeps its own index in place of -1.
        if (kept.count > 0 && found[size_t(i)].height - kept.items[size_t(kept.count - 1)].height <= 0.05f) {
            continue;
        }
        kept.items[size_t(kept.count++)] = found[size_t(i)];
    }
    return kept;
}

// Merges the walls that one centre-to-centre move meets into a single height range. Gaps between
// them are lost: walls at 0 to 1 m and 3 to 4 m give 0 to 4 m, so a move at 2 m counts as blocked.
// A move that meets no wall returns the default Span.
AutoNav::Span spanOfMove(const std::vector<WallTest>& walls, float x, float z, float dx, float dz) {
    AutoNav::Span span;
    WallSegment probe;
    probe.x0 = x;
    probe.z0 = z;
    probe.x1 = x + dx;
    probe.z1 = z + dz;
    probe.tolerance = StageGeometry::kProbeTolerance;
    if (!probe.prepare()) {
        return span;
    }
    for (const WallTest& t : walls) {
        float d0 = 0.0f;
        float d1 = 0.0f;
        if (probe.overlaps(*t.wall, d0, d1)) {
            span.low = std::min(span.low, t.wall->yMin);
            span.high = std::max(span.high, t.wall->yMax);
        }
    }
    return span;
}

}  // namespace

// Relies on the ascending order that layersAt produces, so the first hit from the top is the
// highest. With layers at 0, 1 and 3 m and a limit of 1.45 the answer is index 1; -1 means that
// all of them are higher.
int AutoNav::CellLayers::highestAtMost(float maxHeight) const {
    for (int i = count - 1; i >= 0; --i) {
        if (items[size_t(i)].height <= maxHeight) {
            return i;
        }
    }
    return -1;
}

void AutoNav::build(const StageGeometry& g, const PropFilter& filter, const Bounds& bounds) {
    const uint64_t newHash = geometryHash(g, bounds);
    // The address must match as well as the digest, since the queries go on reading through the
    // stored pointer.
    if (geometry == &g && hash == newHash) {
        return;
    }
    geometry = &g;
    hash = newHash;
    breakableIds.clear();
    if (filter) {
        for (int i = 0; i < g.boxCount; ++i) {
            if (filter(g.boxes[i].id)) {
                breakableIds.push_back(g.boxes[i].id);
            }
        }
    }
    // Emptied before the early returns below, so geometry without a usable extent leaves no cells
    // of the previous grid behind. Its digest is already stored, so repeating the same call
    // returns at once.
    cols = rows = 0;
    layers.clear();
    wallSpans.clear();
    blocked.clear();
    blockedSparingBreakables.clear();

    const Extent extent = extentOf(g);
    if (!extent.valid()) {
        return;
    }
    // Leaves 3 m of room around the geometry, cut back to the caller's bounds.
    const float minX = std::max(bounds.minX, extent.minX - 3.0f);
    const float minZ = std::max(bounds.minZ, extent.minZ - 3.0f);
    const float maxX = std::min(bounds.maxX, extent.maxX + 3.0f);
    const float maxZ = std::min(bounds.maxZ, extent.maxZ + 3.0f);
    if (minX >= maxX || minZ >= maxZ) {
        return;
    }
    // The longer side gets about 260 cells at most, and a cell is never smaller than 0.3 m. A side
    // of 130 m gives 0.5 m cells and 260 of them; 60 m would give 0.23 m, so it takes 0.3 m and
    // 200 cells.
    cellSize = std::max(std::max(maxX - minX, maxZ - minZ) / 260.0f, 0.3f);
    originX = minX;
    originZ = minZ;
    cols = int32_t(std::ceil((maxX - minX) / cellSize));
    rows = int32_t(std::ceil((maxZ - minZ) / cellSize));
    const size_t cells = size_t(cols) * size_t(rows);
    layers.resize(cells);
    wallSpans.resize(cells);
    // Each byte holds one bit per layer of its cell, so kMaxLayers must not exceed 8.
    blocked.assign(cells, 0);
    blockedSparingBreakables.assign(cells, 0);

    // Looked up once per box here, so that the cell loop below needs no search through the ids.
    std::vector<char> breakableBox(size_t(g.boxCount), 0);
    for (int i = 0; i < g.boxCount; ++i) {
        breakableBox[size_t(i)] =
            std::find(breakableIds.begin(), breakableIds.end(), g.boxes[i].id) != breakableIds.end();
    }
    std::vector<WallTest> allWalls;
    for (int i = 0; i < g.wallListCount[kSection]; ++i) {
        const WallSegment& w = g.walls[g.wallLists[kSection][i]];
        // A diagonal move is 1.4142 cells long, so 1.5 cells beyond the wall's tolerance covers
        // the moves in all directions.
        allWalls.push_back({&w, w.tolerance + cellSize * 1.5f + 0.01f});
    }

    // Each row keeps the floors and boxes that its centre line can touch, in their table order,
    // and each cell the walls whose band its moves can reach.
    std::vector<int> rowFloors;
    std::vector<int> rowBoxes;
    std::vector<WallTest> cellWalls;
    for (int row = 0; row < rows; ++row) {
        const float z = (float(row) + 0.5f) * cellSize + originZ;
        rowFloors.clear();
        for (int i = 0; i < g.floorListCount[kSection]; ++i) {
            const FloorRect& f = g.floors[g.floorLists[kSection][i]];
            // A coarse filter with 5 cm to spare on each side; contains() in layersAt makes the
            // decision for each centre.
            if (f.minZ < z + 0.05f && f.maxZ > z - 0.05f) {
                rowFloors.push_back(g.floorLists[kSection][i]);
            }
        }
        rowBoxes.clear();
        for (int i = 0; i < g.boxCount; ++i) {
            if (boxNearZ(g.boxes[i], z)) {
                rowBoxes.push_back(i);
            }
        }
        for (int col = 0; col < cols; ++col) {
            const int cell = row * cols + col;
            const float x = (float(col) + 0.5f) * cellSize + originX;
            CellLayers& cellLayers = layers[size_t(cell)] = layersAt(g, rowFloors, x, z);
            for (int j = 0; j < cellLayers.count; ++j) {
                const float h = cellLayers[j].height;
                for (int b : rowBoxes) {
                    const CollisionBox& box = g.boxes[b];
                    if (boxNearX(box, x) && boxFillsBody(box, h)) {
                        // Bit j stands for layer j. A breakable box sets it only in the full mask,
                        // which lets a search choose whether such boxes are in the way.
                        blocked[size_t(cell)] |= uint8_t(1u << j);
                        if (!breakableBox[size_t(b)]) {
                            blockedSparingBreakables[size_t(cell)] |= uint8_t(1u << j);
                        }
                    }
                }
            }
            cellWalls.clear();
            for (const WallTest& t : allWalls) {
                // Measures to the wall's endless line, so a wall far off along that line passes
                // too; the overlap test in spanOfMove sorts those out.
                const float a0 = t.wall->nx * x + t.wall->nz * z + t.wall->offset;
                if (std::fabs(a0) < t.reach) {
                    cellWalls.push_back(t);
                }
            }
            // The spans of this cell stay at their default, as for moves that meet no wall.
            if (cellWalls.empty()) {
                continue;
            }
            for (int d = 0; d < kDirections; ++d) {
                wallSpans[size_t(cell)][size_t(d)] =
                    spanOfMove(cellWalls, x, z, float(kColStep[d]) * cellSize, float(kRowStep[d]) * cellSize);
            }
        }
    }
    logDebug("autonav: {}x{} cells of {:.2f} over ({:.1f},{:.1f})-({:.1f},{:.1f})", cols, rows, cellSize, minX, minZ,
             maxX, maxZ);
}

int32_t AutoNav::cellAt(float x, float z) const {
    if (cols <= 0 || rows <= 0) {
        return -1;
    }
    // floor() rather than a plain cast, which would round -0.5 up to column 0 and accept a point
    // just outside the grid. The negated test below also rejects NaN, before the conversion to an
    // integer.
    const float fc = std::floor((x - originX) / cellSize);
    const float fr = std::floor((z - originZ) / cellSize);
    if (!(fc >= 0.0f && fr >= 0.0f && fc < float(cols) && fr < float(rows))) {
        return -1;
    }
    return int32_t(fr) * cols + int32_t(fc);
}

// The floor argument -1 asks for the ground layer, while a result of -1 means that the cell has no
// such layer. A negative cell is accepted, so a failed cellAt can be passed straight in.
int32_t AutoNav::layerWithFloor(int cell, int floor) const {
    if (cell < 0 || size_t(cell) >= layers.size()) {
        return -1;
    }
    const CellLayers& list = layers[size_t(cell)];
    for (int i = 0; i < list.count; ++i) {
        if (list[i].floor == floor) {
            return i;
        }
    }
    return -1;
}

// Tests the boxes as they are now, at any height the caller gives, where the masks hold the layer
// heights at the time of the build.
bool AutoNav::cellBlocked(int cell, float height, bool spareBreakables) const {
    if (geometry == nullptr || cols <= 0) {
        return false;
    }
    const float x = centreX(cell);
    const float z = centreZ(cell);
    for (int i = 0; i < geometry->boxCount; ++i) {
        const CollisionBox& box = geometry->boxes[i];
        if (spareBreakables && std::find(breakableIds.begin(), breakableIds.end(), box.id) != breakableIds.end()) {
            continue;
        }
        if (boxNearZ(box, z) && boxNearX(box, x) && boxFillsBody(box, height)) {
            return true;
        }
    }
    return false;
}

// Returns the id, not the index, of the first match in table order. Height is not compared, and
// the margin of 0.35 m is wider than the 0.25 m that fills a cell, so a hero stopped beside a
// filled cell can still find the prop.
int32_t AutoNav::breakablePropAt(const Vec3& p) const {
    if (geometry == nullptr) {
        return -1;
    }
    for (int i = 0; i < geometry->boxCount; ++i) {
        const CollisionBox& box = geometry->boxes[i];
        if (std::find(breakableIds.begin(), breakableIds.end(), box.id) != breakableIds.end() &&
            std::fabs(box.cx - p.x) < box.halfX + 0.35f && std::fabs(box.cz - p.z) < box.halfZ + 0.35f) {
            return box.id;
        }
    }
    return -1;
}

// Both ends are tested at the given world height; the y of the point and of the step is ignored.
bool AutoNav::wallBetween(const Vec3& p, const Step& s, float height) const {
    if (geometry == nullptr) {
        return false;
    }
    return geometry->crossesWall(kSection, {p.x, height, p.z}, {s.x, height, s.z}, -1);
}

}  // namespace vexa::gameplay
