// The foot lift: the floors under the character and its hands and feet, how low the posed skin
// reaches per body region, the spine bend that keeps the torso over a floor, the lift of the
// drawn body and the per-limb raises the drawn-limb placement applies.
#include "gameplay/characters/character.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "gameplay/characters/character_switches.h"
#include "gameplay/characters/rotations.h"
#include "gameplay/characters/skinned_point.h"
#include "gameplay/stage/stage_world.h"
#include "models/model_data.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vexa::gameplay {

namespace {

// Caps the total bend that bendToFloor gathers over its rounds, not the turn of one round.
constexpr float kMaxBend = 0.6108666f;  // 35 degrees
// One full turn per second, so the full 35 degree bend takes about 0.1 s to build up or fade.
constexpr float kBendTurnRate = 6.2832f;  // radians per second
// Raising one point can leave another as the lowest, so the search and the turn are repeated up to
// this often.
constexpr int kBendRounds = 4;

bool traceFeet() {
    static EnvSwitch on("VEXA_TRACE_FEET");
    return on.set();
}

float floorAt(const StageGeometry& g, const Vec3& probe) {
    // A negative index means no floor was found; the height then falls back to 0.
    const int f = g.floorUnder(SectionCheckpoint, probe);
    return f >= 0 ? g.floors[f].y : 0.0f;
}

// Moves value toward target by at most up when rising or down when falling, and never past it.
float approach(float value, float target, float up, float down) {
    return target > value ? std::min(target, value + up) : std::max(target, value - down);
}

// The rotation with the angle limited to at most limit, about the same axis.
Quat limitAngle(Quat q, float limit) {
    if (quatAngle(q) <= limit) {
        return q;
    }
    // q and -q are the same rotation. With w positive the vector part belongs to the shorter turn,
    // so the rebuilt quaternion below turns the right way.
    if (q.w < 0.0f) {
        q = {-q.w, -q.x, -q.y, -q.z};
    }
    const float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    // With almost no vector part there is no axis to keep, and the division below would blow up.
    if (s < 1e-6f) {
        return Quat();
    }
    // Quaternions hold half the angle: a limit of 0.61 gives w = cos(0.305) = 0.954 and a vector
    // part of length 0.30.
    const float k = std::sin(limit * 0.5f) / s;
    return {std::cos(limit * 0.5f), q.x * k, q.y * k, q.z * k};
}

}  // namespace

bool footLiftOff() {
    static EnvSwitch off("VEXA_NO_FOOT_LIFT");
    return off.set();
}

// Probes at the x and z of the chain's end node, but from 0.1 above the pelvis instead of the
// limb's own height, so a foot that has sunk into a step is still probed from higher up. A limb
// without a chain is probed at modelOffset.
float Character::floorUnderLimb(int limb) const {
    const int n = limbChains[limb][2];
    Vec3 at = modelOffset;
    if (n >= 0) {
        at = translationOf(pose.world[size_t(n)]) + modelOffset;
    }
    return floorAt(world->geometry, {at.x, pelvisPosition.y + 0.1f, at.z});
}

// Fills out with the lowest skinned sample height per body region, using the region codes
// classifyRig stored in groupRegion. A region with no sample near the floor stays at 1e9, which
// callers turn into a lift of zero through their max with 0.
void Character::regionLowestHeights(const scene::Pose& p, float offsetY, float cutoff, float out[11]) const {
    std::fill(out, out + 11, 1e9f);
    const scene::Model& m = model();
    for (size_t g = 0; g < m.skinSampleGroups.size() && g < groupRegion.size(); ++g) {
        const scene::SkinGroup& group = m.skinSampleGroups[g];
        if (group.node < 0 || size_t(group.node) >= p.world.size()) {
            continue;
        }
        // Cheap rejection before any skinning: the node height less the group radius and a 0.25
        // margin must come down to the cutoff. With a cutoff of 0.4, a node at 1.2 with radius 0.3
        // gives 0.65 and is skipped.
        if (offsetY + p.world[size_t(group.node)].m[13] - group.radius - 0.25f > cutoff) {
            continue;
        }
        float& low = out[groupRegion[g]];
        for (int i = group.first; i < group.first + group.count; ++i) {
            low = std::min(low, offsetY + skinnedHeight(m.skinSample[size_t(i)], p.skin));
        }
    }
}

