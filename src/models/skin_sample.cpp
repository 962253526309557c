// The skin sample: skinned vertices grouped by the joints that drive them, each group reduced to
// its outermost points in 26 directions, with a radius around its dominant joint.
#include "models/model_data.h"

#include "core/base/log.h"

#include <algorithm>
#include <array>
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
// An axis no point has raised (every projection was not a number) keeps its start value.
struct Extremes {
    std::array<float, kLanes> highest;
    std::array<float, kLanes> lowest;
    std::array<int32_t, kLanes> highestPoint{};
    std::array<int32_t, kLanes> lowestPoint{};

    Extremes() {
        highest.fill(-kFar);
        lowest.fill(kFar);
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

    bool raised(size_t k) const { return highest[k] > -kFar; }
    bool lowered(size_t k) const { return lowest[k] < kFar; }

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

// The groups made so far, found by their joint pair: the groups of one dominant joint (a byte)
// are chained, so a lookup walks the few second joints of that joint only.
class GroupIndex {
public:
    GroupIndex() { firstOfJoint.fill(-1); }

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

// Marks each point whose group and position (bit for bit) an earlier point already has. A flat
// shaded part repeats every corner once per face; a repeat can neither beat the earlier point on
// any direction (a tie keeps the earlier) nor reach further from the joint, so it is passed over.
std::vector<uint8_t> repeatedPoints(const std::vector<SkinPoint>& points) {
    std::vector<uint8_t> repeated(points.size(), 0);
    size_t slots = 16;
    while (slots < points.size() * 2) {
        slots *= 2;
    }
    std::vector<int32_t> table(slots, -1);  // open addressing: a point index per slot
    for (size_t i = 0; i < points.size(); ++i) {
        const SkinPoint& p = points[i];
        uint32_t bits[3];
        std::memcpy(bits, &p.position, sizeof(bits));
        uint32_t hash = uint32_t(p.group) * 0x9E3779B1u;
        for (uint32_t b : bits) {
            hash = (hash ^ b) * 0x85EBCA6Bu;
        }
        for (size_t slot = (hash ^ (hash >> 15)) & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
            const int32_t other = table[slot];
            if (other < 0) {
                table[slot] = static_cast<int32_t>(i);
                break;
            }
            const SkinPoint& q = points[size_t(other)];
            if (q.group == p.group && std::memcmp(&q.position, &p.position, sizeof(bits)) == 0) {
                repeated[i] = 1;
                break;
            }
        }
    }
    return repeated;
}

}  // namespace

void Model::buildSkinSample(std::vector<SkinPoint>& points, bool keepAll) {
    static const SampleAxes axes = sampleAxes();
    const Skin* skin = skins.empty() ? nullptr : &skins[0];
    GroupIndex index;
    std::vector<int32_t> groupSizes;
    for (SkinPoint& point : points) {
        const auto [d, s] = influences(point);
        const uint8_t joint = point.joints[d];
        const int32_t second = s >= 0 ? int32_t(point.joints[s]) : -1;
        int32_t g = index.find(skinSampleGroups, joint, second);
        if (g < 0) {
            SkinGroup group;
            group.joint = joint;
            group.secondJoint = second;
            group.node = skin && size_t(joint) < skin->joints.size() ? skin->joints[joint] : -1;
            g = static_cast<int32_t>(skinSampleGroups.size());
            skinSampleGroups.push_back(group);
            groupSizes.push_back(0);
            index.add(joint, g);
        }
        point.group = g;
        groupSizes[size_t(g)] += 1;
    }

    // Every group's members, in point order, one group after another in one array.
    std::vector<size_t> memberStart(skinSampleGroups.size() + 1, 0);
    for (size_t g = 0; g < skinSampleGroups.size(); ++g) {
        memberStart[g + 1] = memberStart[g] + size_t(groupSizes[g]);
    }
    std::vector<size_t> members(points.size());
    {
        std::vector<size_t> fill(memberStart.begin(), memberStart.end() - 1);
        for (size_t i = 0; i < points.size(); ++i) {
            members[fill[size_t(points[i].group)]++] = i;
        }
    }

    skinSample.reserve(std::min(points.size(), skinSampleGroups.size() * 2 * kAxes));
    const std::vector<uint8_t> repeated = repeatedPoints(points);
    std::vector<uint8_t> picked(points.size(), 0);  // the points a group's extremes chose
    std::vector<size_t> kept(points.size());        // the group's picked points, in order
    for (size_t g = 0; g < skinSampleGroups.size(); ++g) {
        SkinGroup& group = skinSampleGroups[g];
        Extremes extremes;
        const bool hasBind = skin && static_cast<size_t>(group.joint) < skin->inverseBind.size();
        // The furthest point by its squared distance, one square root at the end: the root keeps
        // the order, so the radius is the same.
        float radiusSquared = group.radius * group.radius;
        for (size_t m = memberStart[g]; m < memberStart[g + 1]; ++m) {
            const size_t i = members[m];
            if (repeated[i]) {
                continue;
            }
            const Vec3& p = points[i].position;
            extremes.add(axes, p, static_cast<int32_t>(i));
            if (hasBind) {
                const Vec3 q = skin->inverseBind[size_t(group.joint)].transformPoint(p);
                radiusSquared = std::max(radiusSquared, q.lengthSquared());
            }
        }
        group.radius = std::sqrt(radiusSquared);
        for (size_t k = 0; k < kAxes; ++k) {
            if (extremes.raised(k)) {
                picked[size_t(extremes.highestPoint[k])] = 1;
            }
            if (extremes.lowered(k)) {
                picked[size_t(extremes.lowestPoint[k])] = 1;
            }
        }
        // The members come in point order, so the picked ones follow in point order, each once.
        // Every member is written and only a picked one is kept, without a branch per member. A
        // point is a member of one group only, so no other group's marks are met.
        size_t count = 0;
        for (size_t m = memberStart[g]; m < memberStart[g + 1]; ++m) {
            const size_t i = members[m];
            kept[count] = i;
            count += picked[i];
        }
        group.first = static_cast<int32_t>(skinSample.size());
        group.count = static_cast<int32_t>(count);
        for (size_t c = 0; c < count; ++c) {
            skinSample.push_back(points[kept[c]]);
        }
    }
    if (keepAll) {
        skinSampleAll = points;
    }
    logInfo("model {}: the skin's sample, {} points of {} in {} groups", name, skinSample.size(), points.size(),
            skinSampleGroups.size());
}

}  // namespace vexa::scene
