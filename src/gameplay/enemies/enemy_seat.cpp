// The seat of an enemy placed sitting on a prop: found once at construction from the box under
// its pelvis, then applied each step while the enemy stays over that prop.
#include "gameplay/enemies/enemy.h"

#include "core/base/log.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

// Picks the prop an enemy sits on and works out how far its body has to shift to rest there.
// seatOnProp chooses the box and sets seatTarget, the full shift, and copies it to seatOffset.
// From then on stepSeatOffset rebuilds seatOffset as a share of seatTarget, judged by the pelvis
// height over the prop. A seatTarget of all zeros means there is no seat, and a prop index in
// seatProp alone does not make one.
void Enemy::seatOnProp() {
    const Vec3 pelvis = bonePosition(pelvisBone);
    // Both feet must hang at least 0.15 above the enemy's position, otherwise it counts as
    // standing and gets no seat.
    if (std::min(bonePosition(lFootBone).y, bonePosition(rFootBone).y) < position.y + 0.15f) return;
    const StageGeometry& g = world->geometry;
    int best = -1;
    float bestTop = 0.0f;
    for (int i = 0; i < g.boxCount; ++i) {
        const CollisionBox& b = g.boxes[i];
        const float top = b.y + b.height;
        if (std::fabs(pelvis.x - b.cx) > b.halfX + 0.1f || std::fabs(pelvis.z - b.cz) > b.halfZ + 0.1f) continue;
        // The highest top below the pelvis wins, and the first box wins a tie. With the pelvis at
        // 0.9, tops of 0.4, 0.7 and 1.0 give 0.7.
        if (top >= pelvis.y || (best >= 0 && top <= bestTop)) continue;
        best = i;
        bestTop = top;
    }
    if (best < 0) return;
    const CollisionBox& box = g.boxes[best];
    seatBaseY = bestTop;
    seatProp = best;
    // The seat point lies 0.11 under the pelvis and is only ever lowered. Pelvis 0.90 over a top
    // of 0.70 gives -0.09.
    seatTarget = Vec3{0.0f, -std::max(pelvis.y - 0.11f - bestTop, 0.0f), 0.0f};

    // Pull the seat back so the knees, not the pelvis, hang over the prop's edge.
    const Vec3 lc = bonePosition(lCalfBone);
    const Vec3 rc = bonePosition(rCalfBone);
    const float kx = 0.5f * (lc.x + rc.x);
    const float kz = 0.5f * (lc.z + rc.z);
    const float ux = kx - pelvis.x;
    const float uz = kz - pelvis.z;
    const float e = std::hypot(ux, uz);
    if (e > 0.05f && box.halfX > 0.0f && box.halfZ > 0.0f) {
        const float nx = ux / e;
        const float nz = uz / e;
        const float i = (pelvis.x - box.cx) / box.halfX;
        const float j = (pelvis.z - box.cz) / box.halfZ;
        // The footprint is treated as an ellipse with the box's half extents. The line from pelvis
        // to knees meets it (root - b) / a ahead and (root + b) / a behind.
        const float a = (nx / box.halfX) * (nx / box.halfX) + (nz / box.halfZ) * (nz / box.halfZ);
        const float b = (nx / box.halfX) * i + (nz / box.halfZ) * j;
        const float disc = b * b - (i * i + j * j - 1.0f) * a;
        if (disc > 0.0f) {
            const float root = std::sqrt(disc);
            // The first term keeps the pelvis 0.1 inside the rear edge, the second leaves the
            // knees 0.05 past the front one. With limits 0.4 and 0.25 the shift is 0.25 - 0.2 =
            // 0.05 back; a limit of zero or less gives 0.2 forward.
            float o = std::min((root + b) / a - 0.1f, e - 0.05f - (root - b) / a);
            o = std::max(o, 0.0f) - 0.2f;
            seatTarget.x -= nx * o;
            seatTarget.z -= nz * o;
        }
    }
    seatOffset = seatTarget;
    logInfo("enemy {}: seated on a prop: pelvis {:.2f}, seat {:.2f}, prop top {:.2f}, drawn {:.2f} lower, {:.2f} back; "
            "pelvis at ({:.2f}, {:.2f}), prop {} at ({:.2f}, {:.2f}) half ({:.2f}, {:.2f}), knees at ({:.2f}, {:.2f})",
            def().id, pelvis.y, pelvis.y - 0.11f, bestTop, -seatTarget.y, std::hypot(seatTarget.x, seatTarget.z),
            pelvis.x, pelvis.z, box.id, box.cx, box.cz, box.halfX, box.halfZ, kx, kz);
}

void Enemy::stepSeatOffset() {
    if (!(seatTarget.y < 0.0f || seatTarget.x != 0.0f || seatTarget.z != 0.0f)) return;
    const StageGeometry& g = world->geometry;
    const Vec3& p = pelvisPosition;
    float v = 0.0f;
    bool over = false;
    if (seatProp >= 0 && seatProp < g.boxCount) {
        const CollisionBox& b = g.boxes[seatProp];
        over = std::fabs(p.x + seatOffset.x - b.cx) < b.halfX + 0.6f && std::fabs(p.z + seatOffset.z - b.cz) < b.halfZ + 0.6f;
        if (over && seatTarget.y < 0.0f) {
            // The share is the present height over the prop divided by the height at seating. For
            // a target of -0.09 and a top of 0.70, a pelvis at 0.855 gives 0.5, which halves the
            // sideways shift too.
            v = std::clamp(std::max(p.y - 0.11f - seatBaseY, 0.0f) / -seatTarget.y, 0.0f, 1.0f);
        } else if (over) {
            v = 1.0f;
        }
    }
    const float before = seatOffset.y;
    seatOffset = seatTarget * v;
    if (std::fabs(seatOffset.y - before) > 0.03f) {
        logInfo("enemy {}: seat offset jumped {:.2f} -> {:.2f} (status {}, pelvis {:.2f} at ({:.2f}, {:.2f}), over the prop {}, "
                "position ({:.2f}, {:.2f}, {:.2f}), translation ({:.2f}, {:.2f}, {:.2f}), height {:.2f})",
                def().id, before, seatOffset.y, enemyStatusName(status), p.y, p.x, p.z, over, position.x, position.y,
                position.z, rootOffset.x, rootOffset.y, rootOffset.z, groundY);
    }
    // Once the share is zero the seat is given up for good, except in Dancing, where the target
    // stays and the shift can return.
    if (v <= 0.0f && status != Dancing) seatTarget = Vec3{0, 0, 0};
}

}  // namespace vexa::gameplay
