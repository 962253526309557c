// The bot's attack and walk. The attack cycles through six phases a second; the walk plans a
// route on the grid every 0.75 s (or when the goal moves), breaks through a prop when only that
// opens the way, aims at the farthest step it can walk to straight, jumps onto steps that need
// it and turns aside for a second when the hero has not moved for 1.5 s.
#include "gameplay/autoplay/autoplay_moves.h"

#include "core/base/log.h"
#include "gameplay/autoplay/autoplay_switches.h"
#include "gameplay/stage/stage.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

int attackPhase(const Stage& stage, const Hero& hero) {
    return int(stage.autoplayClock * 6.0f + float(hero.player)) % 6;
}

Vec3 stepPoint(const AutoNav::Step& s) { return {s.x, s.y, s.z}; }

// Plans to the goal; when only a breakable prop closes the way, the route stops before it and
// the prop becomes the one to break.
void plan(Stage& stage, const Hero& hero, AutoState& state, const BotGoal& goal, int heroFloor) {
    state.replanTimer = 0.75f;
    state.plannedGoal = goal.position;
    state.plannedFloor = goal.targetFloor;
    state.propInWay = -1;
    const Vec3 me = hero.pelvisPosition;
    AutoNav& nav = stage.autoNav;
    nav.plan(me, heroFloor, goal.position, goal.targetFloor, state.route, state.routeReaches);
    if (state.routeReaches) {
        return;
    }
    std::vector<AutoNav::Step> through;
    bool reached = false;
    nav.ignoreBreakables = true;
    nav.plan(me, heroFloor, goal.position, goal.targetFloor, through, reached);
    nav.ignoreBreakables = false;
    if (!reached) {
        return;
    }
    for (size_t i = 0; i < through.size(); ++i) {
        const int id = nav.breakablePropAt(stepPoint(through[i]));
        if (id >= 0) {
            state.propInWay = id;
            state.route.assign(through.begin(), through.begin() + std::ptrdiff_t(i));
            state.routeReaches = true;
            logDebug("autoplay P{}: prop {} in the way", hero.player + 1, id);
            return;
        }
    }
}

// True while the hero breaks the prop in its way (and nothing else is done this step).
bool breakPropInWay(const Stage& stage, const Hero& hero, PlayerInput& in, AutoState& state) {
    if (state.propInWay < 0) {
        return false;
    }
    const size_t id = size_t(state.propInWay);
    const Prop* prop = id < stage.props.size() ? &stage.props[id] : nullptr;
    if (!prop || !prop->def || prop->broken || prop->gone || prop->life < 1) {
        state.propInWay = -1;
        state.replanTimer = 0.0f;
        return false;
    }
    const Vec3& at = prop->def->pos;
    const Vec3 me = hero.pelvisPosition;
    const float ox = std::max(std::fabs(me.x - at.x) - prop->def->half[0], 0.0f);
    const float oz = std::max(std::fabs(me.z - at.z) - prop->def->half[1], 0.0f);
    if (ox * ox + oz * oz >= 0.64f) {
        return false;
    }
    botAttackProp(stage, hero, in, at);
    state.stuckTimer = 0.0f;
    return true;
}

// The farthest of steps 1 to 11 reached one after another by walking straight on the hero's
// floor: each a walking step, within 2 m, within 0.5 m of the floor's height, no wall between.
size_t farthestWalkable(const Stage& stage, const Vec3& me, const std::vector<AutoNav::Step>& route) {
    const float top = floorTopUnder(stage, me);
    size_t aim = 0;
    for (size_t i = 1; i < route.size() && i <= 11; ++i) {
        const AutoNav::Step& s = route[i];
        if (s.jump || xzDistance(me, stepPoint(s)) > 2.0f || std::fabs(s.y - top) > 0.5f ||
            stage.autoNav.wallBetween(me, s, std::max(s.y, top) + 0.9f)) {
            break;
        }
        aim = i;
    }
    return aim;
}

}  // namespace

