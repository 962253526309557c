// Rig mapping: logical bones to model nodes, the bone queries of every frame, the per-move hit
// look-up, and the structures built once: parents, joints, limb chains, the spine chain, the
// joints of hands and feet and the body region of every skin sample group.
#include "gameplay/characters/character.h"

#include "models/model_data.h"

#include <regex>

namespace vexa::gameplay {

namespace {

// The pelvis, spine, neck, head, clavicles and thighs of a biped, by name.
const std::regex& coreBonePattern() {
    // Built once, as compiling a regex is slow. The whole name must match, ignoring case: "Bip01",
    // "Bip01 Spine2" and "bip01 L Thigh" do, "Bip01 L Foot" does not.
    static const std::regex pattern("^BIP0\\d( (PELVIS|SPINE\\d?|NECK\\d?|HEAD|[LR] (CLAVICLE|THIGH)))?$",
                                    std::regex::icase | std::regex::ECMAScript);
    return pattern;
}

Mat4 translated(Mat4 m, const Vec3& by) {
    m.m[12] += by.x;
    m.m[13] += by.y;
    m.m[14] += by.z;
    return m;
}

}  // namespace

// A logical bone with no entry in the bone map gives -1 without searching the model.
int Character::boneIndex(const std::string& logical) const {
    const std::string& node = def().boneNode(logical);
    return node.empty() ? -1 : model().findNode(node);
}

// Pose matrices leave out modelOffset, so it is added here. A missing bone falls back to
// modelOffset itself; the upper bound is not checked, which limbPoint does for its callers.
Vec3 Character::bonePosition(int node) const {
    if (node < 0) {
        return modelOffset;
    }
    const Mat4& m = pose.world[size_t(node)];
    return Vec3{m.m[12], m.m[13], m.m[14]} + modelOffset;
}

Vec3 Character::limbPoint(int node) const {
    return node >= 0 && size_t(node) < pose.world.size() ? bonePosition(node) : modelOffset;
}

Mat4 Character::nodeWorldMatrix(int node) const {
    return translated(node < 0 ? Mat4() : pose.world[size_t(node)], modelOffset);
}

Mat4 Character::boneMatrix(int node) const {
    if (hasModelNode(node)) {
        // Multiplied on the right, so the hold offset is applied in the node's own space before
        // the node places it on the stage.
        return nodeWorldMatrix(node) * model().nodes[size_t(node)].holdOffset;
    }
    return nodeWorldMatrix(node);
}

// True only for a node that carries a hold offset, not for every valid index.
bool Character::hasModelNode(int node) const {
    return node >= 0 && size_t(node) < model().nodes.size() && model().nodes[size_t(node)].hasHoldOffset;
}

const HitDef* Character::findHit(const std::string& move) const {
    const auto found = hits.find(move);
    // The pointer refers to the entry inside hits, so it must not be kept once that entry is
    // replaced or removed.
    return found == hits.end() ? nullptr : &found->second;
}

// A node counts as lying under itself. A negative ancestor matches nothing, so missing bones can
// be passed without a check. It walks nodeParent, which buildLimbs must have filled.
bool Character::liesUnder(int node, int ancestor) const {
    if (ancestor < 0) {
        return false;
    }
    for (int n = node; n >= 0; n = nodeParent[size_t(n)]) {
        if (n == ancestor) {
            return true;
        }
    }
    return false;
}

void Character::buildLimbs() {
    const scene::Model& m = model();
    nodeParent.clear();
    for (const scene::Node& n : m.nodes) {
        nodeParent.push_back(n.parent);
    }
    // The reverse of the skin's joint list: joints {5, 7} give nodeJoint[5] = 0 and nodeJoint[7] =
    // 1, with -1 for nodes that are no joint. Only the first skin is read.
    nodeJoint.assign(m.nodes.size(), -1);
    if (!m.skins.empty()) {
        const std::vector<int32_t>& joints = m.skins[0].joints;
        for (size_t j = 0; j < joints.size(); ++j) {
            if (joints[j] >= 0 && size_t(joints[j]) < m.nodes.size()) {
                nodeJoint[size_t(joints[j])] = int32_t(j);
            }
        }
    }
    const auto parentOf = [&](int n) { return n >= 0 ? nodeParent[size_t(n)] : -1; };
    // A chain (upper, middle, end) when the end's parent's parent is the upper node.
    const auto chain = [&](int32_t* out, int end, int upper) {
        // All three links must fit, otherwise out is left untouched. An extra node between hand
        // and forearm is enough to leave the limb without a chain.
        const int middle = parentOf(end);
        if (end >= 0 && middle >= 0 && upper >= 0 && parentOf(middle) == upper) {
            out[0] = upper;
            out[1] = middle;
            out[2] = end;
        }
    };
    chain(limbChains[0], boneIndex("lHand"), boneIndex("lUpperArm"));
    chain(limbChains[1], boneIndex("rHand"), boneIndex("rUpperArm"));
    // The thighs are the calves' parents: no thigh entry of the bone map is read.
    chain(limbChains[2], boneIndex("lFoot"), parentOf(boneIndex("lCalf")));
    chain(limbChains[3], boneIndex("rFoot"), parentOf(boneIndex("rCalf")));
}

// Sorts each skin sample group into a region: 0 hips, 1 torso, 2-3 feet and calves, 4-5 hands and
// forearms, 6-7 upper arms, 8-9 thighs, 10 none, left before right. Needs the results of
// buildLimbs and the head and pelvis bones.
void Character::classifyRig() {
    const scene::Model& m = model();
    const size_t groups = m.skinSampleGroups.size();
    groupRegion.assign(groups, 10);
    groupLimb.assign(groups, 255);
    const std::vector<int32_t> noJoints;
    const std::vector<int32_t>& joints = m.skins.empty() ? noJoints : m.skins[0].joints;
    jointValues.assign(joints.size(), 0.0f);

    spineChain.clear();
    if (headBone >= 0 && pelvisBone >= 0 && liesUnder(headBone, pelvisBone)) {
        // Climbs from the head's parent to the pelvis, leaving both out, and inserts at the front
        // so that the bone nearest the pelvis comes first, the order applyBend relies on.
        for (int n = nodeParent[size_t(headBone)]; n >= 0 && n != pelvisBone; n = nodeParent[size_t(n)]) {
            spineChain.insert(spineChain.begin(), n);
        }
    }
    const int lowestSpine = spineChain.empty() ? -1 : spineChain.front();

    for (size_t limb = 0; limb < 4; ++limb) {
        limbJoints[limb].clear();
        for (size_t j = 0; j < joints.size(); ++j) {
            // Everything from the chain's end downward counts, so fingers and toes go with their
            // hand or foot.
            if (liesUnder(joints[j], limbChains[limb][2])) {
                limbJoints[limb].push_back(int32_t(j));
            }
        }
    }

    for (size_t g = 0; g < groups; ++g) {
        const scene::SkinGroup& group = m.skinSampleGroups[g];
        const int n = group.node;
        if (n < 0 || size_t(n) >= nodeParent.size()) {
            continue;
        }
        // secondJoint indexes the skin's joint list, so it is turned into a node before it is
        // compared with the hierarchy.
        const int s = group.secondJoint >= 0 && size_t(group.secondJoint) < joints.size()
                          ? joints[size_t(group.secondJoint)]
                          : -1;
        int region = 10;
        for (int k = 0; k < 2; ++k) {
            const int32_t* arm = limbChains[k];
            const int32_t* leg = limbChains[2 + k];
            const int U = arm[0], F = arm[1], H = arm[2], T = leg[0], C = leg[1], P = leg[2];
            // The tests run from the limb's end inward, because a hand also lies under the forearm
            // and the upper arm and would be claimed by them if they came first.
            if (liesUnder(n, P)) {
                region = 2 + k;
            } else if (liesUnder(n, H)) {
                region = 4 + k;
            } else if (liesUnder(n, F)) {
                // Forearm skin shared with the upper arm is elbow skin and goes to the upper arm
                // region.
                region = s >= 0 && U >= 0 && liesUnder(s, U) && !liesUnder(s, F) ? 6 + k : 4 + k;
            } else if (liesUnder(n, U)) {
                // Shoulder skin shared with the spine counts as torso. The arm is tested first,
                // since it may itself hang under the spine.
                region = s < 0 || liesUnder(s, U) ? 6 + k : (lowestSpine >= 0 && liesUnder(s, lowestSpine) ? 1 : 6 + k);
            } else if (C >= 0 && n == C) {
                // Calf and thigh are matched by the exact node, so other nodes hanging from them
                // do not count as leg.
                region = s >= 0 && T >= 0 && liesUnder(s, T) && !liesUnder(s, C) ? 8 + k : 2 + k;
            } else if (T >= 0 && n == T) {
                region = s < 0 || liesUnder(s, T) ? 8 + k : 0;
            }
        }
        // Only groups no limb has claimed get here. Those outside the biped core keep region 10,
        // which the foot lift never reads.
        if (region == 10 && std::regex_match(m.nodes[size_t(n)].name, coreBonePattern())) {
            region = lowestSpine >= 0 && liesUnder(n, lowestSpine) ? 1 : 0;
        }
        groupRegion[g] = uint8_t(region);
        for (uint8_t limb = 0; limb < 4; ++limb) {
            // Stricter than the region: a forearm group has region 4 or 5 but no groupLimb.
            if (liesUnder(n, limbChains[limb][2])) {
                groupLimb[g] = limb;
            }
        }
    }
}

}  // namespace vexa::gameplay
