// The enemy's height: gravity while its body is above the floor (in the statuses and at the
// clip marks where a fall applies), the clips' own height while grounded, the ceiling, and the
// grounded test that gates the foot lift. Also the upper-body guard of the step turn.
#include "gameplay/enemies/enemy.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "gameplay/heroes/hero.h"
#include "models/model_data.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

// Decides how high the enemy stands. stepHeight finds the body's lowest point and asks isGrounded
// whether the clip itself supplies the height; if so, it measures from the resting height,
// otherwise from the pose. A body above the floor falls along a curve held in fallVy, fallY0 and
// fallTime, as soon as fallApplies lets gravity act. stepCeiling repeats the same measurements for
// the ceiling check. guardUpperBody is separate and lays the guard clip's upper body over the
// current pose.
bool Enemy::isGrounded() const {
    if (!heightFromClip || status > WeaponBlow) return false;
    switch (status) {
    case IsHit:
        return (hitKind == 4 || hitKind == 5) && landed;
    case Rising:
        return !riseAir[std::clamp(hitKind - 4, 0, 1)].present;
    case Taked:
    case Dying:
        return landed != 0;
    case Fighting: {
        if (attackIndex < 0 || size_t(attackIndex) >= attacks.size()) return true;
        const bool profiled = size_t(attackIndex) < attackProfiles.size() && attackProfiles[size_t(attackIndex)].airborne.present;
        return !profiled && !(attacks[size_t(attackIndex)].kind == 1 && comboHit.airborne.present);
    }
    case Entering:
    case Jump:
    case Reacting:
        return false;
    default:
        return true;
    }
}

// Whether gravity acts on the enemy in this step of its status.
bool Enemy::fallApplies() {
    switch (status) {
    case Rising: {
        const int r = std::clamp(hitKind - 4, 0, 1);
        return !riseAir[r].present || reachedGravityMark(clipIds.rise[r], riseAir[r]);
    }
    case Fighting: {
        if (attackIndex < 0 || size_t(attackIndex) >= attacks.size()) return true;
        const EnemyAttack& a = attacks[size_t(attackIndex)];
        // The attack's own airborne profile comes before the combo's, which serves only attacks of
        // kind 1. With neither, gravity acts at once.
        const AirborneProfile* p = size_t(attackIndex) < attackProfiles.size() && attackProfiles[size_t(attackIndex)].airborne.present
                                       ? &attackProfiles[size_t(attackIndex)].airborne
                                       : (a.kind == 1 && comboHit.airborne.present ? &comboHit.airborne : nullptr);
        return !p || reachedGravityMark(a.clip, *p);
    }
    case Jump:
        if (jumpKind == 1) return reachedGravityMark(clipIds.platformJump, platformJump.profile);
        if (jumpKind == 2) return reachedGravityMark(clipIds.hop, hop.profile);
        return true;
    default:
        return true;
    }
}