float xzDistanceSq(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

float xzDistance(const Vec3& a, const Vec3& b) { return std::sqrt(xzDistanceSq(a, b)); }

float floorTopUnder(const Stage& stage, const Vec3& p) {
    const int floor = stage.floorIndexAt(p);
    return floor < 0 ? 0.0f : stage.world.geometry.floors[floor].y;
}

void botAttackProp(const Stage& stage, const Hero& hero, PlayerInput& in, const Vec3& at) {
    const int m = attackPhase(stage, hero);
    if (m == 0) {
        const Vec3 me = hero.pelvisPosition;
        stage.steerInput(in, headingOf(at.x - me.x, at.z - me.z), nullptr);
    }
    in.punch = m % 2 == 1;
}

// Another hero nearer than the enemy and roughly in its direction: he would take the blows
// (a hero's blow reaches the other heroes too).
bool fellowInTheWay(const Stage& stage, const Hero& hero, const Vec3& enemy) {
    const Vec3 me = hero.pelvisPosition;
    const float ex = enemy.x - me.x;
    const float ez = enemy.z - me.z;
    const float enemySq = ex * ex + ez * ez;
    for (const Hero* other : stage.world.heroes) {
        const float ox = other->pelvisPosition.x - me.x;
        const float oz = other->pelvisPosition.z - me.z;
        const float otherSq = ox * ox + oz * oz;
        if (other == &hero || otherSq >= enemySq || otherSq > 2.25f) {
            continue;
        }
        const float along = ox * ex + oz * ez;
        if (along > 0.0f && along * along > 0.5f * otherSq * enemySq) {
            return true;
        }
    }
    return false;
}

void botAttack(const Stage& stage, const Hero& hero, PlayerInput& in, const BotGoal& goal) {
    if (goal.prop) {
        botAttackProp(stage, hero, in, goal.position);
        return;
    }
    // Holding the blows, the hero steps round the other one.
    if (goal.enemy && fellowInTheWay(stage, hero, goal.enemy->pelvisPosition)) {
        const Vec3 me = hero.pelvisPosition;
        const Vec3& at = goal.enemy->pelvisPosition;
        stage.steerInput(in, headingOf(at.x - me.x, at.z - me.z) + (hero.player % 2 == 0 ? 1.2f : -1.2f), nullptr);
        return;
    }
    const int m = attackPhase(stage, hero);
    const bool jumpKick = goal.enemy && int(float(hero.player) + stage.autoplayClock) % 4 == 3;
    if (goal.dy > 0.4f || jumpKick) {
        in.jump = m == 0 || m == 1;
        in.kick = m == 3;
    } else {
        in.kick = m == 0 || m == 1;
        in.punch = m == 3 || m == 4;
    }
    // Between the blows the hero closes in on an enemy beyond the reach of its shorter blows, so
    // that one stepping back is followed and not struck at from afar for good.
    if (goal.enemy && (m == 2 || m == 5)) {
        const Vec3 me = hero.pelvisPosition;
        const Vec3& at = goal.enemy->pelvisPosition;
        if (xzDistanceSq(me, at) > 0.8f) {
            stage.steerInput(in, headingOf(at.x - me.x, at.z - me.z), nullptr);
        }
    }
}

void botNavigate(Stage& stage, const Hero& hero, PlayerInput& in, AutoState& state, const BotGoal& goal) {
    const float dt = stage.world.worldDt;
    const Vec3 me = hero.pelvisPosition;
    stage.autoNavUpdate();
    const int heroFloor = stage.floorIndexAt(me);
    state.replanTimer -= dt;
    if (state.replanTimer <= 0.0f || goal.targetFloor != state.plannedFloor ||
        xzDistance(goal.position, state.plannedGoal) > 1.0f) {
        plan(stage, hero, state, goal, heroFloor);
    }
    if (breakPropInWay(stage, hero, in, state)) {
        return;
    }
    std::vector<AutoNav::Step>& route = state.route;
    size_t passed = 0;
    while (passed < route.size() && xzDistance(me, stepPoint(route[passed])) <= 0.45f) {
        ++passed;
    }
    route.erase(route.begin(), route.begin() + std::ptrdiff_t(passed));

    float heading = 0.0f;
    bool jumpNow = false;
    if (route.empty()) {
        int mode = 0;
        heading = stage.world.geometry.steerAround(me, goal.position, mode);
    } else {
        size_t aim = 0;
        if (route[0].jump) {
            const float d = xzDistance(me, stepPoint(route[0]));
            if (d < 0.5f) {
                state.backOffTimer = 0.35f;
            }
            jumpNow = d >= 0.5f && d < 1.1f && state.backOffTimer <= 0.0f;
        } else {
            aim = farthestWalkable(stage, me, route);
        }
        heading = headingOf(route[aim].x - me.x, route[aim].z - me.z);
    }
    if (state.backOffTimer > 0.0f) {
        state.backOffTimer -= dt;
        heading += 3.1416f;
    }
    if (jumpNow) {
        in.jump = int(stage.autoplayClock * 8.0f) % 2 == 0;
    }

    if (state.unstickTimer > 0.0f) {
        state.unstickTimer -= dt;
        heading += state.unstickTurn;
        if (!goal.enemy) {
            in.jump = int(state.unstickTimer * 4.0f) % 2 == 0;
        }
    } else {
        state.sampleTimer += dt;
        if (state.sampleTimer > 1.5f) {
            if (xzDistance(me, state.samplePosition) < 0.5f) {
                state.unstickTimer = 1.0f;
                state.unstickTurn = -state.unstickTurn;
                state.replanTimer = 0.0f;
            }
            state.sampleTimer = 0.0f;
            state.samplePosition = me;
        }
    }
    stage.steerInput(in, heading, &state.lastDirection);
    // An enemy more than 2 m off is run after, one stepping back at a walk is never caught; not
    // the boss, whom a hero running in meets with his blows.
    if (goal.enemy && goal.enemy != stage.boss && xzDistanceSq(me, goal.enemy->pelvisPosition) > 4.0f && !jumpNow) {
        in.run = true;
    }
}

}  // namespace vexa::gameplay
