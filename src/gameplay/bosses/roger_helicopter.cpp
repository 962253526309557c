// Roger in the helicopter: the ride by the carrier's mode, the missiles from the cabin, the
// jump down and the landing, the body placed on the carrier's matrix with the bazooka aimed by
// a spine twist, and his facing on foot.
#include "gameplay/bosses/roger.h"

#include "core/base/log.h"
#include "gameplay/characters/rotations.h"
#include "gameplay/heroes/hero.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

constexpr float kTwistLimit = 1.2566371f;

Quat aboutAxis(float angle, const Vec3& axis) {
    const float s = std::sin(angle * 0.5f);
    return {std::cos(angle * 0.5f), s * axis.x, s * axis.y, s * axis.z};
}

const GameplayChanges* changesOf(const StageWorld* world) {
    return world && world->context ? &world->context->gameplayChanges : nullptr;
}

}  // namespace

// The helicopter clip: [start, hitTime) the flight loop, hitTime the shot, endHit the loop's
// end, [endHit, end] the jump down.
void Roger::stepHelicopter() {
    const float dt = world->worldDt;
    ClipInfo& c = clipInfo(heliClip);
    if (carryMode == 2) {
        c.runTime += dt;
        if (c.runTime < c.endHit) c.runTime = c.endHit;
        if (heliClip < 0 || c.runTime > c.end) {
            land();
            return;
        }
    } else if (carryMode == 0) {
        const bool near = isHeroIndex(nearestHero) && heroDistSq[nearestHero] < 150.0f;
        if (target && !world->heroes.empty() && near) {
            c.runTime += dt;
            if (c.runTime > c.endHit) {
                c.runTime = c.start;
                heliShotFired = false;
            }
            if (c.runTime > c.hitTime && !heliShotFired) {
                heliShotFired = true;
                fireMissile();
            }
        }
    }
    think();
}

void Roger::land() {
    const Vec3 p = bonePosition(pelvisBone);
    const GameplayChanges* changes = changesOf(world);
    clipForStatus();
    status = Waiting;
    if (changes && changes->rogerLandsInPlace) {
        position.x = p.x;
        position.z = p.z;
    } else {
        // In the helicopter his placement is his pelvis already (applyFacing), so it is not added
        // again: that put him at twice the pelvis's distance from the world's origin.
        position.x = p.x + rootOffset.x;
        position.z = p.z + rootOffset.z;
    }
    thinkTimer = 0.0f;
    ClipInfo& guard = clipInfo(clipIds.guard);
    guard.runTime = guard.start;
    playClip(clipIds.guard, guard.runTime);
    facing = wantedFacing = 3.14159f;
    finishPose();
    recentreRoot();
    drawShadow = 1;
    world->debugEvent("roger lands");
    logInfo("roger lands at ({:.2f},{:.2f},{:.2f}) (pelvis was ({:.2f},{:.2f},{:.2f}))", position.x, position.y,
            position.z, p.x, p.y, p.z);
}

void Roger::applyFacing() {
    if (status != Helicopter) {
        if (spineBone >= 0 && maxLife > 0 && size_t(spineBone) < pose.rotations.size()) {
            const float a = (1.0f - float(life) / float(maxLife)) * -0.3927f * 0.5f;
            const Vec3 axis = leanTurnVector(Vec3{0.0f, 0.5f, 0.0f});
            const float s = std::sin(a);
            pose.rotations[size_t(spineBone)] =
                quatMultiply(pose.rotations[size_t(spineBone)], Quat{std::cos(a), s * axis.x, s * axis.y, s * axis.z});
        }
        applyHeadTurn(status == Turning ? facing + 3.1416f : facing);
        return;
    }
    if (spineBone >= 0 && size_t(spineBone) < pose.rotations.size()) {
        const Vec3 axis = leanTurnVector(Vec3{1.0f, 0.0f, 0.0f});
        const GameplayChanges* changes = changesOf(world);
        if (changes && changes->heliAim) {
            aim(axis);
        } else if (carryMode == 0) {
            const float h = std::clamp(wantedFacing - 1.25664f, -1.25664f, 1.25664f);
            pose.rotations[size_t(spineBone)] = aboutAxis(h, axis);
        }
    }
    // The body follows the helicopter.
    position = pelvisPosition;
    model().worldMatrices(pose, carrier);
    modelOffset = Vec3{0.0f, 0.0f, 0.0f};
}

void Roger::setSpineTwist(float x, const Vec3& axis) {
    pose.rotations[size_t(spineBone)] = aboutAxis(x, axis);
    model().worldMatrices(pose, carrier);
}

// How far the bazooka points past the target, about the vertical, with the spine twisted by x.
float Roger::aimError(float x, const Vec3& axis) {
    setSpineTwist(x, axis);
    const Mat4& m = pose.world[size_t(bazookaBone)];
    const Vec3 at = target->pelvisPosition;
    return wrapPi(std::atan2(at.x - m.m[12], at.z - m.m[14]) - std::atan2(m.m[8], m.m[10]));
}

void Roger::aim(const Vec3& axis) {
    const float dt = world->worldDt;
    const Quat current = pose.rotations[size_t(spineBone)];
    float c = 0.0f;
    if (carryMode == 0) {
        c = twist;
        if (target && bazookaBone >= 0) {
            // One secant step toward the twist that points the bazooka at the target.
            const float e = aimError(twist, axis);
            const float f = (e - aimError(twist + 0.1f, axis)) / 0.1f;
            if (std::fabs(f) > 0.2f) c = std::clamp(twist + e / f, -kTwistLimit, kTwistLimit);
        }
    }
    const float gap = c - twist;
    const float step = std::min(std::fabs(gap) * std::min(6.0f * dt, 1.0f), 1.5f * dt);
    twist += gap < 0.0f ? -step : step;
    aimWeight = std::clamp(aimWeight + (carryMode == 0 ? dt : -dt) / 0.6f, 0.0f, 1.0f);
    pose.rotations[size_t(spineBone)] = slerp(current, aboutAxis(twist, axis), aimWeight);
}

}  // namespace vexa::gameplay
