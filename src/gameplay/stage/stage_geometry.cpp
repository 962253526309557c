/*
 * Answers where a character can stand and how far it can move, by scanning fixed tables. A move
 * against walls becomes a probe segment over x and z: prepare gives it a normal, overlaps tests it
 * against a wall, and pushOut shifts its end to the edge of the wall's band. Boxes are handled
 * apart, as clamps on one axis at a time, and isStepBlocked joins both kinds. A segment must be
 * prepared before it is tested, since overlaps ignores one whose length is zero.
 */
#include "gameplay/stage/stage_geometry.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

// The segment of a move over the ground, with the probes' thin band.
WallSegment makeProbe(float x0, float z0, float x1, float z1) {
    WallSegment probe;
    probe.x0 = x0;
    probe.z0 = z0;
    probe.x1 = x1;
    probe.z1 = z1;
    probe.tolerance = StageGeometry::kProbeTolerance;
    return probe;
}

bool holdsHeight(const WallSegment& wall, float y) {
    return wall.yMin < y && y < wall.yMax;
}

// The first half of the overlap test: the end reaches the wall's line from the start's side
// (within the wall's tolerance). Written as a select so that scans over many walls, whose sides
// vary, do not mispredict: -a1 < tolerance is exactly a1 > -tolerance.
inline bool reachesLine(const WallSegment& wall, float a0, float a1) {
    // The end need not cross the line: with tolerance 0.5, a0 = 2 and a1 = 0.3 already touch.
    return (a0 > 0.0f ? a1 : -a1) < wall.tolerance;
}

// The cheap rejection of the scans: the wall holds the height and the probe's end reaches its
// line; the full overlap test follows only then.
inline bool mayOverlap(const WallSegment& probe, const WallSegment& wall, float y) {
    const float a0 = wall.nx * probe.x0 + wall.nz * probe.z0 + wall.offset;
    const float a1 = wall.nx * probe.x1 + wall.nz * probe.z1 + wall.offset;
    // A zero-length wall has a zero normal and offset and can pass here, so the length check in
    // overlaps is still needed.
    return (wall.yMin < y) & (y < wall.yMax) & reachesLine(wall, a0, a1);
}

// A step along one axis from p stops at the margin band's edge of the box side p stands on; from
// within the box's own extent nothing changes.
float stopAtMargin(float r, float p, float centre, float half, float margin) {
    // With centre 5, half 1 and margin 0.5 the edge is 3.5: from p = 3 a step of 1 is cut to 0.5.
    // From p = 3.8, already inside the margin, even a step of 0 becomes -0.3, back out to the
    // edge.
    if (p < centre - half) {
        const float edge = centre - half - margin;
        return p + r > edge ? edge - p : r;
    }
    if (p > centre + half) {
        const float edge = centre + half + margin;
        return edge > p + r ? edge - p : r;
    }
    return r;
}

}  // namespace

bool FloorRect::contains(float x, float z) const {
    // Two floors that share an edge overlap by 0.1 there, so a point on the seam is held by both.
    return minX < x + 0.05f && maxX > x - 0.05f && minZ < z + 0.05f && maxZ > z - 0.05f;
}

bool WallSegment::prepare() {
    const float dx = x1 - x0;
    const float dz = z1 - z0;
    const float lenSq = dx * dx + dz * dz;
    // Negated so that a NaN length is refused too.
    if (!(lenSq > 0.0f)) {
        return false;
    }
    const float len = std::sqrt(lenSq);
    nx = -dz / len;
    nz = dx / len;
    sideNx = nx;
    sideNz = nz;
    offset = -(nx * x0 + nz * z0);
    halfDx = dx / 2.0f;
    halfDz = dz / 2.0f;
    length = len;
    return true;
}

bool WallSegment::overlaps(const WallSegment& wall, float& d0, float& d1) const {
    d0 = 0.0f;
    d1 = 0.0f;
    // A zero-length wall or probe has no line: it touches nothing.
    if (!(wall.length > 0.0f) || !(length > 0.0f)) {
        return false;
    }
    const float a0 = wall.nx * x0 + wall.nz * z0 + wall.offset;
    const float a1 = wall.nx * x1 + wall.nz * z1 + wall.offset;
    if (!reachesLine(wall, a0, a1)) {
        return false;
    }
    // The same test the other way round: the wall's ends must reach this segment's line, now
    // within this segment's own tolerance.
    const float e0 = nx * wall.x0 + nz * wall.z0 + offset;
    const float e1 = nx * wall.x1 + nz * wall.z1 + offset;
    const bool spans = e0 > 0.0f ? e1 < tolerance : e1 > -tolerance;
    if (!spans) {
        return false;
    }
    d0 = a0;
    d1 = a1;
    return true;
}

