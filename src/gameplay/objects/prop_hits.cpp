// Blows against the props of the current checkpoint: the first prop whose box holds the blow's
// first source point takes its power; a broken prop lays its drop, a car explodes into its wreck.
// And the clean-up of a destroyed prop from the collision geometry and the checkpoints.
#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "core/settings/settings.h"
#include "gameplay/stage/stage.h"
#include "gameplay/stage/stage_json.h"
#include "state/game_context.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vexa::gameplay {

namespace {

using nlohmann::json;

// Where the last call's look stopped; kept for the whole run, it chooses the shared margin.
int lastPropHitIndex = 0;

// Turns on the prophit log lines of hitProps. The static switch is constructed once, on the first
// call.
bool traceHits() {
    static EnvSwitch onSwitch("VEXA_TRACE_PROPHIT");
    const bool on = onSwitch.set();
    return on;
}

// Entries that are not numbers are passed over, and an empty list holds nothing.
bool inList(const json& list, int value) {
    for (const json& v : list) {
        if (v.is_number() && jsonInt(v) == value) {
            return true;
        }
    }
    return false;
}

// The source's horizontal distance out of the prop's box.
float outOfBox(const PropDef& def, const Vec3& s) {
    return std::max({0.0f, std::abs(s.z - def.pos.z) - def.half[1], std::abs(s.x - def.pos.x) - def.half[0]});
}

// Removes each matching entry by moving the last one into its place. The index stays put after a
// removal so that the moved entry is tested too. Order is lost: taking 2 out of 1, 2, 3, 4 leaves
// 1, 4, 3.
template <typename T, typename Keep>
void removeSwapping(std::vector<T>& list, Keep owned) {
    for (size_t i = 0; i < list.size();) {
        if (owned(list[i])) {
            list[i] = list.back();
            list.pop_back();
        } else {
            ++i;
        }
    }
}

}  // namespace

void resetPropHitIndex() { lastPropHitIndex = 0; }

