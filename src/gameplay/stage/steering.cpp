// Steering around walls and boxes: the ring of twelve directions and the walks that pick a side.
#include "gameplay/stage/stage_geometry.h"

#include <cmath>

namespace vexa::gameplay {

namespace {

constexpr float kSteerStep = 0.8f;
constexpr int kMaxAdvances = 7;

Vec3 rotatedStep(int ringIndex, float y) {
    const Vec3& d = StageGeometry::steerRing().directions[((ringIndex % 12) + 12) % 12];
    return {d.x * kSteerStep, y, d.z * kSteerStep};
}

float stepHeading(const Vec3& step) {
    return headingOf(step.x, step.z);
}

// One walk from a start toward the target: blocked direct steps rotate by turn (+1 or -1) through
// the ring; a free rotated step advances the probe point.
struct Walk {
    int advances = 0;
    bool directFree = false;  // the walk ended on a free direct step
    Vec3 point;               // where the probe point stopped
    Vec3 firstStep;           // the first free rotated step, when advances > 0
};

// Ends in one of three ways: a free direct step (directFree), no free direction within maxBlocked
// rotations (advances below 7), or the seventh advance. The callers tell these apart by the two
// fields.
Walk walk(const StageGeometry& geometry, const Vec3& from, const Vec3& to, int turn, int maxBlocked) {
    Walk w;
    w.point = from;
    for (;;) {
        Vec3 direct = to - w.point;
        // Saved first because nearestRingIndex() normalizes direct in place.
        const float y = direct.y;
        if (!geometry.isStepBlocked(direct, w.point)) {
            w.directFree = true;
            return w;
        }
        const int k = StageGeometry::nearestRingIndex(direct);
        bool found = false;
        Vec3 step;
        for (int j = 1; j <= maxBlocked && !found; ++j) {
            step = rotatedStep(k + turn * j, y);
            found = !geometry.isStepBlocked(step, w.point);
        }
        if (!found) {
            return w;
        }
        // Later steps only probe the route; the character is turned toward the first one.
        if (w.advances == 0) {
            w.firstStep = step;
        }
        w.point = w.point + step;
        if (++w.advances == kMaxAdvances) {
            return w;
        }
    }
}

float groundDistanceSq(const Vec3& a, const Vec3& b) {
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return dx * dx + dz * dz;
}

}  // namespace

const StageGeometry::SteerRing& StageGeometry::steerRing() {
    static const SteerRing ring = [] {
        SteerRing r;
        constexpr double kPi = 3.14159265358979323846;
        for (int i = 0; i < kRingSize; ++i) {
            const double a = i * kPi / 6.0;
            // Entry 0 points to -z, 3 to -x, 6 to +z and 9 to +x, 30 degrees apart.
            r.directions[i] = {static_cast<float>(-std::sin(a)), 0.0f, static_cast<float>(-std::cos(a))};
        }
        // The square of half the spacing in radians, about 0.0685. A unit vector on the ground is
        // at most 15 degrees from some entry, a squared chord of about 0.0682, so it finds a
        // match.
        r.threshold = static_cast<float>((kPi / 12.0) * (kPi / 12.0));
        return r;
    }();
    return ring;
}

// Normalizes v for the caller too, then tests the four entries bounding its quadrant. (0.6, 0,
// -0.8) starts at 9 and matches 11, (0.5, 0, -0.866). A steep v can miss all four, since its
// ground part is short, and gets 0.
int StageGeometry::nearestRingIndex(Vec3& v) {
    v = v.normalized();
    int first = 9;  // x >= 0, z <= 0: entries 9, 10, 11, 0
    if (v.x < 0.0f) {
        first = v.z < 0.0f ? 0 : 3;
    } else if (v.z > 0.0f) {
        first = 6;
    }
    const SteerRing& ring = steerRing();
    for (int j = 0; j < 4; ++j) {
        const int i = (first + j) % kRingSize;
        const float dx = ring.directions[i].x - v.x;
        const float dz = ring.directions[i].z - v.z;
        if (dx * dx + dz * dz <= ring.threshold) {
            return i;
        }
    }
    return 0;
}

// Returns the heading to take now; mode carries the chosen side between calls. 0 means undecided,
// 1 turns up the ring and any other value turns down it.
float StageGeometry::steerAround(const Vec3& from, const Vec3& to, int& mode) const {
    const Vec3 direct = to - from;
    if (mode == 1) {
        if (!isStepBlocked(direct, from)) {
            mode = 0;
            return stepHeading(direct);
        }
        // A copy, since direct must keep its length and y for the steps below.
        Vec3 unit = direct;
        const int k = nearestRingIndex(unit);
        for (int j = 1; j <= 5; ++j) {
            const Vec3 step = rotatedStep(k + j, direct.y);
            if (!isStepBlocked(step, from)) {
                return stepHeading(step);
            }
        }
        // With five rotations blocked the side is given up, and the next call weighs both sides
        // again.
        mode = 0;
        return stepHeading(direct);
    }
    if (mode != 0) {
        const Walk w = walk(*this, from, to, -1, 5);
        if (w.directFree && w.advances == 0) {
            mode = 0;
            return stepHeading(direct);
        }
        if (!w.directFree && w.advances < kMaxAdvances) {
            mode = 0;  // five blocked rotations in a row
        }
        return w.advances > 0 ? stepHeading(w.firstStep) : stepHeading(direct);
    }
    // Eleven rotations cover the rest of the ring on either side.
    const Walk a = walk(*this, from, to, +1, 11);
    const Walk b = walk(*this, from, to, -1, 11);
    // Fewer advances win, and a walk that found no free direct step scores 7. Reaching it after 2
    // against 4 picks the first side. Equal scores go to the end point nearer the target, and a
    // full tie to the second side; so an open path gives mode 2 with the direct heading, and the
    // next call resets it.
    const int scoreA = a.directFree ? a.advances : kMaxAdvances;
    const int scoreB = b.directFree ? b.advances : kMaxAdvances;
    const bool aWins = scoreA < scoreB ||
                       (scoreA == scoreB && groundDistanceSq(a.point, to) < groundDistanceSq(b.point, to));
    const Walk& chosen = aWins ? a : b;
    mode = aWins ? 1 : 2;
    return chosen.advances > 0 ? stepHeading(chosen.firstStep) : stepHeading(direct);
}

}  // namespace vexa::gameplay
