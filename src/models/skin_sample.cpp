// The skin sample: skinned vertices grouped by the joints that drive them, each group reduced to
// its outermost points in 26 directions, with a radius around its dominant joint.
#include "models/model_data.h"

#include "core/base/log.h"

#include <algorithm>
#include <map>
#include <utility>

namespace vexa::scene {

namespace {

// The directions from a cube's centre to the middles of its faces and edges and its corners.
std::vector<Vec3> sampleDirections() {
    std::vector<Vec3> dirs;
    for (int a = -1; a <= 1; ++a) {
        for (int b = -1; b <= 1; ++b) {
            for (int c = -1; c <= 1; ++c) {
                if (a == 0 && b == 0 && c == 0) {
                    continue;
                }
                dirs.push_back(Vec3(float(a), float(b), float(c)).normalized());
            }
        }
    }
    return dirs;
}

float dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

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

}  // namespace

void Model::buildSkinSample(std::vector<SkinPoint>& points, bool keepAll) {
    static const std::vector<Vec3> directions = sampleDirections();
    const Skin* skin = skins.empty() ? nullptr : &skins[0];
    std::map<std::pair<int32_t, int32_t>, int32_t> groupOf;
    std::vector<std::vector<size_t>> members;
    for (size_t i = 0; i < points.size(); ++i) {
        const auto [d, s] = influences(points[i]);
        const std::pair<int32_t, int32_t> key{points[i].joints[d], s >= 0 ? int32_t(points[i].joints[s]) : -1};
        auto it = groupOf.find(key);
        if (it == groupOf.end()) {
            SkinGroup group;
            group.joint = key.first;
            group.secondJoint = key.second;
            group.node = skin && static_cast<size_t>(key.first) < skin->joints.size() ? skin->joints[size_t(key.first)] : -1;
            it = groupOf.emplace(key, static_cast<int32_t>(skinSampleGroups.size())).first;
            skinSampleGroups.push_back(group);
            members.emplace_back();
        }
        points[i].group = it->second;
        members[size_t(it->second)].push_back(i);
    }

    for (size_t g = 0; g < skinSampleGroups.size(); ++g) {
        SkinGroup& group = skinSampleGroups[g];
        std::vector<float> best(directions.size(), -1e30f);
        std::vector<long> bestPoint(directions.size(), -1);
        const bool hasBind = skin && static_cast<size_t>(group.joint) < skin->inverseBind.size();
        for (size_t i : members[g]) {
            const Vec3& p = points[i].position;
            for (size_t k = 0; k < directions.size(); ++k) {
                const float v = dot(directions[k], p);
                if (v > best[k]) {
                    best[k] = v;
                    bestPoint[k] = static_cast<long>(i);
                }
            }
            if (hasBind) {
                const Vec3 q = skin->inverseBind[size_t(group.joint)].transformPoint(p);
                group.radius = std::max(group.radius, q.length());
            }
        }
        std::vector<long> chosen;
        for (long i : bestPoint) {
            if (i >= 0) {
                chosen.push_back(i);
            }
        }
        std::sort(chosen.begin(), chosen.end());
        chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
        group.first = static_cast<int32_t>(skinSample.size());
        group.count = static_cast<int32_t>(chosen.size());
        for (long i : chosen) {
            skinSample.push_back(points[size_t(i)]);
        }
    }
    if (keepAll) {
        skinSampleAll = points;
    }
    logInfo("model {}: the skin's sample, {} points of {} in {} groups", name, skinSample.size(), points.size(),
            skinSampleGroups.size());
}

}  // namespace vexa::scene
