// The stage's collision world: level floors and prop tops, vertical walls in five sections and
// the props' collision boxes, in fixed tables, with the queries characters ask of them.
#pragma once

#include "core/math/vec3.h"

#include <cstdint>

namespace vexa::gameplay {

// A horizontal floor rectangle.
struct FloorRect {
    float minX = 0.0f;
    float minZ = 0.0f;
    float maxX = 0.0f;
    float maxZ = 0.0f;
    float y = 0.0f;     // height of the top
    int32_t id = -1;    // the prop whose top this is, or the level floor's id from the file

    // Inside the rectangle grown by 0.05 on every side, its edge excluded.
    bool contains(float x, float z) const;
};

// A vertical wall, or the probe segment of a move, from A = (x0, z0) to B = (x1, z1).
struct WallSegment {
    float x0 = 0.0f;
    float x1 = 0.0f;
    float z0 = 0.0f;
    float z1 = 0.0f;
    float nx = 0.0f;         // unit normal (-dz, dx) / len
    float nz = 0.0f;
    float offset = 0.0f;     // signed distance of P: nx Px + nz Pz + offset
    float halfDx = 0.0f;
    float halfDz = 0.0f;
    float sideNx = 0.0f;     // the normal again, read by the push-out and the beside test
    float sideNz = 0.0f;
    float length = 0.0f;
    float tolerance = 0.0f;  // half-thickness of the band that counts as touching
    float yMin = 0.0f;       // a mover counts only strictly between these heights
    float yMax = 0.0f;

    // Derives the normal, offset and length from the ends; false (nothing changed) for a
    // zero-length segment.
    bool prepare();
    // Whether this segment meets the wall within both tolerances; d0 and d1 get the signed
    // distances of this segment's ends from the wall's line (both 0 when it does not).
    bool overlaps(const WallSegment& wall, float& d0, float& d1) const;
    // Moves the end along the wall's normal to +tolerance (start in front) or -tolerance.
    void pushOut(const WallSegment& wall, float d0, float d1);
    bool slideAgainst(const WallSegment& wall);
    // The point lies beside the wall, not beyond one of its ends.
    bool projectsWithin(float px, float pz) const;
};

// One prop's collision box.
struct CollisionBox {
    float cx = 0.0f;
    float y = 0.0f;        // height of the bottom
    float cz = 0.0f;
    float halfX = 0.0f;
    float height = 0.0f;
    float halfZ = 0.0f;
    float margin = 0.0f;   // growth in x and z used by the movement clamps
    int32_t id = -1;       // the prop's index in the prop list
};

// Sections of the wall and floor lists.
enum GeometrySection : int {
    SectionCheckpoint = 0,  // the current checkpoint's walls and floors
    SectionCamera = 1,      // the three camera walls
    SectionEnemyBodies = 2,
    SectionHeroBodies = 3,
    SectionUnused = 4,
};

struct StageGeometry {
    static constexpr int kMaxFloors = 80;
    static constexpr int kMaxWalls = 80;
    static constexpr int kMaxBoxes = 100;
    static constexpr int kSections = 5;
    static constexpr int kRingSize = 12;
    static constexpr float kProbeTolerance = 0.0001f;

    // The steering ring: entry i has the heading i * 30 degrees.
    struct SteerRing {
        Vec3 directions[kRingSize];
        float threshold = 0.0f;  // squared horizontal distance that counts as a match
    };
    static const SteerRing& steerRing();

    // The section's floor holding (p.x, p.z) with the greatest top at or below p.y; -1 for none.
    int floorUnder(int section, const Vec3& p) const;
    // The greatest top of the section's level floors (id < 0) at (x, z), at any height.
    float highestFloorTop(int section, float x, float z, float fallback) const;
    // The probe from -> to meets a wall of the section (other than skipWall) whose height range
    // holds from.y.
    bool crossesWall(int section, const Vec3& from, const Vec3& to, int skipWall) const;
    // Slides the move from -> to along the section's walls (skip: a list position passed over);
    // true, with to.x and to.z corrected, when a wall was hit.
    bool segmentBlockedByWall(int section, const Vec3& from, Vec3& to, int skip) const;
    // The x (z) step that keeps pos out of every box grown by its margin.
    float clampMoveX(const Vec3& move, const Vec3& pos, float band) const;
    float clampMoveZ(const Vec3& move, const Vec3& pos, float band) const;
    // A steering step runs into a box or a checkpoint wall; a rise above 0.6 never does.
    bool isStepBlocked(const Vec3& step, const Vec3& pos) const;
    // Normalises v and gives the ring entry it matches, 0 when none.
    static int nearestRingIndex(Vec3& v);
    // The heading to walk from from toward to around what blocks the way; mode carries the
    // chosen side between calls (0 choose, 1 turning one way, 2 walking with look-ahead).
    float steerAround(const Vec3& from, const Vec3& to, int& mode) const;

    static void makeFloor(FloorRect& floor, int id, float x0, float z0, float x1, float z1, float x2, float z2,
                          float x3, float z3, float y);
    static bool makeWall(WallSegment& wall, float x0, float z0, float x1, float z1, float yMin, float yMax,
                         float tolerance);

    FloorRect floors[kMaxFloors];
    int32_t floorCount = 0;
    int32_t floorLists[kSections][kMaxFloors] = {};
    int32_t floorListCount[kSections] = {};
    WallSegment walls[kMaxWalls];
    int32_t wallCount = 0;
    int32_t wallLists[kSections][kMaxWalls] = {};
    int32_t wallListCount[kSections] = {};
    CollisionBox boxes[kMaxBoxes];
    int32_t boxCount = 0;
};

// The heading of a horizontal direction: atan2(-x, -z).
float headingOf(float x, float z);

}  // namespace vexa::gameplay
