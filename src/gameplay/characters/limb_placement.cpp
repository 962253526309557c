// Drawn-limb placement: the limbs of the drawn pose bent so that their ends reach the targets
// the foot lift raised, and the drawn skin kept above the floors under each body part.
#include "gameplay/characters/character.h"

#include "gameplay/characters/rotations.h"
#include "gameplay/characters/skinned_point.h"
#include "models/model_data.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vexa::gameplay {

namespace {

// One limb to re-aim: its nodes, the new middle and end positions, and the end's world
// rotation before any change.
struct LimbAim {
    int upper = -1;
    int middle = -1;
    int end = -1;
    Vec3 newMiddle;
    Vec3 newEnd;
    Quat endWorld;
};

Vec3 unit(const Vec3& v) { return v.normalized(); }

// The local rotation that turns the node's world rotation by r, its parent's world rotation
// being P.
Quat turnedLocal(const Quat& parentWorld, const Quat& r, const Quat& local) {
    // The world rotation is P x local, so the new local must satisfy P x new = r x P x local,
    // which gives conj(P) x r x P x local.
    return quatNormalized(
        quatMultiply(quatMultiply(quatMultiply(quatConjugate(parentWorld), r), parentWorld), local));
}

// Adds to the vertical translation, which acts after the matrix's rotation, so world and skin
// matrices alike move straight up in world space.
void raise(Mat4& m, float by) { m.m[13] += by; }

// Turns node so that the segment from it to its child points at target: the world turn is
// expressed in the world rotation of frame, the node's parent as the world matrices stand.
void turnSegment(scene::Pose& p, int node, int frame, int child, const Vec3& target) {
    const Vec3 from = translationOf(p.world[size_t(node)]);
    const Vec3 to = translationOf(p.world[size_t(child)]);
    const Quat P = quatFromMatrix(p.world[size_t(frame)]);
    const Quat r = quatFromTo(unit(to - from), unit(target - from));
    // Only the local rotation changes. The world matrices stay as they were until worldMatrices
    // runs again, so a child must not be turned before that.
    p.rotations[size_t(node)] = turnedLocal(P, r, p.rotations[size_t(node)]);
}

}  // namespace

