// The jump fade, which hides a pop of the drawn body behind a short cross-fade from the pose drawn
// in the frame before, and the body-low trace of the drawn skin's lowest heights per region.
#include "gameplay/characters/character.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "gameplay/characters/rotations.h"
#include "gameplay/characters/skinned_point.h"
#include "gameplay/stage/stage_world.h"
#include "models/model_data.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

bool jumpFadeOff() {
    static EnvSwitch on("VEXA_JUMP_FADE_OFF");
    return on.set();
}

bool traceJumpFade() {
    static EnvSwitch on("VEXA_TRACE_JUMPFADE");
    return on.set();
}

bool traceBodyLowOn() {
    static EnvSwitch on("VEXA_TRACE_BODYLOW");
    return on.set();
}

// Length in the ground plane; y is the vertical axis and is left out.
float horizontal(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

}  // namespace

// An index outside the clip list becomes "-", so a trace can print it without a check of its own.
std::string Character::clipLabel(int clip) const {
    return clip >= 0 && clip < clipCount() ? clips[size_t(clip)].motion : std::string("-");
}

// Expects the matrices drawn in the frame before, while drawPose already holds the new ones. A
// break in clip, time or height only makes a jump possible; the fade starts when the pelvis also
// moved clearly further than pelvisStep.
void Character::checkJumpFade(const std::vector<Mat4>& previousWorld, const std::vector<Mat4>& previousSkin) {
    if (!heightFromClip) {
        return;
    }
    const auto store = [this] {
        fadeCheckClip = currentClip;
        fadeCheckTime = currentTime;
        fadeCheckY = modelOffset.y;
        hasFadeCheck = 1;
    };
    // The first call has nothing to compare with and only records the state.
    if (!hasFadeCheck) {
        store();
        return;
    }
    // Same clip, time not running back and height within 0.01 of the last check: playback simply
    // went on, so no jump is looked for.
    if (currentClip == fadeCheckClip && !(fadeCheckTime - 1e-4f > currentTime) &&
        !(std::fabs(modelOffset.y - fadeCheckY) > 0.01f)) {
        store();
        return;
    }
    // Copied out before store() overwrites them, for the trace below. Since store() runs ahead of
    // the remaining tests, a break that is rejected there is not looked at again in the next
    // frame.
    const int oldClip = fadeCheckClip;
    const float oldTime = fadeCheckTime;
    store();
    if (jumpFadeOff() || poseBlendLeft > 0.0f || !hasPelvisPos) {
        return;
    }
    // The old matrices are taken over only when their counts equal those of the current pose.
    if (pelvisBone < 0 || size_t(pelvisBone) >= drawPose.world.size() || previousWorld.size() != drawPose.world.size() ||
        previousSkin.size() != drawPose.skin.size()) {
        return;
    }
    const Vec3 d = translationOf(drawPose.world[size_t(pelvisBone)]) - lastPelvisPos;
    const float dxz = horizontal(d);
    // Magnitudes are compared, not directions. With a pelvisStep.y of 0.01, a drawn step of 0.03
    // exceeds it by 0.02, above 0.015, and fades; a step of 0.02 does not. Moves longer than 1 in
    // total are left without a fade.
    const float excessY = std::fabs(d.y) - std::fabs(pelvisStep.y);
    const float excessXz = dxz - horizontal(pelvisStep);
    if (!(excessY > 0.015f || excessXz > 0.04f) || d.length() > 1.0f) {
        return;
    }
    blendFromWorld = previousWorld;
    blendFromSkin = previousSkin;
    poseBlendTime = 0.07f;
    // This frame's time is already taken off, but at most half the fade: a worldDt of 0.0167
    // leaves 0.0533, and one of 0.05 leaves 0.035.
    poseBlendLeft = 0.07f - std::min(0.035f, world->worldDt);
    if (traceJumpFade()) {
        logInfo("jumpfade: {} t={:.4f} {}({:.3f}) -> {}({:.3f}) step y {:+.1f} cm xz {:.1f} cm (beyond {:.1f}, {:.1f})",
                def().id, world->stageClock, clipLabel(oldClip), oldTime, clipLabel(currentClip), currentTime,
                d.y * 100.0f, dxz * 100.0f, excessY * 100.0f, excessXz * 100.0f);
    }
}

void Character::traceBodyLow() const {
    const scene::Model& m = model();
    if (!traceBodyLowOn() || groupRegion.empty() || m.skinSampleAll.empty()) {
        return;
    }
    // One slot per region 0 to 10; a value still at 1e9 in the log means that no sample point fell
    // into that region.
    float low[11];
    std::fill(low, low + 11, 1e9f);
    for (const scene::SkinPoint& point : m.skinSampleAll) {
        if (point.group < 0 || size_t(point.group) >= groupRegion.size()) {
            continue;
        }
        float& region = low[groupRegion[size_t(point.group)]];
        region = std::min(region, skinnedHeight(point, drawPose.skin));
    }
    const float trunk = std::min({low[0], low[1], low[8], low[9]});
    float headDiff = 0.0f;
    if (headBone >= 0) {
        // The drawn head rotation times the inverse of the one in pose leaves the turn between the
        // two, logged in degrees.
        const Quat q = quatNormalized(quatMultiply(quatFromMatrix(drawPose.world[size_t(headBone)]),
                                                   quatConjugate(quatFromMatrix(pose.world[size_t(headBone)]))));
        headDiff = quatAngle(q) * 180.0f / 3.1416f;
    }
    const Vec3 pelvis = pelvisBone >= 0 ? translationOf(drawPose.world[size_t(pelvisBone)]) : Vec3{0, 0, 0};
    logInfo("bodylow: {} t={:.4f} clip={} ct={:.3f} floor={:.4f} lift={:.4f} trunk={:.4f} foot={:.4f},{:.4f} "
            "hand={:.4f},{:.4f} arm={:.4f},{:.4f} other={:.4f} steps={:.4f},{:.4f},{:.4f},{:.4f} at={:.3f},{:.3f} "
            "pelvis={:.4f},{:.4f},{:.4f} origin={:.4f} bend={:.1f} headdiff={:.1f} fade={:.3f}",
            def().id, world->stageClock, clipLabel(currentClip), currentTime, floorY, drawLift, trunk, low[2], low[3],
            low[4], low[5], low[6], low[7], low[10], limbFloorY[0], limbFloorY[1], limbFloorY[2], limbFloorY[3],
            pelvisPosition.x, pelvisPosition.z, pelvis.x, pelvis.y, pelvis.z, modelOffset.y,
            quatAngle(bendRotation) * 180.0f / 3.1416f, headDiff, poseBlendLeft);
}

}  // namespace vexa::gameplay
