// The bot's failure diagnosis: a hero out of the camera's view for 3 s, under an upper floor,
// cut off from the checkpoint and its partners for four checks a second apart, or 25 s without
// getting closer along its route ends the run with a report of where it stood, what it headed
// for and the route it had. The run closes through the normal shutdown, so a recording is kept.
#include "core/base/log.h"
#include "core/math/mat4.h"
#include "gameplay/stage/stage.h"
#include "state/game_context.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vexa::gameplay {

namespace {

constexpr float kStuckSeconds = 25.0f;  // a hero's, or the whole run's, time without progress

bool steadyStatus(int status) {
    return status == HeroWalking || status == HeroTurning || status == HeroWaiting || status == HeroRunning;
}

// The view's x and y of the hero's body, and the view x of the point 0.9 m above it.
void viewPoint(const Stage& stage, const Vec3& p, float& x, float& y, float& headX) {
    const StageDef& def = *stage.description;
    const Mat4 view = Mat4::perspective(def.number("render.fov", 0.785375f), 0.75f, def.number("render.near", 1.5f),
                                        def.number("render.far", 140.0f)) *
                      Mat4::lookAt(stage.camera.eye, stage.camera.target, {0.0f, 1.0f, 0.0f});
    const Vec3 a = view.transformPoint(p);
    x = a.x;
    y = a.y;
    headX = view.transformPoint({p.x, p.y + 0.9f, p.z}).x;
}

// The first wide floor above 1.5 m over the hero; -1 when none.
int upperFloorOver(const StageGeometry& g, const Vec3& p) {
    for (int i = 0; i < g.floorListCount[SectionCheckpoint]; ++i) {
        const FloorRect& f = g.floors[g.floorLists[SectionCheckpoint][i]];
        if (f.maxX - f.minX >= 0.5f && f.maxZ - f.minZ >= 0.5f && f.y > 1.5f && f.contains(p.x, p.z)) {
            return g.floorLists[SectionCheckpoint][i];
        }
    }
    return -1;
}

// Some full route leads to the checkpoint's start, its end or another hero, or the hero stands
// where the grid cannot say.
bool hasWayOut(Stage& stage, const Hero& hero) {
    const CheckpointDef& ck = stage.currentCheckpoint();
    std::vector<Vec3> points = {ck.start, ck.end};
    for (const Hero* other : stage.world.heroes) {
        if (other != &hero) {
            points.push_back(other->pelvisPosition);
        }
    }
    const Vec3 me = hero.pelvisPosition;
    const int floor = stage.floorIndexAt(me);
    std::vector<AutoNav::Step> route;
    for (const Vec3& point : points) {
        bool reached = false;
        if (!stage.autoNav.plan(me, floor, point, -2, route, reached) || reached) {
            return true;
        }
    }
    return false;
}

}  // namespace

void Stage::autoplayCheck(Hero* hero, AutoState& state, float routeLength, bool progressing) {
    if (phase != PhasePlay) {
        return;
    }
    const float dt = world.worldDt;
    const Vec3 me = hero->pelvisPosition;
    float x = 0.0f;
    float y = 0.0f;
    float headX = 0.0f;
    viewPoint(*this, me, x, y, headX);
    state.offScreenTimer = std::fabs(x) > 1.1f && std::fabs(headX) > 1.1f ? state.offScreenTimer + dt : 0.0f;
    if (state.offScreenTimer > 3.0f) {
        autoplayFailed(hero, fmt::format("off screen (view x {:.2f}, y {:.2f})", x, y));
        return;
    }
    if (steadyStatus(hero->status)) {
        const int upper = floorIndexAt(me) < 0 ? upperFloorOver(world.geometry, me) : -1;
        if (upper >= 0) {
            autoplayFailed(hero, fmt::format("under an upper floor (floor at y {:.2f} above)", world.geometry.floors[upper].y));
            return;
        }
        state.boundsCheckTimer -= dt;
        if (state.boundsCheckTimer <= 0.0f) {
            state.boundsCheckTimer = 1.0f;
            autoNavUpdate();
            if (hasWayOut(*this, *hero)) {
                state.boundsFailures = 0.0f;
            } else if (++state.boundsFailures >= 4.0f) {
                autoplayFailed(hero, "off bounds (no route to the checkpoint start, end or a partner)");
                return;
            }
        }
    }
    if (progressing || routeLength < state.bestRouteLength - 0.5f) {
        state.bestRouteLength = routeLength;
        state.stuckTimer = 0.0f;
        return;
    }
    state.stuckTimer += dt;
    if (state.stuckTimer > kStuckSeconds) {
        autoplayFailed(hero, fmt::format("stuck: no progress for {:.0f} s towards {}{}", kStuckSeconds, state.goalText,
                                         state.routeReaches ? "" : " (no route: out of reach)"));
    }
}

// The run moves on when the checkpoint changes, the camera gets further through it, or an enemy
// loses life (an enemy that is gone lost its life first).
void Stage::autoplayWatchRun() {
    RunWatch& w = runWatch;
    if (phase != PhasePlay || world.heroes.empty() || context->quit) {
        w.stillTimer = 0.0f;
        return;
    }
    bool movedOn = checkpoint != w.checkpoint || cameraProgress > w.bestProgress + 1e-4f;
    std::vector<const void*> enemies;
    std::vector<int32_t> lives;
    for (const Enemy* e : world.enemies) {
        enemies.push_back(e);
        lives.push_back(e->life);
        for (size_t i = 0; i < w.enemies.size() && !movedOn; ++i) {
            movedOn = w.enemies[i] == e && e->life < w.enemyLives[i];
        }
    }
    if (checkpoint != w.checkpoint) {
        w.bestProgress = -1.0f;
    }
    w.checkpoint = checkpoint;
    w.bestProgress = std::max(w.bestProgress, cameraProgress);
    w.enemies = std::move(enemies);
    w.enemyLives = std::move(lives);
    w.stillTimer = movedOn ? 0.0f : w.stillTimer + world.worldDt;
    if (w.stillTimer > kStuckSeconds) {
        autoplayFailed(world.heroes.front(),
                       fmt::format("stuck: the run makes no progress for {:.0f} s", kStuckSeconds));
    }
}

void Stage::autoplayFailed(Hero* hero, const std::string& reason) {
    if (context->quit) {
        return;
    }
    const AutoState& state = autoStates[hero->player & 3];
    const Vec3& p = hero->pelvisPosition;
    const float feet = hero->position.y;
    logError("autoplay FAILED: P{} {} at ({:.2f},{:.2f},{:.2f}) checkpoint {} t={:.1f}", hero->player + 1, reason, p.x,
             feet, p.z, checkpoint, world.stageClock);
    std::string route;
    for (size_t i = 0; i < state.route.size(); i += 2) {
        const AutoNav::Step& s = state.route[i];
        route += fmt::format(" {:.2f},{:.2f},{:.2f},{}", s.x, s.z, s.y, s.jump);
    }
    const Vec3& g = state.goal;
    logError("autoplay FAILED detail: stage {} ck {} hero {:.2f},{:.2f},{:.2f} state {} goal {:.2f},{:.2f},{:.2f} "
             "reached {} route{}",
             name, checkpoint, p.x, p.z, feet, heroStatusName(hero->status), g.x, g.z, g.y, state.routeReaches, route);
    context->quit = true;
}

}  // namespace vexa::gameplay
