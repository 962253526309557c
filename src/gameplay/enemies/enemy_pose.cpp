// The finish of a sampled pose: the cross-fade from the previous clip (or a frozen pose), the
// wounded enemy's spine lean, the head turn toward a nearby hero and the yaw.
#include "gameplay/enemies/enemy.h"

#include "core/base/env_switch.h"
#include "gameplay/characters/rotations.h"
#include "gameplay/heroes/hero.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

// An angle brought into (-pi, pi].
float wrapAngle(float a) {
    while (a > 3.1416f) a -= 6.2832f;
    while (a <= -3.1416f) a += 6.2832f;
    return a;
}

}  // namespace

void Enemy::stepPoseBlend() {
    const float b = 1.0f - blendWeight;
    if (poseBlendPending && blendWeight < 1.0f) {
        // The two poses may differ in bone count, so only the entries both have are mixed.
        const size_t n = std::min(pose.rotations.size(), blendFromPose.rotations.size());
        for (size_t i = 0; i < n; ++i) {
            pose.rotations[i] = slerp(pose.rotations[i], blendFromPose.rotations[i], b);
        }
        for (size_t i = 0; i < std::min(pose.translations.size(), blendFromPose.translations.size()); ++i) {
            pose.translations[i] = lerp(pose.translations[i], blendFromPose.translations[i], b);
        }
        for (size_t i = 0; i < std::min(pose.scales.size(), blendFromPose.scales.size()); ++i) {
            pose.scales[i] = lerp(pose.scales[i], blendFromPose.scales[i], b);
        }
    } else if (!poseBlendPending && blendWeight < 1.0f && blendFromClip >= 0) {
        blendClip(blendFromClip, clipInfo(blendFromClip).runTime, b);
    }
    // Once the fade is complete the frozen pose is let go; otherwise the next fade would start
    // from it instead of from the previous clip.
    if (blendWeight >= 1.0f) poseBlendPending = 0;
    if (stepTurning) stepTurnPose = pose;
}

// The root is recentred through the fade and on one more step after it, when wasBlending still
// holds the last step's state, so the final unmixed pose is placed too.
void Enemy::recentreAfterBlend() {
    const bool blending = blendWeight < 1.0f;
    if (blending || wasBlending) recentreRoot();
    wasBlending = blending ? 1 : 0;
}

void Enemy::applyFacing() {
    static EnvSwitch noLeanSwitch("VEXA_NO_SPINE_LEAN");
    const bool noLean = noLeanSwitch.set();
    facingCos = std::cos(facing);
    facingSin = std::sin(facing);
    // The maxLife test guards the division below.
    if (spineBone >= 0 && maxLife != 0 && !noLean && size_t(spineBone) < pose.rotations.size()) {
        // This is the half angle a quaternion needs. The full lean grows to 0.3927 rad (22.5
        // degrees) at no life; at half life the lean is 0.196 and a is -0.098.
        const float a = (1.0f - float(life) / float(maxLife)) * -0.3927f * 0.5f;
        if (!leanAxisMapped) {
            mappedLeanAxis = leanTurnVector(spineLeanAxis);
            leanAxisMapped = 1;
        }
        const float s = std::sin(a);
        const Quat lean{std::cos(a), s * mappedLeanAxis.x, s * mappedLeanAxis.y, s * mappedLeanAxis.z};
        pose.rotations[size_t(spineBone)] = quatMultiply(pose.rotations[size_t(spineBone)], lean);
    }
    // The turn clip shows the half turn from the old heading.
    applyHeadTurn(status == Turning ? facing + 3.1416f : facing);
}

