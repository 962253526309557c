// The model's own hit spheres (its "hits" extras) as the enemy's blows: every definition of a
// move whose window holds the clip time, its spheres grouped by reach into blows of up to five
// source points; and the combo, plain and counter blows that a move's definition decides.
#include "gameplay/enemies/enemy.h"

#include "core/base/log.h"

#include <algorithm>
#include <array>
#include <string>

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

namespace {

// The hit definitions' warp kinds the counter tells apart (the others flash as their number says).
constexpr int kWarpNone = 0;
constexpr int kWarpExplosion = 3;

bool holds(const HitDef& h, float time) { return h.from < time && time < h.to; }

}  // namespace

bool Enemy::comboModelBlow(const ComboDef& combo, int s, float time) {
    // A sphere window that outlasts its combo blow keeps hitting through the later blows.
    for (int i = 0; i < s; ++i) {
        const HitDef* earlier = findHit("combo." + std::to_string(i));
        if (!earlier || earlier->off || !(earlier->to > combo.blows[size_t(i)].end) || !holds(*earlier, time)) continue;
        Blow copy = blow;
        copy.power = earlier->power;
        copy.blowId = i;
        copy.blood = false;
        deliverHitGroup(copy, *earlier, comboHit.hitsEnemies);
    }
    const std::string move = "combo." + std::to_string(s);
    deliverModelHits(move, time, s, comboHit.hitsEnemies);
    const HitDef* h = findHit(move);
    if (!h) return false;
    if (h->off || !holds(*h, time)) return true;
    blow.power = h->power;
    blow.blowId = s;
    blow.blood = false;
    deliverHitGroup(blow, *h, comboHit.hitsEnemies);
    return true;
}

bool Enemy::plainModelBlow(const EnemyAttack& a, const BlowDef& entry, float time) {
    const std::string& move = a.def->blow;
    deliverModelHits(move, time, attackIndex + 64, entry.hitsEnemies);
    const HitDef* h = findHit(move);
    if (!h) return false;
    if (h->off || !holds(*h, time)) return true;
    blow.power = h->power;
    blow.blood = entry.blood;
    blow.blowId = entry.blowId < 0 ? attackIndex : entry.blowId;
    deliverHitGroup(blow, *h, entry.hitsEnemies);
    return true;
}

bool Enemy::counterModelBlow(float time) {
    deliverModelHits(counterReact.anim, time, counterReact.blowId + 96, false);
    const HitDef* h = findHit(counterReact.anim);
    if (!h) return false;
    if (h->from >= time) blowFlashOn = 0;
    if (h->off || !holds(*h, time)) return true;
    blow.power = h->power;
    blow.blowId = counterReact.blowId;
    blow.blood = false;
    if (h->warp != kWarpExplosion) {
        deliverHitGroup(blow, *h, false);
        return true;
    }
    // The explosion flashes once, at the middle of its spheres, then strikes calmly through its window.
    if (!blowFlashOn && !h->spheres.empty()) {
        Vec3 sum{0.0f, 0.0f, 0.0f};
        for (const HitSphere& sphere : h->spheres) sum = sum + blowSourcePoint(sphere);
        blowFlashOn = 1;
        blowFlashPos = sum * (1.0f / float(h->spheres.size()));
        blowFlashTime = 0.0f;
        logDebug("enemy {} throws its counter's explosion warp", def().id);
    }
    HitDef calm = *h;
    calm.warp = kWarpNone;
    deliverHitGroup(blow, calm, false);
    return true;
}

}  // namespace vexa::gameplay