// Solves all limbs first from the unchanged pose, then turns them level by level. Targets are
// positions in the world matrices as they stand on entry.
void Character::reachLimbTargets(scene::Pose& p) {
    std::array<LimbAim, 4> aims;
    int count = 0;
    for (int limb = 0; limb < 4; ++limb) {
        const int U = limbChains[limb][0], M = limbChains[limb][1], E = limbChains[limb][2];
        const float e = limbEndLift[limb], m = limbMidLift[limb];
        // A limb with no noticeable lift is left alone, and so is one whose upper bone has no
        // parent, because turnSegment needs that parent's rotation as its frame.
        if ((e < 1e-4f && m < 1e-4f) || U < 0 || nodeParent[size_t(U)] < 0) {
            continue;
        }
        const Vec3 PU = translationOf(p.world[size_t(U)]);
        const Vec3 PM = translationOf(p.world[size_t(M)]);
        const Vec3 PE = translationOf(p.world[size_t(E)]);
        const float a = (PM - PU).length(), b = (PE - PM).length();
        if (a < 1e-4f || b < 1e-4f) {
            continue;
        }
        const Vec3 T = PE + Vec3{0, e, 0};
        // The end's world rotation is recorded before any turn, so that the hand or foot can be
        // given its old orientation at the finish.
        LimbAim aim{U, M, E, {}, {}, quatFromMatrix(p.world[size_t(E)])};
        if (m >= 1e-4f) {
            // The middle is aimed at its raised position but kept at distance a from the upper
            // joint, so the bone does not stretch. The end then lies at distance b towards T and
            // may stop short of it.
            aim.newMiddle = PU + scaled(unit(PM + Vec3{0, m, 0} - PU), a);
            if ((T - aim.newMiddle).lengthSquared() < 1e-8f) {
                continue;
            }
            aim.newEnd = aim.newMiddle + scaled(unit(T - aim.newMiddle), b);
        } else {
            const Vec3 D = T - PU;
            if (D.lengthSquared() < 1e-8f) {
                continue;
            }
            const Vec3 n = scaled(D, 1.0f / D.length());
            // The part of the upper bone at right angles to the line from root to target, which
            // keeps the joint bending to its present side. A straight limb has no such side and is
            // skipped.
            Vec3 pole = (PM - PU) - scaled(n, dot(PM - PU, n));
            if (pole.lengthSquared() < 1e-8f) {
                continue;
            }
            pole = pole.normalized();
            // Keeps the reach inside what the two bones can form, just short of fully straight or
            // folded: bones of 0.45 and 0.40 asked for 0.90 get 0.8499.
            const float L = std::clamp(D.length(), std::fabs(a - b) + 1e-4f, a + b - 1e-4f);
            // Law of cosines for the angle at the upper joint. With a = b = 0.5 and L = 0.8, c is
            // 0.8 and s is 0.6, so the middle lies 0.4 along the line and 0.3 to the side.
            const float c = std::clamp((a * a + L * L - b * b) / (2.0f * a * L), -1.0f, 1.0f);
            const float s = std::sqrt(1.0f - c * c);
            aim.newMiddle = PU + scaled(n, c * a) + scaled(pole, s * a);
            aim.newEnd = PU + scaled(n, L);
        }
        aims[size_t(count++)] = aim;
    }
    if (count == 0) {
        return;
    }
    const scene::Model& model_ = model();
    const Mat4 root = yawMatrix(yaw);
    // Upper, middle and end are turned in that order with the world matrices rebuilt after each,
    // as every stage reads the rotations and positions left by the one before.
    for (int i = 0; i < count; ++i) {
        const LimbAim& aim = aims[size_t(i)];
        turnSegment(p, aim.upper, nodeParent[size_t(aim.upper)], aim.middle, aim.newMiddle);
    }
    model_.worldMatrices(p, root);
    for (int i = 0; i < count; ++i) {
        const LimbAim& aim = aims[size_t(i)];
        turnSegment(p, aim.middle, aim.upper, aim.end, aim.newEnd);
    }
    model_.worldMatrices(p, root);
    for (int i = 0; i < count; ++i) {
        const LimbAim& aim = aims[size_t(i)];
        const Quat Q = quatFromMatrix(p.world[size_t(aim.middle)]);
        // The inverse of the middle's new world rotation, times the recorded one, cancels the
        // turns above it and leaves the end facing as before.
        p.rotations[size_t(aim.end)] = quatNormalized(quatMultiply(quatConjugate(Q), aim.endWorld));
    }
    model_.worldMatrices(p, root);
}

// Turns the part below joint until its deepest sample point in the region comes up towards the
// floor. World and skin matrices are changed directly, not the local rotations, so a later
// worldMatrices call would lose the turn.
void Character::liftSegmentOverFloor(scene::Pose& p, int joint, int region, float floor) {
    if (joint < 0) {
        return;
    }
    const scene::Model& m = model();
    // The turn can bring another point lowest, so the second pass measures again; it returns at
    // once when nothing lies below the floor.
    for (int pass = 0; pass < 2; ++pass) {
        float lowest = floor;
        const scene::SkinPoint* point = nullptr;
        for (size_t g = 0; g < m.skinSampleGroups.size() && g < groupRegion.size(); ++g) {
            const scene::SkinGroup& group = m.skinSampleGroups[g];
            // Skips a group too high to matter: with its node at 0.6 and a radius of 0.2, 0.15
            // remains above a floor of 0. The bound tightens as lowest falls.
            if (groupRegion[g] != region || group.node < 0 ||
                p.world[size_t(group.node)].m[13] - group.radius - 0.25f > lowest) {
                continue;
            }
            for (int i = group.first; i < group.first + group.count; ++i) {
                const float h = skinnedHeight(m.skinSample[size_t(i)], p.skin);
                if (h < lowest) {
                    lowest = h;
                    point = &m.skinSample[size_t(i)];
                }
            }
        }
        if (!point) {
            return;
        }
        const Vec3 pivot = translationOf(p.world[size_t(joint)]);
        const Vec3 v = skinnedPosition(*point, p.skin) - pivot;
        // Less than 0.01 sideways from the pivot, a turn would hardly raise the point.
        if (v.x * v.x + v.z * v.z < 1e-4f) {
            return;
        }
        const Mat4 R = rotationFromToAbout(pivot, v, v + Vec3{0, floor - lowest, 0});
        for (size_t k = 0; k < p.world.size() && k < nodeParent.size(); ++k) {
            if (!liesUnder(int(k), joint)) {
                continue;
            }
            p.world[k] = R * p.world[k];
            const int j = nodeJoint[k];
            if (j >= 0 && size_t(j) < p.skin.size()) {
                p.skin[size_t(j)] = R * p.skin[size_t(j)];
            }
        }
    }
}

