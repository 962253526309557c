// The bot for one hero: it picks the nearest enemy (or, without one, the checkpoint's exit, a
// prop the exit waits for, the exit zone or the branch's way), measures its progress and, when
// it makes none, tries breaking a prop or climbing onto the goal's floor; then it reports, lets
// the diagnosis judge, and attacks, waits or walks.
#include "core/base/log.h"
#include "gameplay/autoplay/autoplay_moves.h"
#include "gameplay/autoplay/autoplay_switches.h"
#include "gameplay/stage/checkpoint_path.h"
#include "gameplay/stage/stage.h"
#include "gameplay/stage/stage_json.h"
#include "state/game_context.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

using nlohmann::json;

namespace {

const json* objectMember(const json& object, const char* key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(key);
    return it != object.end() && it->is_object() ? &*it : nullptr;
}

// The nearest enemy by x, z, leaving out the dying and those high above their floor.
const Enemy* nearestEnemy(const Stage& stage, const Vec3& me, float& distanceSq) {
    const Enemy* nearest = nullptr;
    for (const Enemy* e : stage.world.enemies) {
        const Vec3& p = e->pelvisPosition;
        if (e->status == Dying || p.y - floorTopUnder(stage, p) > 2.5f) {
            continue;
        }
        const float d2 = xzDistanceSq(me, p);
        if (!nearest || d2 < distanceSq) {
            nearest = e;
            distanceSq = d2;
        }
    }
    return nearest;
}

// While holding: jump on (or, with throws, turn away and punch on) every other eighth of a
// second. True when the step ends here.
bool holdStep(const Stage& stage, const Hero& hero, PlayerInput& in, AutoState& state) {
    if (hero.status != HeroHolding) {
        if (autoplayThrows() && state.holdPressed) {
            ++state.holdCount;
            state.holdPressed = false;
        }
        return false;
    }
    const bool beat = int(stage.autoplayClock * 8.0f) % 2 == 0;
    if (!autoplayThrows()) {
        in.jump = beat;
        return true;
    }
    if (beat) {
        stage.steerInput(in, hero.wantedFacing + (state.holdCount % 2 == 1 ? 0.0f : 3.1416f), nullptr);
        in.punch = true;
    }
    state.holdPressed = beat;
    return true;
}

// The goal at an enemy: a plan onto its floor when the floors' tops differ, and no attack across
// such a difference unless the enemy stands just within a jump kick.
void enemyGoal(const Stage& stage, const Vec3& me, BotGoal& goal, bool& close) {
    const Vec3& at = goal.enemy->pelvisPosition;
    const int heroFloor = stage.floorIndexAt(me);
    const int enemyFloor = stage.floorIndexAt(at);
    const float tops = std::fabs(floorTopUnder(stage, me) - floorTopUnder(stage, at));
    goal.targetFloor = tops < 0.5f ? -2 : enemyFloor;
    if (heroFloor != enemyFloor && tops > 0.5f && !(close && goal.dy > 0.4f && goal.dy < 1.5f)) {
        close = false;
    }
    goal.position = at;
}

// The hero stood outside the view's cone at the camera's last step.
bool holdsCamera(const Stage& stage, const Hero& hero) {
    const auto& heroes = stage.world.heroes;
    for (size_t i = 0; i < heroes.size() && i < StageCamera::kMaxHeroes; ++i) {
        if (heroes[i] == &hero) {
            return stage.camera.heroHolds[i];
        }
    }
    return false;
}

// The goal without an enemy: the checkpoint's end, a prop the exit waits for, past the end once
// it is passed or at a branch, and the exit's zone (planned to here) when the way is open.
void exitGoal(Stage& stage, const Hero& hero, AutoState& state, BotGoal& goal, bool& close, bool& atExit) {
    const Vec3 me = hero.pelvisPosition;
    const CheckpointDef& ck = stage.currentCheckpoint();
    static const json none = json::object();
    const json& exit = ck.exit.is_object() ? ck.exit : none;
    goal.position = ck.end;
    const auto props = exit.find("requirePropsDestroyed");
    if (props != exit.end() && props->is_array()) {
        for (const json& entry : *props) {
            const int id = entry.is_number() ? jsonInt(entry) : -1;
            if (id < 0 || size_t(id) >= stage.props.size()) {
                continue;
            }
            const Prop& prop = stage.props[size_t(id)];
            if (prop.life > 0 && prop.def) {
                goal.position = prop.def->pos;
                close = close || xzDistanceSq(me, prop.def->pos) < 6.0f;
            }
        }
    }
    const json* branch = objectMember(exit, "branch");
    const float dx = ck.end.x - ck.start.x;
    const float dz = ck.end.z - ck.start.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if ((stage.cameraAtEnd || branch) && length > 0.01f) {
        goal.position = {ck.end.x + 2.0f * dx / length, ck.end.y, ck.end.z + 2.0f * dz / length};
    }
    // A hero pressed against the side of the view holds the camera's scroll, and walking on to
    // the exit would keep it there for good (the camera walls stop the hero at the edge): while
    // it holds the camera short of the end, it walks back to the camera's target.
    if (holdsCamera(stage, hero) && !stage.cameraAtEnd) {
        goal.position = {stage.camera.target.x, me.y, stage.camera.target.z};
        return;
    }
    const json* zone = objectMember(exit, "allPlayers");
    bool open = stage.cameraAtEnd || !boolOr(exit, "requireEndPassed", true);
    if (branch) {
        const bool otherWay = autoplayOtherWay();
        const json* sub = objectMember(*branch, otherWay ? "otherwise" : "whenEndPassed");
        open = cameraRuleHolds(sub ? *sub : none, !otherWay, stage.cameraAtEnd);
        zone = open && sub ? objectMember(*sub, "allPlayers") : nullptr;
        if (otherWay && open) {
            goal.position = me;
        }
    }
    if (!zone || !open) {
        return;
    }
    if (positionConditionHolds(*zone, me, 0.3f)) {
        atExit = true;
        return;
    }
    stage.autoNavUpdate();
    bool found = false;
    const auto inZone = [zone](const Vec3& p) { return positionConditionHolds(*zone, p, 0.6f); };
    if (stage.autoNav.planWhere(me, stage.floorIndexAt(me), inZone, state.route, found) && found &&
        !state.route.empty()) {
        const AutoNav::Step& last = state.route.back();
        goal.position = {last.x, last.y, last.z};
        state.plannedGoal = goal.position;
        state.plannedFloor = goal.targetFloor = last.floor;
        state.routeReaches = true;
        state.replanTimer = 0.75f;
    }
}

// How near the hero walks to its goal. The checkpoint's end is walked to within 0.2 m until the
// camera is at its end: on a short checkpoint the camera needs the heroes nearer than half a metre.
float arrivalSq(const Stage& stage, const BotGoal& goal) {
    return !goal.enemy && !stage.cameraAtEnd ? 0.04f : 0.3f;
}

// Resets the measure when the goal moved 2 m or the checkpoint changed (at a new checkpoint the
// stuck check's shortest route too); after 6 s without getting 0.5 m closer (while not fighting)
// the next level of trying.
void measureProgress(Stage& stage, const Hero& hero, AutoState& state, const Vec3& goal, float dist, bool close) {
    if (xzDistance(goal, state.progressGoal) > 2.0f || stage.checkpoint != state.progressCheckpoint) {
        // A new checkpoint's enemies are measured from their own distance, not from how near the
        // hero stood to the last checkpoint's exit.
        if (stage.checkpoint != state.progressCheckpoint) {
            state.bestRouteLength = 1e9f;
        }
        state.progressGoal = goal;
        state.progressCheckpoint = stage.checkpoint;
        state.bestDistance = dist;
        state.noProgressTimer = 0.0f;
        state.noProgressLevel = 0;
    }
    if (dist < state.bestDistance - 0.5f) {
        state.bestDistance = dist;
        state.noProgressTimer = 0.0f;
    } else if (!close) {
        state.noProgressTimer += stage.world.worldDt;
        if (state.noProgressTimer > 6.0f) {
            state.noProgressTimer = 0.0f;
            state.bestDistance = dist;
            state.noProgressLevel = (state.noProgressLevel + 1) % 3;
            state.replanTimer = 0.0f;
            logDebug("autoplay P{}: no progress, level {}", hero.player + 1, state.noProgressLevel);
        }
    }
}

// Level 2: the highest floor over the goal between 0.15 and 8 m above the hero's feet.
void climbGoal(const Stage& stage, const Hero& hero, BotGoal& goal) {
    const StageGeometry& g = stage.world.geometry;
    const float feet = hero.position.y;
    int best = -1;
    for (int i = 0; i < g.floorCount; ++i) {
        const FloorRect& f = g.floors[i];
        if (f.contains(goal.position.x, goal.position.z) && f.y > feet + 0.15f && f.y < feet + 8.0f &&
            (best < 0 || f.y > g.floors[best].y)) {
            best = i;
        }
    }
    if (best >= 0) {
        goal.targetFloor = best;
    }
}

// Level 1: the nearest live breakable prop within 2.5 m of its box.
void breakableGoal(const Stage& stage, const Vec3& me, BotGoal& goal, bool& close) {
    const StageGeometry& g = stage.world.geometry;
    float best = 6.25f;
    for (int i = 0; i < g.boxCount; ++i) {
        const CollisionBox& box = g.boxes[i];
        if (box.id < 0 || size_t(box.id) >= stage.props.size()) {
            continue;
        }
        const Prop& prop = stage.props[size_t(box.id)];
        if (!prop.def || !prop.def->breakable || prop.life <= 0 || prop.broken || prop.gone) {
            continue;
        }
        const float ox = std::max(std::fabs(box.cx - me.x) - box.halfX, 0.0f);
        const float oz = std::max(std::fabs(box.cz - me.z) - box.halfZ, 0.0f);
        const float d2 = ox * ox + oz * oz;
        if (d2 < best) {
            best = d2;
            goal.position = {box.cx, me.y, box.cz};
            close = d2 < 0.64f;
            goal.prop = true;
        }
    }
}

void statusLine(const Stage& stage, const Hero& hero, AutoState& state, const BotGoal& goal, const char* kind) {
    state.logTimer += stage.world.worldDt;
    if (state.logTimer < 10.0f) {
        return;
    }
    state.logTimer = 0.0f;
    const Vec3& me = hero.pelvisPosition;
    const Vec3& g = goal.position;
    const std::string route =
        state.route.empty() ? "" : fmt::format(" route {}{}", state.route.size(), state.routeReaches ? "" : " (partial)");
    logDebug("autoplay P{} {} pos ({:.1f},{:.1f},{:.1f}) goal ({:.1f},{:.1f},{:.1f}) {} ck {} pos {:.2f}{}{}",
             hero.player + 1, heroStatusName(hero.status), me.x, hero.position.y, me.z, g.x, g.y, g.z, kind,
             stage.checkpoint, stage.cameraProgress, stage.cameraAtEnd ? " endPassed" : "", route);
}

// Along the full route when there is one, else straight to the goal.
float routeLength(const AutoState& state, const Vec3& me, float dist) {
    if (!state.routeReaches || state.route.empty()) {
        return dist;
    }
    const std::vector<AutoNav::Step>& r = state.route;
    float length = xzDistance(me, {r[0].x, r[0].y, r[0].z});
    for (size_t i = 1; i < r.size(); ++i) {
        const float dx = r[i].x - r[i - 1].x;
        const float dy = r[i].y - r[i - 1].y;
        const float dz = r[i].z - r[i - 1].z;
        length += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    return length;
}

std::string goalText(const BotGoal& goal) {
    if (!goal.enemy) {
        return "the checkpoint exit";
    }
    const Enemy& e = *goal.enemy;
    const Vec3& p = e.pelvisPosition;
    return fmt::format("enemy {} {} at ({:.2f},{:.2f},{:.2f})", e.assets ? e.def().id : "", enemyStatusName(e.status),
                       p.x, p.y, p.z);
}

}  // namespace

void Stage::autoplayHero(Hero* hero, PlayerInput& in, AutoState& state) {
    if (autoplayGod()) {
        hero->life = std::max(hero->life, 60);
    }
    const Vec3 me = hero->pelvisPosition;
    BotGoal goal;
    float enemyDistanceSq = 0.0f;
    goal.enemy = nearestEnemy(*this, me, enemyDistanceSq);
    bool close = false;
    if (goal.enemy) {
        goal.dy = goal.enemy->pelvisPosition.y - me.y;
        close = enemyDistanceSq < 1.6f && std::fabs(goal.dy) < 1.5f;
    }
    if (autoplayHolds()) {
        if (holdStep(*this, *hero, in, state)) {
            return;
        }
        // Fight only in every other 2 s window; in between the hero walks into the enemy, where
        // its own rules let it take hold.
        close = close && int(autoplayClock * 0.5f) % 2 == 1;
    }
    bool atExit = false;
    const char* kind = goal.enemy ? "enemy" : "exit";
    if (goal.enemy) {
        enemyGoal(*this, me, goal, close);
    } else {
        exitGoal(*this, *hero, state, goal, close, atExit);
    }
    const float dist = xzDistance(me, goal.position);
    measureProgress(*this, *hero, state, goal.position, dist, close);
    if (!goal.enemy && state.noProgressLevel == 2) {
        climbGoal(*this, *hero, goal);
    }
    if (!goal.enemy && !close && state.noProgressLevel == 1) {
        breakableGoal(*this, me, goal, close);
        kind = goal.prop ? "prop" : kind;
    }
    statusLine(*this, *hero, state, goal, kind);
    const float length = routeLength(state, me, dist);
    state.goal = goal.position;
    state.goalText = goalText(goal);
    autoplayCheck(hero, state, length, close || atExit || (!goal.enemy && dist < 0.8f));
    if (context->quit) {
        return;
    }
    if (close) {
        botAttack(*this, *hero, in, goal);
    } else if (atExit) {
        // the hero waits in the exit's zone
    } else if (xzDistanceSq(me, goal.position) > arrivalSq(*this, goal) || (autoplayHolds() && goal.enemy)) {
        botNavigate(*this, *hero, in, state, goal);
    }
}

}  // namespace vexa::gameplay