// Puts the spring rotations and the saved head and neck back into a pose copy. Only local
// rotations change; the world matrices stay as they were until applyBend recomputes them.
void Character::reapplyPoseOverrides(scene::Pose& p) const {
    for (const auto& [node, rotation] : springOutput) {
        if (node >= 0 && size_t(node) < p.rotations.size()) {
            p.rotations[size_t(node)] = rotation;
        }
    }
    if (headPoseSaved && headBone >= 0) {
        p.rotations[size_t(headBone)] = savedHeadRotation;
        if (neckBone >= 0) {
            p.rotations[size_t(neckBone)] = savedNeckRotation;
        }
    }
}

// Spreads a model-space rotation evenly over the spine. Each bone adds one share on top of its
// already bent parent, so 30 degrees over three bones turns them by 10, 20 and 30 degrees.
void Character::applyBend(scene::Pose& p, const Quat& rotation) const {
    if (spineChain.empty()) {
        return;
    }
    const Quat share = quatPower(rotation, 1.0f / float(spineChain.size()));
    const int parent = nodeParent[size_t(spineChain.front())];
    Quat frame = parent >= 0 ? quatFromMatrix(p.world[size_t(parent)]) : quatFromMatrix(yawMatrix(yaw));
    for (const int32_t n : spineChain) {
        Quat& local = p.rotations[size_t(n)];
        // Conjugating by the parent's frame expresses the model-space share in the bone's local
        // space; the bone's new world rotation becomes share * frame * local.
        local = quatNormalized(quatMultiply(quatMultiply(quatMultiply(quatConjugate(frame), share), frame), local));
        frame = quatNormalized(quatMultiply(frame, local));
    }
    // Needed even for a tiny bend, since this is also what carries the overrides written earlier
    // into the matrices.
    model().worldMatrices(p, yawMatrix(yaw));
}

// Finds the spine rotation that raises the lowest torso sample to floorLevel, which is in model
// space without modelOffset. It overwrites footPose as scratch and returns no bend for a rig
// without a spine chain or while a weapon is held.
Quat Character::bendToFloor(float floorLevel) {
    if (spineChain.empty() || heldWeapon != -1) {
        return Quat();
    }
    const scene::Model& m = model();
    const Vec3 pivot = translationOf(pose.world[size_t(spineChain.front())]);
    // The millimetre of slack keeps a torso that just touches the floor from starting a bend.
    const float below = floorLevel - 0.001f;
    Quat bend;
    footPose = pose;
    reapplyPoseOverrides(footPose);
    for (int round = 0; round < kBendRounds; ++round) {
        const scene::SkinPoint* lowest = nullptr;
        float e = below;
        for (size_t g = 0; g < m.skinSampleGroups.size() && g < groupRegion.size(); ++g) {
            const scene::SkinGroup& group = m.skinSampleGroups[g];
            if (groupRegion[g] != 1 || group.node < 0 ||
                footPose.world[size_t(group.node)].m[13] - group.radius - 0.25f > below) {
                continue;
            }
            for (int i = group.first; i < group.first + group.count; ++i) {
                // Skinned as a projective point, as its position below is (a skin matrix may
                // leave a fourth coordinate other than 1).
                const float h = skinnedPosition(m.skinSample[size_t(i)], footPose.skin).y;
                if (h < e) {
                    e = h;
                    lowest = &m.skinSample[size_t(i)];
                }
            }
        }
        if (!lowest) {
            break;
        }
        const Vec3 d = skinnedPosition(*lowest, footPose.skin) - pivot;
        // A point within 0.08 horizontally of the pivot is nearly on the vertical through it,
        // where turning hardly changes its height and has no steady direction.
        if (d.x * d.x + d.z * d.z < 0.0064f) {
            break;
        }
        // Aims at the same horizontal offset raised by the missing height. For d = (0.3, -0.1, 0)
        // and a depth of 0.05 the aim is (0.3, -0.05, 0), a turn of about 9 degrees.
        const Quat turn = quatFromTo(d.normalized(), Vec3{d.x, d.y + floorLevel - e, d.z}.normalized());
        bend = limitAngle(quatNormalized(quatMultiply(turn, bend)), kMaxBend);
        // applyBend multiplies onto the present rotations, so the spine goes back to its unbent
        // state first; otherwise the whole bend would be added again each round. The overrides
        // follow because the chain may contain the neck.
        for (const int32_t n : spineChain) {
            footPose.rotations[size_t(n)] = pose.rotations[size_t(n)];
        }
        reapplyPoseOverrides(footPose);
        applyBend(footPose, bend);
    }
    return bend;
}

