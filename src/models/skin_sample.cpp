// The skin sample: skinned vertices grouped by the joints that drive them, each group reduced to
// its outermost points in 26 directions, with a radius around its dominant joint.
#include "models/model_data.h"

#include "core/base/log.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

namespace vexa::scene {

namespace {

// The 26 directions from a cube's centre to the middles of its faces and edges and its corners
// come in 13 opposite pairs: the outermost point along -d is the innermost along d, so each
// group keeps the largest and the smallest projection on 13 directions.
constexpr size_t kAxes = 13;
// The axes are kept as three rows of components, padded to 16 with zero axes whose results are
// never read: the per-point loop then runs over whole vectors.
constexpr size_t kLanes = 16;

struct SampleAxes {
    std::array<float, kLanes> x{};
    std::array<float, kLanes> y{};
    std::array<float, kLanes> z{};
};

// The first 13 of the 26 directions in their (a, b, c) order; the other 13 are their opposites.
SampleAxes sampleAxes() {
    SampleAxes axes;
    size_t k = 0;
    for (int a = -1; a <= 1 && k < kAxes; ++a) {
        for (int b = -1; b <= 1 && k < kAxes; ++b) {
            for (int c = -1; c <= 1 && k < kAxes; ++c) {
                const Vec3 d = Vec3(float(a), float(b), float(c)).normalized();
                axes.x[k] = d.x;
                axes.y[k] = d.y;
                axes.z[k] = d.z;
                ++k;
            }
        }
    }
    return axes;
}

// The highest and lowest projection on each axis over a group's points so far, and the points
// that gave them. A tie keeps the earlier point on either side: greater and smaller strictly.
// An axis no point has reached (every projection was not a number) keeps the start point given.
struct Extremes {
    std::array<float, kLanes> highest;
    std::array<float, kLanes> lowest;
    std::array<int32_t, kLanes> highestPoint;
    std::array<int32_t, kLanes> lowestPoint;

    explicit Extremes(int32_t none) {
        highest.fill(-kFar);
        lowest.fill(kFar);
        highestPoint.fill(none);
        lowestPoint.fill(none);
    }

    // Written with masks rather than branches, so that the compiler runs the 16 axes as vectors.
    void add(const SampleAxes& axes, const Vec3 p, int32_t point) {
        for (size_t k = 0; k < kLanes; ++k) {
            const float v = axes.x[k] * p.x + axes.y[k] * p.y + axes.z[k] * p.z;
            const int32_t higher = -int32_t(v > highest[k]);
            const int32_t lower = -int32_t(v < lowest[k]);
            highest[k] = highest[k] < v ? v : highest[k];
            lowest[k] = v < lowest[k] ? v : lowest[k];
            highestPoint[k] = (point & higher) | (highestPoint[k] & ~higher);
            lowestPoint[k] = (point & lower) | (lowestPoint[k] & ~lower);
        }
    }

    static constexpr float kFar = 1e30f;
};

// The dominant influence, and the heaviest other one of weight at least 0.2 (-1 for none).
std::pair<int, int> influences(const SkinPoint& p) {
    int d = p.weights[1] > p.weights[0] ? 1 : 0;
    if (p.weights[2] > p.weights[d]) {
        d = 2;
    }
    if (p.weights[3] > p.weights[d]) {
        d = 3;
    }
    int s = -1;
    for (int k = 0; k < 4; ++k) {
        if (k != d && p.weights[k] >= 0.2f && (s < 0 || p.weights[k] > p.weights[s])) {
            s = k;
        }
    }
    return {d, s};
}

// Whether two points carry the same weights and joints, bit for bit: they then have the same
// influences and so the same group.
bool sameWeighting(const SkinPoint& a, const SkinPoint& b) {
    return std::memcmp(a.weights, b.weights, sizeof(a.weights)) == 0 &&
           std::memcmp(a.joints, b.joints, sizeof(a.joints)) == 0;
}

// The groups made so far, found by their joint pair: the groups of one dominant joint (a byte)
// are chained, so a lookup walks the few second joints of that joint only.
class GroupIndex {
public:
    explicit GroupIndex(size_t mostGroups) {
        firstOfJoint.fill(-1);
        next.reserve(mostGroups);
    }

    // The group of (joint, secondJoint), or -1 when there is none yet.
    int32_t find(const std::vector<SkinGroup>& groups, uint8_t joint, int32_t secondJoint) const {
        for (int32_t g = firstOfJoint[joint]; g >= 0; g = next[size_t(g)]) {
            if (groups[size_t(g)].secondJoint == secondJoint) {
                return g;
            }
        }
        return -1;
    }

