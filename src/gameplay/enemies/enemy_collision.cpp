// The enemy's body against the stage: the reach of its limbs along the move is clamped by the
// props' boxes (one axis at a time) and the walls, the pelvis itself when that blocked, then the
// spacing and the floor under the pelvis. Runs after the pose finish, so bones are relative.
#include "gameplay/enemies/enemy.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

// Keeps the smaller of the two corrections: a box met at its corner is corrected on one axis.
void correctOneAxis(float& cx, float& cz) {
    if (cz < cx && cx > 0.0f) {
        cz = 0.0f;
    } else if (cz >= cx && cz > 0.0f) {
        cx = 0.0f;
    }
}

// The parts of the move from `from` to `to` that the props' boxes take back.
void boxCorrection(const StageGeometry& g, const Vec3& from, const Vec3& to, float& cx, float& cz) {
    const Vec3 move = to - from;
    cz = move.z - g.clampMoveZ(move, from, 0.5f);
    cx = move.x - g.clampMoveX(move, from, 0.5f);
    correctOneAxis(cx, cz);
}

}  // namespace

float Enemy::bodyReach(const Vec3& pelvis, float dx, float dz) const {
    float w = 0.0f;
    for (int bone : {rHandBone, lHandBone, rFootBone, lFootBone, headBone}) {
        const Vec3 b = bonePosition(bone) - pelvis;
        w = std::max(w, b.x * dx + b.z * dz);
    }
    return w;
}

bool Enemy::pelvisOnlyCollision() const {
    if (status != Fighting || attackIndex < 0 || size_t(attackIndex) >= attacks.size()) return false;
    const EnemyAttack& a = attacks[size_t(attackIndex)];
    return (a.blowDef && a.blowDef->pelvisCollision) || (a.kind == 1 && def().fightingPelvisCollision);
}

void Enemy::collideBody() {
    const StageGeometry& g = world->geometry;
    const Vec3 pelvis = bonePosition(pelvisBone);
    const Vec3 pelvisWorld = pelvis + position + rootOffset;
    const Vec3 m = pelvisWorld - previousPelvis;
    const float v = m.length();
    const float dx = v > 0.0f ? m.x / v : 0.0f;
    const float dz = v > 0.0f ? m.z / v : 0.0f;
    const float w = bodyReach(pelvis, dx, dz);
    Vec3 q{pelvisWorld.x + w * dx, pelvisWorld.y, pelvisWorld.z + w * dz};
    const Vec3 probeBefore = q;

    const bool pelvisOnly = pelvisOnlyCollision();
    bool blocked = false;
    if (!propsOff) {
        float cx = 0.0f;
        float cz = 0.0f;
        boxCorrection(g, previousPelvis, pelvisOnly ? pelvisWorld : q, cx, cz);
        q.x -= cx;
        q.z -= cz;
        blocked = (cx != 0.0f || cz != 0.0f) && !pelvisOnly;
    }
    previousPelvis.y -= planes.wallProbeDrop;
    if (!wallsOff && g.segmentBlockedByWall(SectionCheckpoint, previousPelvis, q, -1)) blocked = true;
    position.x -= probeBefore.x - q.x;
    position.z -= probeBefore.z - q.z;

    if (blocked) {
        float cx = 0.0f;
        float cz = 0.0f;
        boxCorrection(g, previousPelvis, pelvis + position + rootOffset, cx, cz);
        position.z -= cz;
        position.x -= cx;
    }
    if (!wallsOff) {
        const Vec3 at = pelvis + position + rootOffset;
        Vec3 to = at;
        if (g.segmentBlockedByWall(SectionCheckpoint, previousPelvis, to, -1)) {
            position.x -= at.x - to.x;
            position.z -= at.z - to.z;
        }
    }
    keepSpacing(pelvis + position + rootOffset);

    const int f = g.floorUnder(SectionCheckpoint, pelvisPosition + Vec3{0.0f, 0.1f, 0.0f});
    const float top = f >= 0 ? g.floors[f].y : 0.0f;
    groundY = top + def().translationY;
    fx::ParticleEmitter::setPlaneOffset(bloodEmitter.get(), top + 0.02f);
}

}  // namespace vexa::gameplay