// Returns -1 for a miss, -2 for a prop that cannot break, 0 for a blow that only shakes the prop,
// 500 for a broken prop, and the description's points for a car. The first match in the
// checkpoint's order wins, even if a later prop is nearer. The list is held by reference and
// explodeCar changes it, so it must not be read after that call.
int Stage::hitProps(const Blow& blow) {
    const std::vector<int32_t>& list = currentCheckpoint().props;
    const int n = int(list.size());
    const GameplayChanges& changes = context->gameplayChanges;
    // Clamped to this checkpoint's list, because the index may come from a longer one. With an
    // empty list it is -1 and the margin has no tolerance in it.
    const int shared = std::min(n - 1, lastPropHitIndex);
    const float sharedMargin = 3.0f * blow.radius + (shared >= 0 ? props[size_t(list[size_t(shared)])].def->tol : 0.0f);
    const float topAllowance = changes.propHitHigher ? 0.8f : 0.5f;
    const Vec3& s = blow.sources[0];
    int struck = -1;
    float margin = 0.0f;
    int nearest = -1;
    float nearestOut = 0.0f, nearestMargin = 0.0f;
    for (int j = 0; j < n; ++j) {
        lastPropHitIndex = j;
        const int k = list[size_t(j)];
        const Prop& p = props[size_t(k)];
        // A prop already playing its hit or break range takes no further blow until updateProps
        // has ended that range.
        if (p.gone || p.anim == PropHitRange || p.anim == PropBreakRange) {
            continue;
        }
        const PropDef& def = *p.def;
        const float m = changes.propHitOwnMargin ? 3.0f * blow.radius + def.tol : sharedMargin;
        // The margin widens the box only in x and z. In height the source must lie between 0.5
        // below the base and topAllowance above the top.
        if (def.pos.x - def.half[0] - m < s.x && s.x < def.pos.x + def.half[0] + m && def.pos.z - def.half[1] - m < s.z &&
            s.z < def.pos.z + def.half[1] + m && def.pos.y - 0.5f < s.y && s.y < def.pos.y + def.height + topAllowance) {
            struck = k;
            margin = m;
            break;
        }
        const float out = outOfBox(def, s);
        // The nearest prop is kept only for the miss line of the trace; it has no effect on the
        // result.
        if (nearest < 0 || out < nearestOut) {
            nearest = k, nearestOut = out, nearestMargin = m;
        }
    }
    if (struck < 0) {
        if (traceHits() && nearest >= 0) {
            const PropDef& def = *props[size_t(nearest)].def;
            logInfo("prophit: miss, nearest prop {} {:.2f} m out of its box (margin {:.2f}), source height {:.2f} (top {:.2f} + {:.1f})",
                    nearest, nearestOut, nearestMargin, s.y, def.pos.y + def.height, topAllowance);
        }
        return -1;
    }
    if (traceHits()) {
        logInfo("prophit: prop {} hit, source {:.2f} {:.2f} {:.2f}, margin {:.2f}", struck, s.x, s.y, s.z, margin);
    }
    // One past the end, so the next call's clamp picks the last entry of a list of the same
    // length.
    lastPropHitIndex = n;
    Prop& prop = props[size_t(struck)];
    if (!prop.def->breakable) {
        return -2;
    }
    // Read in place: a copy of the description's entry would cost an allocation a blow.
    static const json noCars = json::object();
    const json* found = memberOf(description->description, "carExplosions");
    const json& cars = found ? *found : noCars;
    const int old = prop.life;
    prop.life = old - blow.power;
    int answer = 0;
    int animated = struck;  // the prop whose clip and sound follow
    // Only the blow that takes life from above 0 to 0 or below destroys the prop: life 10 and
    // power 10 break it, life 10 and power 4 leave 6 and play the hit range. A prop whose life was
    // already 0 or less just plays the hit range.
    if (prop.life > 0 || old <= 0) {
        prop.anim = PropHitRange;
    } else if (!inList(listOr(cars, "props"), struck)) {
        prop.broken = true;
        prop.anim = PropBreakRange;
        // Codes 1 to 10 become power-up types 0 to 9, and 11 upwards weapon types from 0. Code 0
        // lays nothing.
        if (prop.result > 10) {
            weapons.add(prop.result - 11, struck, prop.def->pos);
        } else if (prop.result >= 1) {
            powerUps.spawn(prop.result - 1, struck, prop.def->pos);
        }
        logInfo("prop {} ({}) broken", struck, prop.def->mesh);
        answer = 500;
    } else {
        const int wreck = struck + intOr(cars, "wreckOffset", 25);
        explodeCar(struck, cars);
        // With no wreck at that index the car itself stays chosen. explodeCar has set it to
        // PropStill, so no frame is set and no sound plays below.
        if (wreck >= 0 && size_t(wreck) < props.size()) {
            animated = wreck;
        }
        answer = intOr(cars, "points", 2000);
    }
    Prop& shown = props[size_t(animated)];
    const int a = shown.anim;
    // Rewinds to the first frame of the chosen range; a prop without that range keeps its frame.
    if (a >= 0 && size_t(a) < shown.def->anims.size()) {
        shown.frame = shown.def->anims[size_t(a)].first;
    }
    if (shown.def->soundType == 0 && (a == 0 || a == 1)) {
        world.playSound(a == 0 ? SoundPropHit1 : SoundPropHit2);
    }
    return answer;
}