    void add(uint8_t joint, int32_t group) {
        next.push_back(firstOfJoint[joint]);
        firstOfJoint[joint] = group;
    }

private:
    std::array<int32_t, 256> firstOfJoint;  // latest group of each dominant joint, -1 for none
    std::vector<int32_t> next;              // per group: the previous group of its dominant joint
};

uint32_t floatBits(float f) {
    return std::bit_cast<uint32_t>(f);
}

uint64_t twoWords(uint32_t low, uint32_t high) {
    return uint64_t(low) | uint64_t(high) << 32;
}

// Finds each point whose group and position (bit for bit) an earlier point already has. A flat
// shaded part repeats every corner once per face; a repeat can neither beat the earlier point on
// any direction (a tie keeps the earlier) nor reach further from the joint, so it is passed over.
class RepeatTable {
public:
    explicit RepeatTable(size_t points) {
        size_t slots = 16;
        while (slots < points * 2) {
            slots *= 2;
            shift -= 1;
        }
        table.assign(slots, -1);
    }

    // Whether an earlier point has points[i]'s group and position; if none has, points[i] joins
    // the table.
    bool repeated(const std::vector<SkinPoint>& points, size_t i) {
        const SkinPoint& p = points[i];
        // The slot is the top bits of a sum of products, which every bit of the key reaches; the
        // products do not wait on each other.
        const uint64_t hash = twoWords(floatBits(p.position.x), floatBits(p.position.y)) * 0x9E3779B97F4A7C15ull +
                              twoWords(floatBits(p.position.z), uint32_t(p.group)) * 0xC2B2AE3D27D4EB4Full;
        const size_t mask = table.size() - 1;
        for (size_t slot = size_t(hash >> shift);; slot = (slot + 1) & mask) {
            const int32_t other = table[slot];
            if (other < 0) {
                table[slot] = static_cast<int32_t>(i);
                return false;
            }
            const SkinPoint& q = points[size_t(other)];
            // One test of all four words rather than a branch for each.
            const uint32_t differ = (floatBits(q.position.x) ^ floatBits(p.position.x)) |
                                    (floatBits(q.position.y) ^ floatBits(p.position.y)) |
                                    (floatBits(q.position.z) ^ floatBits(p.position.z)) | uint32_t(q.group ^ p.group);
            if (differ == 0) {
                return true;
            }
        }
    }

private:
    int shift = 60;              // from a hash to a slot: 64 bits less the slot bits
    std::vector<int32_t> table;  // open addressing: a point index per slot, -1 for none
};

// Gives every point its group, making the groups in the order their first points come.
// Neighbouring points mostly share their weighting (the vertices of a face do), and a run of
// them has one group. The runs are listed first, without a branch on where one ends, as the ends
// come in no order a branch could foresee; the groups are then found per run.
void assignGroups(std::vector<SkinPoint>& points, const Skin* skin, std::vector<SkinGroup>& groups) {
    const size_t n = points.size();
    std::vector<int32_t> runStarts(n);
    std::vector<int32_t> runOf(n);
    size_t runs = 0;
    for (size_t i = 0; i < n; ++i) {
        runStarts[runs] = static_cast<int32_t>(i);
        runs += i == 0 || !sameWeighting(points[i], points[i - 1]) ? 1 : 0;
        runOf[i] = static_cast<int32_t>(runs - 1);
    }
    GroupIndex index(runs);
    std::vector<int32_t> runGroups(runs);
    for (size_t r = 0; r < runs; ++r) {
        const SkinPoint& point = points[size_t(runStarts[r])];
        // A part's runs mostly take turns between two weightings (a bone's own, and its blend
        // with the next bone): the run before the last is worth a look first.
        if (r >= 2 && sameWeighting(point, points[size_t(runStarts[r - 2])])) {
            runGroups[r] = runGroups[r - 2];
            continue;
        }
        const auto [d, s] = influences(point);
        const uint8_t joint = point.joints[d];
        const int32_t second = s >= 0 ? int32_t(point.joints[s]) : -1;
        int32_t g = index.find(groups, joint, second);
        if (g < 0) {
            SkinGroup group;
            group.joint = joint;
            group.secondJoint = second;
            group.node = skin && size_t(joint) < skin->joints.size() ? skin->joints[joint] : -1;
            g = static_cast<int32_t>(groups.size());
            groups.push_back(group);
            index.add(joint, g);
        }
        runGroups[r] = g;
    }
    for (size_t i = 0; i < n; ++i) {
        points[i].group = runGroups[size_t(runOf[i])];
    }
}

// The points that repeat no earlier one, in point order: the groups need no others. They are
// listed without a branch on whether a point repeats, for the same reason as the runs.
std::vector<int32_t> firstPoints(const std::vector<SkinPoint>& points) {
    RepeatTable repeats(points.size());
    std::vector<int32_t> firsts(points.size());
    size_t count = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        firsts[count] = static_cast<int32_t>(i);
        count += repeats.repeated(points, i) ? 0 : 1;
    }
    firsts.resize(count);
    return firsts;
}

// What the sample keeps of one group while the points go by.
struct GroupScan {
    GroupScan(const Mat4* bind, int32_t none) : extremes(none), inverseBind(bind) {}

