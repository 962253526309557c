// A hero's blow offered to what it can hurt: every enemy (with score and the life bar), every
// other hero, the props; a hit definition's spheres as sources, split by reach; the extra hits
// of a move; the flash a landing starts.
#include "gameplay/enemies/enemy.h"
#include "gameplay/heroes/hero.h"

#include "core/base/log.h"
#include "gameplay/stage/stage_services.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

// The name a hit definition is kept under, for the warning.
std::string moveOf(const Character& c, const HitDef* def) {
    // The definition is found by its address, not its content, so the caller has to pass the
    // element stored in one of these two maps; a copy would be reported as "?".
    for (const auto& [move, h] : c.hits) {
        if (&h == def) {
            return move;
        }
    }
    for (const auto& [move, list] : c.extraHits) {
        for (const HitDef& h : list) {
            if (&h == def) {
                return move;
            }
        }
    }
    return "?";
}

// Flash variants 0 and 1 are kept; any other is 1.
int plainVariant(int variant) { return variant == 0 || variant == 1 ? variant : 1; }

}  // namespace

// Each enemy and every other hero gets the same blow object. The result keeps the first answer an
// enemy gives, while a blow that lands on heroes alone comes back with hit set and answer 0.
Hero::BlowResult Hero::offerBlow(Blow& b, bool aimed) {
    BlowResult result;
    // The loop runs over a copy of the list, so a hit that changes the world's list does not
    // disturb it.
    offerEnemies.assign(world->enemies.begin(), world->enemies.end());
    for (size_t i = 0; i < offerEnemies.size(); ++i) {
        Enemy* e = offerEnemies[i];
        if (aimed) {
            // The heading from the hero to this enemy plus half a turn: an enemy straight along +z
            // gives 0 + 3.1416. It is written into the caller's blow, so the heroes offered
            // afterwards get the facing left by the last enemy.
            b.facing = std::atan2(e->pelvisPosition.x - pelvisPosition.x, e->pelvisPosition.z - pelvisPosition.z) + 3.1416f;
        }
        // Read before the hit, which may lower it, so that the test below tells an enemy already
        // dead from one this blow kills.
        const int lifeBefore = e->life;
        const int answer = e->hit(b);
        if (answer == 0) {
            continue;
        }
        if (lifeBefore < 1) {
            logInfo("enemy {} hit while dead (power {})", e->def().id, b.power);
        }
        // For a power of 5, answer 2 scores 5, answer 1 scores 40 and answer 150 scores 150, the
        // answer itself being the points above 100.
        addScore(answer == 2 ? b.power : answer > 100 ? answer : b.power * 8);
        lastHitEnemy = int32_t(i);
        showLifeBarOf(e);
        result.hit = true;
        if (result.answer == 0) {
            result.answer = answer;
        }
    }
    offerHeroes.assign(world->heroes.begin(), world->heroes.end());
    for (Hero* h : offerHeroes) {
        if (h != this && h->hit(b) != 0) {
            result.hit = true;
        }
    }
    return result;
}

// Fills the blow's sources, count and radius from the spheres; facing, power and id must be set by
// the caller beforehand.
Hero::BlowResult Hero::offerHitDef(Blow& b, const HitDef& def, bool aimed) {
    // The blow holds five sources: more spheres than that use the first five.
    if (std::max(int(def.spheres.size()), def.listedSpheres) > Blow::kMaxSources &&
        std::find(sphereWarned.begin(), sphereWarned.end(), &def) == sphereWarned.end()) {
        // Remembered by address so that each definition warns once for this hero, though its blow
        // is offered on every step of the window.
        sphereWarned.push_back(&def);
        logWarn("hero {}: the hit of {} has {} spheres, the first {} used", this->def().id, moveOf(*this, &def),
                std::max(int(def.spheres.size()), def.listedSpheres), Blow::kMaxSources);
    }
    const int n = std::min(int(def.spheres.size()), Blow::kMaxSources);
    // Set before the early return, so a definition without spheres also makes blowOnProps do
    // nothing afterwards.
    b.count = n;
    if (n == 0) {
        return {};
    }
    bool oneReach = true;
    for (int s = 0; s < n; ++s) {
        b.sources[s] = blowSourcePoint(def.spheres[size_t(s)]);
        oneReach = oneReach && def.spheres[size_t(s)].tolSq == def.spheres[0].tolSq;
    }
    b.radius = def.spheres[0].tolSq;
    if (oneReach) {
        return offerBlow(b, aimed);
    }
    // One offer per reach, in the order of each reach's first sphere, all with the blow's id.
    BlowResult result;
    // Reaches of 0.04, 0.09 and 0.04 make two offers: spheres 0 and 2 together, then sphere 1.
    for (int s = 0; s < n; ++s) {
        const float reach = def.spheres[size_t(s)].tolSq;
        bool seen = false;
        for (int e = 0; e < s && !seen; ++e) {
            seen = def.spheres[size_t(e)].tolSq == reach;
        }
        if (seen) {
            continue;
        }
        // The group is a copy because the caller still needs all the sources in b, for the flash
        // at the first one and for the props.
        Blow group = b;
        group.count = 0;
        group.radius = reach;
        for (int e = s; e < n; ++e) {
            if (def.spheres[size_t(e)].tolSq == reach) {
                group.sources[group.count++] = b.sources[e];
            }
        }
        const BlowResult r = offerBlow(group, aimed);
        result.hit = result.hit || r.hit;
        if (result.answer == 0) {
            result.answer = r.answer;
        }
    }
    return result;
}