void WallSegment::pushOut(const WallSegment& wall, float d0, float d1) {
    // With tolerance 0.5, d0 = 2 and d1 = 0.3 the end moves 0.2 along the normal, to distance 0.5.
    // Only the end shifts, so normal, offset and length are stale until prepare runs again.
    const float move = d0 > 0.0f ? wall.tolerance - d1 : -(wall.tolerance + d1);
    x1 += move * wall.sideNx;
    z1 += move * wall.sideNz;
}

bool WallSegment::slideAgainst(const WallSegment& wall) {
    float d0 = 0.0f;
    float d1 = 0.0f;
    if (!overlaps(wall, d0, d1)) {
        return false;
    }
    pushOut(wall, d0, d1);
    return true;
}

bool WallSegment::projectsWithin(float px, float pz) const {
    // (ux, uz) is the unit direction from A to B, so b = a + length. A point level with A counts
    // as beside, one level with B does not.
    const float ux = sideNz;
    const float uz = -sideNx;
    const float a = (x0 - px) * ux + (z0 - pz) * uz;
    const float b = (x1 - px) * ux + (z1 - pz) * uz;
    return (a > 0.0f && b <= 0.0f) || (a <= 0.0f && b > 0.0f);
}

// Takes the corners in any order and keeps their bounding rectangle, so a floor turned against the
// axes covers more than its corners enclose.
void StageGeometry::makeFloor(FloorRect& floor, int id, float x0, float z0, float x1, float z1, float x2, float z2,
                              float x3, float z3, float y) {
    floor.minX = std::min({x0, x1, x2, x3});
    floor.maxX = std::max({x0, x1, x2, x3});
    floor.minZ = std::min({z0, z1, z2, z3});
    floor.maxZ = std::max({z0, z1, z2, z3});
    floor.y = y;
    floor.id = id;
}

bool StageGeometry::makeWall(WallSegment& wall, float x0, float z0, float x1, float z1, float yMin, float yMax,
                             float tolerance) {
    // Clears what the slot held before, so a failed prepare leaves length 0 and overlaps passes
    // the wall over.
    wall = WallSegment{};
    wall.x0 = x0;
    wall.z0 = z0;
    wall.x1 = x1;
    wall.z1 = z1;
    wall.tolerance = tolerance;
    const bool ok = wall.prepare();
    wall.yMin = yMin;
    wall.yMax = yMax;
    return ok;
}

int StageGeometry::floorUnder(int section, const Vec3& p) const {
    int best = -1;
    float bestY = -1000000.0f;
    const int32_t* list = floorLists[section];
    for (int i = 0; i < floorListCount[section]; ++i) {
        const FloorRect& f = floors[list[i]];
        // A top exactly at p.y counts, and of equal tops the first in the list wins. The result
        // indexes floors; it is not the floor's id.
        if (f.y <= p.y && f.y > bestY && f.contains(p.x, p.z)) {
            best = list[i];
            bestY = f.y;
        }
    }
    return best;
}

float StageGeometry::highestFloorTop(int section, float x, float z, float fallback) const {
    bool found = false;
    float best = fallback;
    const int32_t* list = floorLists[section];
    for (int i = 0; i < floorListCount[section]; ++i) {
        const FloorRect& f = floors[list[i]];
        // found lets a floor below the fallback win: with fallback 10 and level floors at 2 and 3
        // the result is 3.
        if (f.id < 0 && f.contains(x, z) && (!found || f.y > best)) {
            found = true;
            best = f.y;
        }
    }
    return best;
}

bool StageGeometry::crossesWall(int section, const Vec3& from, const Vec3& to, int skipWall) const {
    WallSegment probe = makeProbe(from.x, from.z, to.x, to.z);
    if (!probe.prepare()) {
        return false;
    }
    const int32_t* list = wallLists[section];
    for (int i = 0; i < wallListCount[section]; ++i) {
        const int w = list[i];
        float d0 = 0.0f;
        float d1 = 0.0f;
        // skipWall is an index into walls, unlike the skip of segmentBlockedByWall, which is a
        // list position.
        if (mayOverlap(probe, walls[w], from.y) && w != skipWall && probe.overlaps(walls[w], d0, d1)) {
            return true;
        }
    }
    return false;
}