void Enemy::stepHeight() {
    const CharacterDef& d = def();
    const float dt = world->worldDt;
    const float a = lowestBodyY();
    // stepFall adds the pelvis height to this to get the lowest point back. A lowest point at 0.1
    // under a pelvis at 1.0 gives -0.9.
    footToPelvis = position.y + a - pelvisPosition.y;
    float bottom = position.y + a - d.translationY;
    const bool grounded = isGrounded();
    // Must be taken before lowestBody is overwritten below. The lower bound on dt avoids a
    // division by zero when no time passes.
    const float speed = (a - lowestBody) / std::max(dt, 1e-4f);
    lowestBody = a;
    // The resting height replaces the pose's lowest point, so a clip that lifts both feet is not
    // taken for a body leaving the floor.
    if (grounded) bottom = position.y + restLowestBody - d.translationY;
    // The two ways of measuring give different bottoms. A change between them in mid-air restarts
    // the fall from the current height, as the old start and time belong to the other measure.
    if (grounded != bool(wasGrounded) && airborne) {
        fallVy = 0.0f;
        fallTime = 0.0f;
        fallY0 = position.y;
    }
    wasGrounded = grounded;
    inFallStepBefore = inFallStep;
    inFallStep = 0;

    static EnvSwitch traceSwitch("VEXA_TRACE_ENEMYY");
    const bool trace = traceSwitch.set();
    if (trace) {
        logInfo("enemyy: {} t={:.4f} {} blow={} y={:.4f} h={:.4f} low={:.4f} feet {:.4f} {:.4f} at={:.3f},{:.3f}{}", d.id,
                world->stageClock, enemyStatusName(status), attackIndex, position.y, groundY, a,
                bonePosition(lFootBone).y, bonePosition(rFootBone).y, pelvisPosition.x, pelvisPosition.z,
                grounded ? " clip" : "");
    }

    // The small margin keeps a grounded enemy from starting a fall over rounding noise.
    if (!(bottom > groundY + (grounded ? 0.0005f : 0.0f))) {
        airborne = 0;
        if (grounded) {
            position.y += footFloorGap(bottom, groundY, d.translationY, a, speed);
        } else if (groundY > bottom) {
            // Lifts the body by exactly the depth it has sunk: a floor at 0 and a bottom at -0.03
            // raise it by 0.03.
            position.y += groundY - bottom;
        }
        return;
    }
    if (!airborne) {
        fallVy = 0.0f;
        fallTime = 0.0f;
        fallY0 = position.y;
        airborne = 1;
    }
    if (status == IsHit || status == Taked) {
        const int clip = status == IsHit ? (hitKind >= 0 && hitKind < 6 ? clipIds.hit[hitKind] : -1)
                                         : clipIds.hitHeld[std::clamp(2 + takingType, 2, 8)];
        // In these two statuses the drop waits for the clip's hit mark. fallTime advances after
        // the landing step, so that step sees the time before this frame.
        if (clipInfo(clip).runTime >= clipInfo(clip).hitTime) {
            float moved = 0.0f;
            float raised = 0.0f;
            stepFallLanding(moved, raised);
            fallTime += dt;
        }
        return;
    }
    if (status == Held) {
        airborne = 0;  // the holder carries the enemy
        return;
    }
    // Before the gravity mark neither the height nor fallTime changes here.
    if (!fallApplies()) return;
    // With fallVy 0, fallY0 1.0, gravity -9.8 and fallTime 0.2, y is 1.0 - 0.196 = 0.804. The
    // first step has fallTime 0 and so stays at fallY0.
    const float y = fallTime * fallVy + fallY0 + 0.5f * d.gravity * fallTime * fallTime;
    // Moves the bottom by the same amount, so the floor test below sees the new height.
    bottom += y - position.y;
    position.y = y;
    if (groundY > bottom) {
        float o = groundY - bottom;
        // A clip that lifts the body more than 0.08 above rest needs less correction. With a lift
        // of 0.10 and a depth of 0.05, 0.02 is taken off and the body rises 0.03; the maximum
        // below prevents a downward push.
        if (grounded) o -= std::max(a - restLowestBody - 0.08f, 0.0f);
        position.y += std::max(o, 0.0f);
    }
    fallTime += dt;
}

void Enemy::stepCeiling() {
    const float ty = def().translationY;
    const float aboveFloor = lowestBodyY() + position.y - ty - groundY;
    // A grounded enemy gives zero or more, so -1 tells the ceiling check that no such gap applies.
    const float gap = isGrounded() ? std::max(groundY - (position.y + restLowestBody - ty), 0.0f) : -1.0f;
    // Packs the status above six bits of attack number: status 3 with attack 1 gives 194, and
    // attack -1 gives zero in the low bits.
    checkCeiling(fallY0, status * 64 + ((attackIndex + 1) & 63), aboveFloor, gap);
}

bool Enemy::idleFacingHero() {
    if (!inactive) return false;
    if (faceHeroWhileInactive && !world->heroes.empty()) {
        const Vec3& h = world->heroes.front()->pelvisPosition;
        // Own position minus the hero's, because heading 0 looks along negative z: a hero straight
        // ahead on that side gives atan2(0, 1) = 0.
        wantedFacing = std::atan2(pelvisPosition.x - h.x, pelvisPosition.z - h.z);
    }
    return true;
}

void Enemy::guardUpperBody() {
    if (!upperBodyNodesReady) {
        // Set before the search, so a skeleton that yields no nodes is not searched again on later
        // calls.
        upperBodyNodesReady = 1;
        // The calf's parent serves as the thigh. -2 matches no node, so a missing calf excludes
        // nothing.
        const int thighs[2] = {lCalfBone >= 0 ? nodeParent[size_t(lCalfBone)] : -2,
                               rCalfBone >= 0 ? nodeParent[size_t(rCalfBone)] : -2};
        for (int node = 0; spineBone >= 0 && node < int(nodeParent.size()); ++node) {
            bool underSpine = false;
            bool leg = false;
            // Climbs from the node to the root. The spine bone itself is left out, and so is a leg
            // that hangs below the spine.
            for (int p = node; p >= 0; p = nodeParent[size_t(p)]) {
                if (p == thighs[0] || p == thighs[1]) leg = true;
                if (p == spineBone && p != node) underSpine = true;
            }
            if (underSpine && !leg) upperBodyNodes.push_back(node);
        }
    }
    if (upperBodyNodes.empty() || clipIds.guard < 0) return;
    const int anim = clipInfo(clipIds.guard).animIndex;
    if (anim < 0) return;
    // Sampling goes into a copy, so the current pose stays intact until the chosen nodes are taken
    // over.
    upperBodyPose = pose;
    model().sample(model().animations[size_t(anim)], clipInfo(clipIds.guard).runTime, upperBodyPose);
    // Only rotations are replaced, which leaves the legs and the spine bone to the current clip.
    for (int node : upperBodyNodes) pose.rotations[size_t(node)] = upperBodyPose.rotations[size_t(node)];
}

}  // namespace vexa::gameplay