// The turn is put on the head and neck only while applyYaw runs, then taken off again, so the pose
// keeps the clip's own rotations and the turn can't build up. The turned rotations stay in the
// saved fields.
void Enemy::applyHeadTurn(float yawNow) {
    if (headTurnAngle == 0.0f || headBone < 0) {
        headPoseSaved = 0;
        applyYaw(yawNow);
        return;
    }
    Quat& head = pose.rotations[size_t(headBone)];
    const Quat headBefore = head;
    const bool withNeck = headTurn.neckShare > 0.0f && neckBone >= 0;
    const Quat neckBefore = withNeck ? pose.rotations[size_t(neckBone)] : Quat{};
    float a = headTurnAngle;
    if (withNeck) {
        Quat& neck = pose.rotations[size_t(neckBone)];
        // The neck takes its share and the head the rest: an angle of 0.6 with a neckShare of 0.4
        // gives 0.24 to the neck and 0.36 to the head.
        const float h = a * headTurn.neckShare * 0.5f;
        neck = quatMultiply(neck, Quat{std::cos(h), std::sin(h), 0.0f, 0.0f});
        a = (1.0f - headTurn.neckShare) * a;
        savedNeckRotation = neck;
    }
    head = quatMultiply(head, Quat{std::cos(a * 0.5f), std::sin(a * 0.5f), 0.0f, 0.0f});
    headPoseSaved = 1;
    savedHeadRotation = head;
    applyYaw(yawNow);
    pose.rotations[size_t(headBone)] = headBefore;
    if (withNeck) pose.rotations[size_t(neckBone)] = neckBefore;
}

// Eases headTurnAngle toward a target that is zero outside Waiting, so the head swings back when
// the enemy starts to act.
void Enemy::stepHeadTurn() {
    const bool on = world->context && world->context->gameplayChanges.guardStepTurn;
    if (!on) return;
    float t = 0.0f;
    if (status == Waiting) {
        if (headBone >= 0) {
            float h = wantedFacing;
            // A hero counts within 6 m (36 squared), and only among the first four; otherwise the
            // head looks along wantedFacing.
            if (nearestHero >= 0 && nearestHero < int(world->heroes.size()) && nearestHero < 4 &&
                heroDistSq[nearestHero] < 36.0f) {
                const Vec3& p = world->heroes[size_t(nearestHero)]->pelvisPosition;
                h = std::atan2(pelvisPosition.x - p.x, pelvisPosition.z - p.z);
            }
            // Wrapping before the clamp picks the short way round: from 3.0 to -3.0 the difference
            // of -6.0 becomes 0.2832.
            t = std::clamp(wrapAngle(h - facing), -headTurn.limit, headTurn.limit);
        }
    } else {
        stepTurning = 0;
    }
    // At k = 1 the angle covers 12% of the gap; the cap at 1 keeps a long step from overshooting.
    headTurnAngle += std::min(1.0f, world->k * 0.12f) * (t - headTurnAngle);
    // Easing alone only creeps toward zero, and applyHeadTurn skips its work only at exactly zero.
    if (std::fabs(headTurnAngle) < 1e-4f && t == 0.0f) headTurnAngle = 0.0f;
}

// Turns a vector by the spine node's optional 3x3 "leanTurn" matrix, or returns it unchanged when
// there is none.
Vec3 Enemy::leanTurnVector(const Vec3& v) {
    if (!leanTurnRead) {
        // Set before the checks, so missing or malformed data is not parsed again.
        leanTurnRead = 1;
        if (spineBone >= 0 && assets && assets->model) {
            const std::string& text = model().nodes[size_t(spineBone)].extras;
            // With exceptions off, bad JSON yields a discarded value, which fails is_object and so
            // counts as no matrix.
            const nlohmann::json extras = nlohmann::json::parse(text.empty() ? "{}" : text, nullptr, false);
            const auto m = extras.is_object() ? extras.find("leanTurn") : extras.end();
            if (m != extras.end() && m->is_array() && m->size() == 9 &&
                std::all_of(m->begin(), m->end(), [](const nlohmann::json& x) { return x.is_number(); })) {
                for (size_t i = 0; i < 9; ++i) leanTurn[i] = (*m)[i].get<float>();
                hasLeanTurn = 1;
            }
        }
    }
    if (!hasLeanTurn) return v;
    // The nine numbers are read row by row: a first row of 0, 1, 0 makes the new x the old y.
    const float* m = leanTurn;
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

}  // namespace vexa::gameplay