// Works in two stages: limb segments are first turned up about their joints, then whatever is
// still below is raised straight up. With a weapon held, the arms are left out of both.
void Character::clearBodyOverFloors(scene::Pose& p) {
    if (!footLiftActive) {
        return;
    }
    const bool armed = heldWeapon != -1;
    for (int limb = 0; limb < 4; ++limb) {
        const bool arm = limb < 2;
        const int upper = limbChains[limb][0];
        if (upper < 0 || (arm && armed)) {
            continue;
        }
        // Upper arms 6, 7 and forearms 4, 5; thighs 8, 9 and calves 2, 3.
        const float f = limbFloorY[limb] + 0.005f;
        // The upper segment goes first because its turn carries the lower one along. Limb 3, for
        // example, uses region 9 and then region 3.
        liftSegmentOverFloor(p, upper, 6 + limb, f);
        liftSegmentOverFloor(p, limbChains[limb][1], arm ? 4 + limb : limb, f);
    }

    const scene::Model& m = model();
    static const std::vector<int32_t> kNoJoints;
    const std::vector<int32_t>& joints = m.skins.empty() ? kNoJoints : m.skins[0].joints;
    // The floor each region is held above: its limb's floor, the character's for region 10.
    static const int kRegionLimb[11] = {-1, -1, 2, 3, 0, 1, 0, 1, 2, 3, -1};
    // Raising joints changes the blended skin heights, so they are measured a second time unless
    // the first pass found nothing below.
    for (int pass = 0; pass < 2; ++pass) {
        float limbLift[4] = {0, 0, 0, 0};
        bool below = false;
        for (size_t g = 0; g < m.skinSampleGroups.size() && g < groupRegion.size(); ++g) {
            const scene::SkinGroup& group = m.skinSampleGroups[g];
            const int region = groupRegion[g];
            if (group.node < 0 || region <= 1 || (armed && region >= 4 && region <= 7)) {
                continue;
            }
            const float t = (kRegionLimb[region] >= 0 ? limbFloorY[kRegionLimb[region]] : floorY) + 0.005f;
            if (p.world[size_t(group.node)].m[13] - group.radius - 0.25f > t) {
                continue;
            }
            const float cap = region == 10 ? 0.3f : 0.06f;
            for (int i = group.first; i < group.first + group.count; ++i) {
                const scene::SkinPoint& point = m.skinSample[size_t(i)];
                const float y = skinnedHeight(point, p.skin);
                if (y >= t) {
                    continue;
                }
                below = true;
                // Raising a joint by D lifts a point only by its weight times D, hence the
                // division. A point 0.02 too low with weight 0.8 asks for 0.025; the lower bound
                // of 0.5 limits the request to twice the depth.
                const float D = (t - y) / std::max(0.5f, jointWeight(point, group.joint));
                // Groups of one limb pool their largest need, to be shared by all its joints
                // below; 255 marks a group without a limb, which raises its own joint up to the
                // cap.
                if (groupLimb[g] < 255) {
                    limbLift[groupLimb[g]] = std::max(limbLift[groupLimb[g]], D);
                } else if (size_t(group.joint) < jointValues.size()) {
                    float& value = jointValues[size_t(group.joint)];
                    value = std::max(value, std::min(D, cap));
                }
            }
        }
        if (!below) {
            break;
        }
        for (int limb = 0; limb < 4; ++limb) {
            for (const int32_t j : limbJoints[size_t(limb)]) {
                jointValues[size_t(j)] = std::max(jointValues[size_t(j)], std::min(limbLift[limb], 0.1f));
            }
        }
        // World and skin matrices rise together to stay in step. Each used value goes back to 0,
        // because the passes accumulate with max and would otherwise repeat the old lift.
        for (size_t j = 0; j < jointValues.size(); ++j) {
            if (jointValues[j] <= 0.0f) {
                continue;
            }
            if (j < p.skin.size()) {
                raise(p.skin[j], jointValues[j]);
            }
            if (j < joints.size() && joints[j] >= 0 && size_t(joints[j]) < p.world.size()) {
                raise(p.world[size_t(joints[j])], jointValues[j]);
            }
            jointValues[j] = 0.0f;
        }
    }
}

}  // namespace vexa::gameplay