// Plays the explosion, hurts the enemies near the car, then swaps the car for its wreck. The wreck
// is the prop wreckOffset places further on, so with the default 25 car 3 becomes prop 28.
// updateProps carries on from here with the wreck's fall.
void Stage::explodeCar(int car, const json& cars) {
    const PropDef& def = *props[size_t(car)].def;
    if (car == 25 && world.enemies.empty()) {
        hints.clearSigns();
        hints.addArrow(0, {-8.5f, 0.02f, 22.5f}, -1.5708f, description->number("timing.arrows", 10.0f), 0.0f, 0.0f);
        hints.addSign(0, {-6.5f, 2.5f, 22.5f}, description->number("timing.go", 5.0f));
    }
    Vec3 q{def.pos.x, def.pos.y + 1.5f, def.pos.z};
    flashAt(q);
    q.y -= 0.5f;
    addExplosionShape(q, true);
    sparkBurst(q, {0.0f, 6.0f, 0.0f}, 80);
    Blow blast;
    blast.power = intOr(cars, "power", 10);
    blast.blowId = intOr(cars, "blow", 100);
    blast.count = 1;
    const float radiusSq = floatOr(cars, "radiusSq", 10.0f);
    // A copy, so the loop does not depend on world.enemies staying unchanged while hit runs.
    const std::vector<Enemy*> enemies = world.enemies;
    for (Enemy* enemy : enemies) {
        const Vec3 d = enemy->pelvisPosition - def.pos;
        // Squared distances are compared, so the default 10 reaches about 3.16 from the car's base
        // position, not from the raised point of the flash.
        if (d.lengthSquared() < radiusSq) {
            blast.sources[0] = enemy->pelvisPosition;
            // Half a turn is added so that the angle points from the enemy back to the car: an
            // enemy on the +x side gets 1.5708 + 3.1416 = 4.7124, which is towards -x.
            blast.facing = std::atan2(d.x, d.z) + 3.1416f;
            enemy->hit(blast);
        }
    }
    Prop& prop = props[size_t(car)];
    prop.gone = true;
    prop.anim = PropStill;
    const int w = car + intOr(cars, "wreckOffset", 25);
    if (w >= 0 && size_t(w) < props.size()) {
        Prop& wreck = props[size_t(w)];
        wreck.detailTexture = context->settings && context->settings->textureDetail > 0;
        wreck.gone = wreck.hidden = false;
        // Must come before the car is removed: the wreck joins the checkpoints that list the car,
        // and after the removal none would. Kind 0 adds no floor or box; updateProps adds those
        // when the fall ends.
        addPropCollision(w, car, 0);
        removePropFromWorld(car);
        wreck.anim = PropBreakRange;
    } else {
        removePropFromWorld(car);
    }
    // Called last, so the script finds the car already out of the geometry and the checkpoint
    // lists.
    if (script) {
        script->onPropDestroyed(*this, car);
    }
    logInfo("car {} explodes", car);
}

// Takes a prop out of the collision geometry and out of every checkpoint, not just the current
// one. The Prop record stays in place, since props are addressed by index.
void Stage::removePropFromWorld(int prop) {
    stopAmbientSoundsOf(prop);
    StageGeometry& g = world.geometry;
    for (int b = 0; b < g.boxCount; ++b) {
        if (g.boxes[b].id == prop) {
            // The last box fills the gap and the search stops, so one call removes at most one
            // box.
            g.boxes[b] = g.boxes[--g.boxCount];
            break;
        }
    }
    int32_t* floors = g.floorLists[SectionCheckpoint];
    int32_t& count = g.floorListCount[SectionCheckpoint];
    for (int i = 0; i < count;) {
        // The list holds indices into g.floors. Only the index is dropped; the floor record stays,
        // so the indices in other entries remain valid.
        if (g.floors[floors[i]].id == prop) {
            floors[i] = floors[--count];
        } else {
            ++i;
        }
    }
    for (CheckpointDef& ck : checkpoints) {
        removeSwapping(ck.props, [prop](int32_t index) { return index == prop; });
        // Walls tied to the prop go with it, so they no longer belong to a checkpoint.
        removeSwapping(ck.vplanes, [prop](const WallDef& wall) { return wall.prop == prop; });
    }
}

}  // namespace vexa::gameplay
