// The model's own hit spheres (its "hits" extras) as the enemy's blows: every definition of a
// move whose window holds the clip time, its spheres grouped by reach into blows of up to five
// source points.
#include "gameplay/enemies/enemy.h"

#include <algorithm>
#include <array>

namespace vexa::gameplay {

void Enemy::deliverModelHits(const std::string& move, float time, int step, bool hitsEnemies) {
    const auto first = hits.find(move);
    if (first == hits.end())
        return;
    // The move's definitions in file order: the first, then the extra ones.
    std::vector<const HitDef*> list{&first->second};
    if (const auto extra = extraHits.find(move); extra != extraHits.end()) {
        for (const HitDef& h : extra->second)
            list.push_back(&h);
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const HitDef& h = *list[i];
        if (h.off || !(h.from < time && time < h.to))
            continue;
        Blow copy = blow;
        copy.power = h.power;
        copy.blowId = step * 16 + int(i) + 1000;
        copy.blood = false;
        deliverHitGroup(copy, h, hitsEnemies);
    }
}

void Enemy::deliverHitGroup(const Blow& b, const HitDef& hit, bool hitsEnemies) {
    const size_t n = std::min<size_t>(hit.spheres.size(), Blow::kMaxSources);
    std::array<bool, Blow::kMaxSources> taken{};
    for (size_t i = 0; i < n; ++i) {
        if (taken[i])
            continue;
        Blow group = b;
        group.radius = hit.spheres[i].tolSq;
        group.count = 0;
        for (size_t j = i; j < n; ++j) {
            if (taken[j] || hit.spheres[j].tolSq != group.radius)
                continue;
            taken[j] = true;
            group.sources[group.count++] = blowSourcePoint(hit.spheres[j]);
        }
        deliverBlow(group, hitsEnemies, hit.warp);
    }
}

}  // namespace vexa::gameplay
