// The spacing that keeps enemies off the heroes and off one another, when the run's gameplay
// changes ask for it. A push never carries an enemy over a ledge or onto another floor height.
#include "gameplay/enemies/enemy.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "gameplay/heroes/hero.h"
#include "state/game_context.h"

#include <cmath>
#include <cstdint>

namespace vexa::gameplay {

namespace {

// Works out a horizontal push away from heroes and other enemies that stand too close, and adds
// what the surroundings allow to the enemy's position. keepSpacing sums the hero pushes and the
// result of separationPush, each capped by how far this enemy has moved, then clamps the sum
// against props and drops it at floor edges. The status tests decide who is pushed, who is ignored
// and who shares a correction. previousPelvis must still hold the pelvis of the step before, since
// the movement is measured from it.
bool isMovingStatus(int status) {
    switch (status) {
    case Walking: case Turning: case Waiting: case Dancing: case Fighting:
    case Running: case Defense: case Joking: case TakingWeapon: case WeaponBlow:
        return true;
    default:
        return false;
    }
}

bool ignoredBySpacing(const Enemy& e) {
    return e.removed || e.status == Taked || e.status == Dying || e.status == Entering || e.status == Helicopter;
}

float flatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// v shortened to at most limit in x and z.
Vec3 limitFlat(const Vec3& v, float limit) {
    const float n = std::hypot(v.x, v.z);
    return n > limit && n > 0.0f ? Vec3{v.x * limit / n, 0.0f, v.z * limit / n} : v;
}

// With no floor below, found is false and the height reads 0, so keepSpacing compares a missing
// floor as height 0.
float floorTopAt(const StageGeometry& g, float x, float y, float z, bool& found) {
    const int f = g.floorUnder(SectionCheckpoint, Vec3{x, y, z});
    found = f >= 0;
    return found ? g.floors[f].y : 0.0f;
}

}  // namespace

void Enemy::keepSpacing(const Vec3& at) {
    if (!world->context) return;
    const GameplayChanges& changes = world->context->gameplayChanges;
    if ((!changes.enemiesKeepOffHeroes && !changes.enemiesKeepOffEnemies) || !isMovingStatus(status)) return;
    const float dt = world->worldDt;
    const float r = changes.bodyWallScale * 0.48f;
    const float moved = flatDistance(previousPelvis, at);
    Vec3 push{0, 0, 0};
    if (changes.enemiesKeepOffHeroes) {
        for (const Hero* hero : world->heroes) {
            const float f = flatDistance(at, hero->pelvisPosition);
            // A hero at the very same spot gives no direction and would divide by zero, so it is
            // skipped. Otherwise the push has length r - f: radius 0.48 and distance 0.36 give
            // 0.12.
            if (f < 1e-4f || f >= r) continue;
            push = push + Vec3{at.x - hero->pelvisPosition.x, 0.0f, at.z - hero->pelvisPosition.z} * ((r - f) / f);
        }
        // The cap lets an enemy give way by its own movement plus 2 units a second, so a deep
        // overlap is resolved over several steps instead of in one jump.
        push = limitFlat(push, moved + 2.0f * dt);
    }
    if (changes.enemiesKeepOffEnemies) push = push + separationPush(at, r);
    if (push.x == 0.0f && push.z == 0.0f) return;

    const StageGeometry& g = world->geometry;
    // Start and target share one height, so the prop test sees a purely horizontal move.
    const Vec3 from{at.x, previousPelvis.y + planes.wallProbeDrop, at.z};
    Vec3 target{at.x + push.x, from.y, at.z + push.z};
    const char* blocker = "-";
    if (!propsOff) {
        const Vec3 move = target - from;
        const float z = g.clampMoveZ(move, from, 0.5f);
        const float x = g.clampMoveX(move, from, 0.5f);
        if (z != move.z || x != move.x) blocker = "prop";
        target.x = from.x + x;
        target.z = from.z + z;
    }
    if (!wallsOff && g.segmentBlockedByWall(SectionCheckpoint, from, target, -1)) blocker = "wall";

    const float probeY = at.y + 0.1f;
    const float pushLength = std::hypot(push.x, push.z);
    bool underAt = false;
    bool underTarget = false;
    bool beyond = false;
    const float top = floorTopAt(g, at.x, probeY, at.z, underAt);
    const float targetTop = floorTopAt(g, target.x, probeY, target.z, underTarget);
    // Looks 0.3 further along the push, so that an enemy stops short of an edge and not right on
    // it.
    const float beyondTop = floorTopAt(g, target.x + push.x / pushLength * 0.3f, probeY,
                                       target.z + push.z / pushLength * 0.3f, beyond);
    // The whole push is dropped if an enemy with floor below would lose it at the target or just
    // beyond, or if either height differs by more than 0.25. A step of 0.2 passes, one of 0.3 does
    // not.
    if ((underAt && (!underTarget || !beyond)) || std::fabs(targetTop - top) > 0.25f ||
        std::fabs(beyondTop - top) > 0.25f) {
        target.x = at.x;
        target.z = at.z;
        blocker = "floor";
    }
    // Only the difference is added, because position and the pelvis point passed in need not
    // coincide.
    position.x += target.x - at.x;
    position.z += target.z - at.z;

    static EnvSwitch traceSwitch("VEXA_TRACE_SPACING");
    const bool trace = traceSwitch.set();
    if (trace) {
        logInfo("spacing: {}#{} t={:.4f} {} at={:.3f},{:.3f} floor={:.3f} push={:.4f} took={:.4f} by={}", def().id,
                int(reinterpret_cast<uintptr_t>(this) % 100003u), world->stageClock, enemyStatusName(status), target.x,
                target.z, targetTop, pushLength, flatDistance(target, at), blocker);
    }
}

Vec3 Enemy::separationPush(const Vec3& at, float radius) {
    const float dt = world->worldDt;
    const float moved = flatDistance(previousPelvis, at);
    Vec3 push{0, 0, 0};
    bool after = false;  // the enemies met from here on come after this one in the list
    for (const Enemy* other : world->enemies) {
        if (other == this) {
            after = true;
            continue;
        }
        if (ignoredBySpacing(*other)) continue;
        const float arm = other->bonePosition(other->rUpperArmBone).y;
        // Only enemies at about the same height count: with the other's upper arm at 1.4, this
        // pelvis must lie between -0.3 and 1.3.
        if (!(arm - 1.7f < at.y && at.y < arm - 0.1f)) continue;
        const float t = flatDistance(at, other->pelvisPosition);
        if (t >= radius) continue;
        // Two enemies on one spot have no direction between them, so list order decides: the
        // earlier goes towards +x, the later towards -x, and they part.
        const Vec3 dir = t < 1e-4f ? Vec3{after ? 1.0f : -1.0f, 0.0f, 0.0f}
                                   : Vec3{(at.x - other->pelvisPosition.x) / t, 0.0f, (at.z - other->pelvisPosition.z) / t};
        float share = 1.0f;
        if (isMovingStatus(other->status)) {
            const float theirs = flatDistance(other->previousPelvis, other->pelvisPosition);
            // Whoever moved more gives way more, and the two shares add up to 1 for the same
            // measured movements. With dt 0.02, own movement 0.03 and theirs 0.01, the share is
            // 0.032 / 0.044, about 0.73. A neighbour in a status that is not pushed leaves the
            // whole correction to this enemy.
            share = (0.1f * dt + moved) / (theirs + moved + 0.2f * dt);
        }
        push = push + dir * ((radius - t) * share);
    }
    return limitFlat(push, 2.0f * dt + moved);
}

}  // namespace vexa::gameplay