void Hero::extraHits(const std::string& move, float t, int base, bool aimed, bool marksLanded) {
    // The class name is needed because this method hides the inherited map of the same name.
    const auto found = Character::extraHits.find(move);
    if (found == Character::extraHits.end()) {
        return;
    }
    const std::vector<HitDef>& list = found->second;
    for (size_t i = 0; i < list.size(); ++i) {
        const HitDef& h = list[i];
        if (h.off || !(t > h.from) || !(t < h.to)) {
            continue;
        }
        Blow extra;
        extra.facing = facing;
        extra.power = h.power;
        // Base 4 gives ids from 1064 on and base 5 from 1080, so up to sixteen entries fit before
        // the next base. The 1000 lifts them above the fixed ids 5 to 8 of the single moves.
        extra.blowId = base * 16 + int(i) + 1000;
        extra.blood = false;
        const BlowResult r = offerHitDef(extra, h, aimed);
        if (r.hit) {
            logDebug("hero {}: {} extra hit {} lands, power {}", def().id, move, i + 1, h.power);
            // Set for combo rows, where a landed extra hit counts like the main blow and lets the
            // row go on.
            if (marksLanded) {
                blowLanded = true;
                pushBack = def().speeds.backShift / 80.0f;
            }
            if (r.answer == 2) {
                startFlash(7, extra.sources[0], plainVariant(h.warp));
            } else {
                startFlash(0, extra.sources[0], h.warp < 0 ? 1 : h.warp);
            }
        }
        blowOnProps(extra, h.warp);
    }
}

void Hero::flashForHit(const BlowResult& r, const Blow& b, bool directional, int variant) {
    if (!r.hit) {
        return;
    }
    // A definition without a flash variant gets 2 for a directional flash and 1 for a plain one.
    if (variant < 0) {
        variant = directional ? 2 : 1;
    }
    if (r.answer == 2) {
        startFlash(7, b.sources[0], std::min(variant, 1));
        return;
    }
    int slot = 0;
    if (directional) {
        // Where the last blow's flash points on screen: the facing seen from the camera.
        const float a = facing - world->viewHeading;
        const float c = std::cos(a);
        const float s = std::sin(a);
        // Side slots cover 60 to 120 degrees off the view heading, so an angle of 0 gives slot 1,
        // a quarter turn 4, a half turn 3 and minus a quarter turn 2.
        slot = std::fabs(c) < 0.5f ? (s > 0.0f ? 4 : 2) : (c > 0.0f ? 1 : 3);
    }
    startFlash(slot, b.sources[0], variant);
}

// Each slot holds one flash, so starting another in the same slot moves it and restarts its time.
void Hero::startFlash(int slot, const Vec3& at, int variant) {
    flashPositions[slot] = at;
    flashTimes[slot] = 0.0f;
    flashKinds[slot] = variant;
    fx::SpriteSet::setActive(flashSets[slot].get(), true);
    fx::SpriteSet::setTime(flashSets[slot].get(), 0.0f, at);
}

void Hero::blowOnProps(const Blow& b, int variant) {
    if (!world->services || b.count == 0) {
        return;
    }
    const int answer = world->services->hitProps(b);
    // A negative answer means no prop was struck; 0 is a strike without points and still counts as
    // landed below.
    if (answer < 0) {
        return;
    }
    if (answer > 0) {
        addScore(answer);
    }
    // Striking a prop is enough for nextBlow to carry a combo row past its first blow.
    blowLanded = true;
    startFlash(0, b.sources[0], plainVariant(variant));
}

// The bone a description key names ("hero" first, then "features"), else the default.
int Hero::boneFromDescription(const char* key, const char* defaultName) const {
    // A value that is not a string is passed over, so the search goes on to "features" and then to
    // the default.
    for (const nlohmann::json* o : {&def().hero, &def().features}) {
        const auto found = o->find(key);
        if (found != o->end() && found->is_string()) {
            return boneIndex(found->get<std::string>());
        }
    }
    return boneIndex(defaultName);
}

}  // namespace vexa::gameplay