    Extremes extremes;
    const Mat4* inverseBind;     // the dominant joint's, nullptr outside the skin's list
    float radiusSquared = 0.0f;  // the furthest point by its squared distance so far
    size_t fill = 0;             // where its next picked point goes in the sample
};

// Each group's extremes and radius over the given points. An axis no point reached names the
// point none.
std::vector<GroupScan> scanGroups(const std::vector<SkinPoint>& points, const std::vector<int32_t>& firsts,
                                  const std::vector<SkinGroup>& groups, const Skin* skin, int32_t none) {
    static const SampleAxes axes = sampleAxes();
    std::vector<GroupScan> scans;
    scans.reserve(groups.size());
    for (const SkinGroup& group : groups) {
        const size_t joint = size_t(group.joint);
        const bool hasBind = skin && joint < skin->inverseBind.size();
        scans.emplace_back(hasBind ? &skin->inverseBind[joint] : nullptr, none);
    }
    // Every group sees its points in point order, as if it were scanned alone.
    for (const int32_t i : firsts) {
        const SkinPoint& point = points[size_t(i)];
        GroupScan& scan = scans[size_t(point.group)];
        scan.extremes.add(axes, point.position, i);
        if (scan.inverseBind) {
            const Vec3 q = scan.inverseBind->transformPoint(point.position);
            scan.radiusSquared = std::max(scan.radiusSquared, q.lengthSquared());
        }
    }
    return scans;
}

}  // namespace

void Model::buildSkinSample(std::vector<SkinPoint>& points, bool keepAll) {
    const Skin* skin = skins.empty() ? nullptr : &skins[0];
    assignGroups(points, skin, skinSampleGroups);
    const std::vector<int32_t> firsts = firstPoints(points);
    // An axis no point reached names point n, whose mark below is never read.
    const size_t n = points.size();
    std::vector<GroupScan> scans = scanGroups(points, firsts, skinSampleGroups, skin, static_cast<int32_t>(n));

    // The points the extremes chose. A mark is set without being read first: the axes of a
    // group mostly choose the same few points, and each would wait on the mark before.
    std::vector<uint8_t> picked(n + 1, 0);
    for (const GroupScan& scan : scans) {
        for (size_t k = 0; k < kAxes; ++k) {
            picked[size_t(scan.extremes.highestPoint[k])] = 1;
            picked[size_t(scan.extremes.lowestPoint[k])] = 1;
        }
    }
    // A repeat is never picked, so the picked points are among the firsts, in point order; so
    // are each group's.
    std::vector<int32_t> chosen(firsts.size());
    size_t chosenCount = 0;
    for (const int32_t i : firsts) {
        chosen[chosenCount] = i;
        chosenCount += picked[size_t(i)];
        skinSampleGroups[size_t(points[size_t(i)].group)].count += picked[size_t(i)];
    }
    size_t sampleSize = 0;
    for (size_t g = 0; g < scans.size(); ++g) {
        SkinGroup& group = skinSampleGroups[g];
        // One square root at the end: the root keeps the order, so the radius is the same.
        group.radius = std::sqrt(scans[g].radiusSquared);
        group.first = static_cast<int32_t>(skinSample.size() + sampleSize);
        scans[g].fill = sampleSize;
        sampleSize += size_t(group.count);
    }
    std::vector<int32_t> order(sampleSize);
    for (size_t c = 0; c < chosenCount; ++c) {
        order[scans[size_t(points[size_t(chosen[c])].group)].fill++] = chosen[c];
    }
    skinSample.reserve(skinSample.size() + sampleSize);
    for (const int32_t i : order) {
        skinSample.push_back(points[size_t(i)]);
    }
    if (keepAll) {
        skinSampleAll = points;
    }
    logInfo("model {}: the skin's sample, {} points of {} in {} groups", name, skinSample.size(), points.size(),
            skinSampleGroups.size());
}

}  // namespace vexa::scene