// Per-frame entry: settles the floor heights, eases the spine bend, then the whole-body lift, and
// last the per-limb raises that remain after it. The order matters, as each stage measures against
// the result of the one before.
void Character::liftFeet(bool standing, float ground, bool allowLift) {
    const auto started = traceFeet() ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
    floorY = ground;
    if (!assets || !assets->model) {
        std::fill(limbFloorY, limbFloorY + 4, floorY);
        return;
    }
    // Takes the lowest floor among the body and both feet, so a higher foot becomes a positive
    // step. With ground 0.3 and the left foot over 0.1, floorY is 0.1 and a right foot over 0.3
    // steps up 0.2.
    if (heightFromClip && standing) {
        if (lFootBone >= 0) {
            floorY = std::min(floorY, floorUnderLimb(2));
        }
        if (rFootBone >= 0) {
            floorY = std::min(floorY, floorUnderLimb(3));
        }
    }
    std::fill(limbFloorY, limbFloorY + 4, floorY);
    const bool lifting = heightFromClip && !footLiftOff() && allowLift && !groupRegion.empty();
    footLiftActive = lifting;
    if (!heightFromClip) {
        return;
    }
    const float dt = world->worldDt;
    poseBlendLeft = std::max(0.0f, poseBlendLeft - dt);
    float rawStep[2] = {0, 0};
    if (lifting) {
        float low[11];
        regionLowestHeights(pose, modelOffset.y, floorY + 0.4f, low);

        // The torso is bent no higher than the lowest hip point; the body lift covers the rest.
        // With the floor at 0, hips at -0.05 and torso at -0.12, the bend aims for -0.05 and the
        // lift for 0.06.
        const float r = std::min(floorY + 0.01f, low[0]);
        Quat target = r <= low[1] ? Quat() : bendToFloor(r - modelOffset.y);
        // Choosing the sign nearer to the current bend makes the eased turn take the short way
        // round.
        if (quatDot(target, bendRotation) < 0.0f) {
            target = {-target.w, -target.x, -target.y, -target.z};
        }
        const float limit = kBendTurnRate * dt;
        const Quat toward = quatNormalized(quatMultiply(target, quatConjugate(bendRotation)));
        const float angle = quatAngle(toward);
        bendRotation = angle > limit ? quatNormalized(quatMultiply(quatPower(toward, limit / angle), bendRotation)) : target;
        bendActive = quatAngle(bendRotation) > 0.001f;
        if (bendActive) {
            // The bend moves the torso and arms, so the heights are measured again on the bent
            // pose before any lift is worked out.
            footPose = pose;
            reapplyPoseOverrides(footPose);
            applyBend(footPose, bendRotation);
            regionLowestHeights(footPose, modelOffset.y, floorY + 0.4f, low);
        }

        // -2 marks the index as not looked up yet; any negative result then counts as no guard
        // clip.
        if (guardClip == -2) {
            guardClip = clipOrdinal("guard");
        }
        const bool inGuard = guardClip >= 0 && currentClip == guardClip;
        guardWeight = approach(guardWeight, inGuard ? 1.0f : 0.0f, dt / 0.15f, dt / 0.15f);

        float body = std::max(0.0f, floorY + 0.01f - std::min(low[0], low[1]));
        const float G = floorY + 0.005f;
        // Thighs push the whole body up only outside the guard. Inside it they are raised per leg
        // through limbMidLift, weighted by guardWeight.
        const float u = 1.0f - guardWeight;
        if (lCalfBone >= 0) {
            body = std::max(body, (G - low[8]) * u);
        }
        if (rCalfBone >= 0) {
            body = std::max(body, (G - low[9]) * u);
        }

        float knee = 0.0f;
        for (int leg = 0; leg < 2; ++leg) {
            const int32_t* chain = limbChains[2 + leg];
            if (chain[0] < 0) {
                continue;
            }
            const Vec3 T = translationOf(pose.world[size_t(chain[0])]);
            const Vec3 C = translationOf(pose.world[size_t(chain[1])]);
            const Vec3 F = translationOf(pose.world[size_t(chain[2])]);
            const float reach = std::max(0.001f, (T - C).length() + (C - F).length());
            // Measures how upright the leg is: a hip-to-foot height of 0.55 of the leg length
            // gives 0 and 0.75 gives 1. At 0.65 the smoothed weight is 0.5, so a foot 0.04 too low
            // asks for 0.02. Folded or lying legs thus do not raise the body.
            const float s = std::clamp(((T.y - F.y) / reach - 0.55f) / 0.19999999f, 0.0f, 1.0f);
            knee = std::max(knee, std::max(0.0f, (3.0f - 2.0f * s) * s * s * (G - low[2 + leg])));
        }
        // A negative stored value means there is nothing to smooth from. Otherwise the lift closes
        // about 63% of the gap in 0.15 s.
        if (kneeBendLift >= 0.0f) {
            knee = kneeBendLift + (1.0f - std::exp(-dt / 0.15f)) * (knee - kneeBendLift);
        }
        kneeBendLift = knee;
        // The larger demand wins, since one lift raises everything. It rises faster than it falls,
        // so sinking into the floor is corrected quickly and the settling is soft.
        drawLift = approach(drawLift, std::max(knee, body), 8.0f * dt, 3.0f * dt);

        // Feet (limbs 2, 3) follow their floors only in the guard; hands (0, 1) always, but
        // not while they hold a weapon.
        const int32_t ends[4] = {lHandBone, rHandBone, lFootBone, rFootBone};
        for (int limb = 0; limb < 4; ++limb) {
            const bool arm = limb < 2;
            if (ends[limb] < 0 || (arm && heldWeapon != -1)) {
                continue;
            }
            float J = floorUnderLimb(limb) - floorY;
            // A floor more than 0.4 higher is not taken as a step, and rises under 0.01 are
            // ignored. Lower floors pass but are held to -0.4 below: 0.5 gives 0, 0.25 stays, -0.7
            // gives -0.4.
            if (J > 0.4f || (J > 0.0f && J < 0.01f)) {
                J = 0.0f;
            }
            if (!arm) {
                rawStep[limb - 2] = J;
            }
            limbStep[limb] = approach(limbStep[limb], std::max(-0.4f, J), 1.5f * dt, 1.5f * dt);
            limbFloorY[limb] = limbStep[limb] + floorY;
            const float t = limbFloorY[limb] + 0.005f;
            const float weight = arm ? 1.0f : guardWeight;
            const int endRegion = arm ? 4 + limb : limb;      // 4, 5 hands; 2, 3 feet
            const int midRegion = 6 + limb;                   // 6, 7 upper arms; 8, 9 thighs
            // Only what drawLift leaves over is added, or the limb would be raised twice. With t
            // at 0.205, the hand at -0.02 and a drawLift of 0.025, the raise is 0.2.
            limbEndLift[limb] = std::max(0.0f, t - (low[endRegion] + drawLift)) * weight;
            limbMidLift[limb] = std::max(0.0f, t - (low[midRegion] + drawLift)) * weight;
        }
    } else {
        // With lifting off, the bend and raises drop to zero at once instead of easing out.
        drawLift = 0.0f;
        bendActive = 0;
        bendRotation = Quat();
        std::fill(limbEndLift, limbEndLift + 4, 0.0f);
        std::fill(limbMidLift, limbMidLift + 4, 0.0f);
        std::fill(limbStep, limbStep + 4, 0.0f);
    }
    if (traceFeet()) {
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
        logInfo("footlift: {} t={:.4f} L {:.4f} R {:.4f} step {:.4f} {:.4f}{} guard {:.2f} body {:.4f} hand {:.4f} "
                "{:.4f} elbow {:.4f} {:.4f} bend {:.1f} us {} knee {:.4f} {:.4f}",
                def().id, world->stageClock, limbEndLift[2], limbEndLift[3], rawStep[0], rawStep[1],
                standing ? " standing" : "", guardWeight, drawLift, limbEndLift[0], limbEndLift[1], limbMidLift[0],
                limbMidLift[1], quatAngle(bendRotation) * 180.0f / 3.1416f, us.count(), limbMidLift[2],
                limbMidLift[3]);
    }
}

}  // namespace vexa::gameplay