// Pushes the end at most twice, for two different walls. Walls are taken in list order, not by
// distance, so that order can change where the move ends.
bool StageGeometry::segmentBlockedByWall(int section, const Vec3& from, Vec3& to, int skip) const {
    WallSegment probe = makeProbe(from.x, from.z, to.x, to.z);
    const int32_t* list = wallLists[section];
    const int count = wallListCount[section];
    if (!probe.prepare() || count == 0) {
        return false;
    }
    int hit = -1;           // the wall hit first
    bool pending = false;   // that wall only clips the end, after the others had their say
    bool endedOnSecond = false;
    bool finished = false;  // a push left the probe without length
    const auto passedOver = [&](int i) {
        const int w = list[i];
        return i == skip || w == hit || !holdsHeight(walls[w], from.y);
    };
    for (int i = 0; i < count && !finished; ++i) {
        if (passedOver(i)) {
            continue;
        }
        const WallSegment& wall = walls[list[i]];
        if (hit < 0) {
            float d0 = 0.0f;
            float d1 = 0.0f;
            if (!probe.overlaps(wall, d0, d1)) {
                continue;
            }
            // A start beside the wall is pushed out at once. A start beyond one of its ends leaves
            // the wall pending, so another wall may move the end first, after which this one may
            // no longer be touched.
            if (wall.projectsWithin(probe.x0, probe.z0)) {
                probe.pushOut(wall, d0, d1);
                finished = !probe.prepare();
            } else {
                pending = true;
            }
            hit = list[i];
            // Earlier entries missed the uncorrected probe but may meet the corrected one.
            i = -1;  // the scan starts again from the first entry
        } else if (probe.slideAgainst(wall)) {
            finished = !probe.prepare();
            endedOnSecond = true;
            break;
        }
    }
    // The pending wall is tested afresh, against the probe as a second wall may have left it. If
    // none moved the end, this push may bring it against one, so the list is scanned once more.
    if (pending && !finished && probe.slideAgainst(walls[hit])) {
        finished = !probe.prepare();
        for (int i = 0; i < count && !finished && !endedOnSecond; ++i) {
            if (!passedOver(i) && probe.slideAgainst(walls[list[i]])) {
                finished = !probe.prepare();
                break;
            }
        }
    }
    if (hit < 0) {
        return false;
    }
    to.x = probe.x1;
    to.z = probe.z1;
    return true;
}

float StageGeometry::clampMoveX(const Vec3& move, const Vec3& pos, float band) const {
    float r = move.x;
    for (int i = 0; i < boxCount; ++i) {
        const CollisionBox& b = boxes[i];
        // Evaluated whole (bitwise) rather than short-circuited: a scan of 100 boxes then has
        // one well-predicted branch per box.
        const float lo = b.cz - b.halfZ - b.margin;
        const float hi = b.cz + b.halfZ + b.margin;
        const bool inBand = (b.y - band < pos.y) & (pos.y < b.y + b.height + band);
        const bool beside = ((lo < pos.z) & (pos.z < hi)) | ((pos.z < hi) & (hi < pos.z + move.z)) |
                            ((pos.z > lo) & (lo > pos.z + move.z));
        if (!(inBand & beside)) {
            continue;
        }
        // r carries over, so a later box clamps the step the earlier ones left.
        r = stopAtMargin(r, pos.x, b.cx, b.halfX, b.margin);
    }
    return r;
}

// Here a step that enters the box's grown x range from outside also counts as beside it; in
// clampMoveX a step from outside the z range counts only when it passes over the whole range.
float StageGeometry::clampMoveZ(const Vec3& move, const Vec3& pos, float band) const {
    float r = move.z;
    for (int i = 0; i < boxCount; ++i) {
        const CollisionBox& b = boxes[i];
        const float lo = b.cx - b.halfX - b.margin;
        const float hi = b.cx + b.halfX + b.margin;
        const bool inBand = (b.y - band < pos.y) & (pos.y < b.y + b.height + band);
        // The side test mirrors clampMoveX's only in part: the crossing directions are swapped.
        const bool beside = ((lo < pos.x) & (pos.x < hi)) | ((pos.x > hi) & (hi > pos.x + move.x)) |
                            ((pos.x < lo) & (lo < pos.x + move.x));
        if (!(inBand & beside)) {
            continue;
        }
        r = stopAtMargin(r, pos.z, b.cz, b.halfZ, b.margin);
    }
    return r;
}

bool StageGeometry::isStepBlocked(const Vec3& step, const Vec3& pos) const {
    if (step.y > 0.6f) {
        return false;
    }
    // The clamps return the step unaltered when no box interferes, so an exact comparison is
    // enough.
    if (clampMoveZ(step, pos, 0.6f) != step.z || clampMoveX(step, pos, 0.6f) != step.x) {
        return true;
    }
    WallSegment probe = makeProbe(pos.x, pos.z, pos.x + step.x, pos.z + step.z);
    if (!probe.prepare()) {
        return false;
    }
    const int32_t* list = wallLists[SectionCheckpoint];
    for (int i = 0; i < wallListCount[SectionCheckpoint]; ++i) {
        const WallSegment& wall = walls[list[i]];
        float d0 = 0.0f;
        float d1 = 0.0f;
        if (mayOverlap(probe, wall, pos.y) && probe.overlaps(wall, d0, d1)) {
            return true;
        }
    }
    return false;
}

// The direction (0, -1) has heading 0 and (-1, 0) has pi / 2.
float headingOf(float x, float z) {
    return std::atan2(-x, -z);
}

}  // namespace vexa::gameplay
