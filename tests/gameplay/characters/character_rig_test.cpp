/*
 * Checks how a character maps a model's nodes to named bones, limb chains, a spine chain and body
 * regions, and how its bone queries answer. A test either writes a small rig, changed for its
 * case, and loads it with a bone map wrapped by withBones, or takes the pack's max. In the written
 * rigs a node's index is its place in the bone list, which some checks use directly.
 */
#include "character_fixture.h"

#include "models/model_data.h"

#include <gtest/gtest.h>

namespace vexa::gameplay {
namespace {

using nlohmann::json;
using test::CharacterStage;
using test::RigDesc;

// Holds just an id and the bone map, so the results come from the bones and the rig.
json withBones(const json& bones) { return {{"id", "rig"}, {"bones", bones}}; }

// The region of the first skin group whose dominant joint sits on that node and whose second
// joint is second (a node index, or -1).
int regionOf(const Character& c, const std::string& node, int second) {
    const scene::Model& m = c.model();
    const int n = m.findNode(node);
    for (size_t g = 0; g < m.skinSampleGroups.size(); ++g) {
        const scene::SkinGroup& group = m.skinSampleGroups[g];
        // secondJoint is an index into the skin's joint list, while second is a node index, so it
        // is translated before the comparison. A group without a second joint becomes -1.
        const int s = group.secondJoint >= 0 ? m.skins[0].joints[size_t(group.secondJoint)] : -1;
        if (group.node == n && s == second) {
            return c.groupRegion[g];
        }
    }
    // The test fails here with the node's name; the -1 returned matches none of the regions
    // expected below.
    ADD_FAILURE() << "no group on " << node;
    return -1;
}

TEST(Rig, BonesAreMappedIgnoringCase) {
    CharacterStage stage;
    json bones = test::bipedBones();
    bones["lHand"] = "bip01 l hand";
    bones["rHand"] = "";
    // A name that no node bears leaves the bone at -1, just like a key the map does not have.
    bones["head"] = "NoSuchNode";
    auto c = stage.make(stage.assets(withBones(bones), test::writeRig(stage.dir.path(), "rig", test::bipedRig())));
    EXPECT_EQ(c->lHandBone, c->model().findNode("BIP01 L Hand"));
    EXPECT_GE(c->lHandBone, 0);
    EXPECT_EQ(c->boneIndex("lHand"), c->lHandBone);
    EXPECT_EQ(c->rHandBone, -1);
    EXPECT_EQ(c->headBone, -1);
    EXPECT_EQ(c->boneIndex("unmapped"), -1);
}

// The chains come in the order left arm, right arm, left leg, right leg, each from the body
// outward. The bone map names no forearm or thigh, so these are found as the parents of the hands
// and calves.
TEST(Rig, TheFourLimbChains) {
    CharacterStage stage;
    auto c = stage.make(stage.assets(withBones(test::bipedBones()), test::writeRig(stage.dir.path(), "rig", test::bipedRig())));
    const scene::Model& m = c->model();
    const int expected[4][3] = {
        {m.findNode("BIP01 L UpperArm"), m.findNode("BIP01 L Forearm"), m.findNode("BIP01 L Hand")},
        {m.findNode("BIP01 R UpperArm"), m.findNode("BIP01 R Forearm"), m.findNode("BIP01 R Hand")},
        {m.findNode("BIP01 L Thigh"), m.findNode("BIP01 L Calf"), m.findNode("BIP01 L Foot")},
        {m.findNode("BIP01 R Thigh"), m.findNode("BIP01 R Calf"), m.findNode("BIP01 R Foot")},
    };
    for (int limb = 0; limb < 4; ++limb) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(c->limbChains[limb][k], expected[limb][k]) << limb << " " << k;
        }
    }
    // The spine chain takes in the neck and stops before the head.
    EXPECT_EQ(c->spineChain, (std::vector<int32_t>{m.findNode("BIP01 Spine"), m.findNode("BIP01 Neck")}));
    // limbJoints holds skin joint indexes, not nodes, hence the step through nodeJoint. The hand
    // is the only joint listed for this arm.
    EXPECT_EQ(c->limbJoints[0], (std::vector<int32_t>{c->nodeJoint[size_t(expected[0][2])]}));
    EXPECT_EQ(c->nodeParent[size_t(expected[2][1])], expected[2][0]);
}

// Breaks the left arm in the tree and the left leg in the bone map, and leaves the right side
// whole for comparison.
TEST(Rig, ChainsNeedParentAndChild) {
    CharacterStage stage;
    RigDesc rig = test::bipedRig();
    rig.bones[8].parent = 6;  // the left hand hangs under the upper arm: no forearm between
    json bones = test::bipedBones();
    bones.erase("lCalf");      // the thigh comes only from the calf's parent
    auto c = stage.make(stage.assets(withBones(bones), test::writeRig(stage.dir.path(), "rig", rig)));
    for (int k = 0; k < 3; ++k) {
        // A chain that cannot be completed is -1 in all three places, never half filled, even
        // though the hand and the upper arm exist.
        EXPECT_EQ(c->limbChains[0][k], -1);
        EXPECT_EQ(c->limbChains[2][k], -1);
    }
    // The foot itself stays mapped; only its chain is lost.
    EXPECT_GE(c->lFootBone, 0);
    EXPECT_GE(c->limbChains[3][0], 0);
    EXPECT_TRUE(c->limbJoints[0].empty());
}

// A group's region depends on its second joint as well as its node. The left forearm alone is
// region 4, but where it blends toward the upper arm it is 6; the right forearm blending toward
// the hand stays at 5.
TEST(Rig, BodyRegionsOfTheSkinGroups) {
    CharacterStage stage;
    auto c = stage.make(stage.assets(withBones(test::bipedBones()), test::writeRig(stage.dir.path(), "rig", test::bipedRig())));
    const scene::Model& m = c->model();
    // The left forearm's box blends toward the upper arm, the right one's toward the hand.
    EXPECT_EQ(regionOf(*c, "BIP01 L Forearm", m.findNode("BIP01 L UpperArm")), 6);
    EXPECT_EQ(regionOf(*c, "BIP01 R Forearm", m.findNode("BIP01 R Hand")), 5);
    EXPECT_EQ(regionOf(*c, "BIP01 L Forearm", -1), 4);
    EXPECT_EQ(regionOf(*c, "BIP01 L Hand", -1), 4);
    EXPECT_EQ(regionOf(*c, "BIP01 R UpperArm", -1), 7);
    EXPECT_EQ(regionOf(*c, "BIP01 L Foot", -1), 2);
    EXPECT_EQ(regionOf(*c, "BIP01 R Calf", -1), 3);
    EXPECT_EQ(regionOf(*c, "BIP01 L Thigh", -1), 8);
    EXPECT_EQ(regionOf(*c, "BIP01 Pelvis", -1), 0);
    EXPECT_EQ(regionOf(*c, "BIP01 Spine", -1), 1);
    EXPECT_EQ(regionOf(*c, "BIP01 Head", -1), 1);
    const std::map<std::string, int> limbs = {
        {"BIP01 L Hand", 0}, {"BIP01 R Hand", 1}, {"BIP01 L Foot", 2}, {"BIP01 R Foot", 3}};
    for (size_t g = 0; g < m.skinSampleGroups.size(); ++g) {
        const std::string& name = m.nodes[size_t(m.skinSampleGroups[g].node)].name;
        const auto found = limbs.find(name);
        // Limb numbers follow the order of the limb chains. Only groups on a hand or foot have
        // one; the others, forearms and calves included, hold 255.
        EXPECT_EQ(c->groupLimb[g], found == limbs.end() ? 255 : found->second) << name;
    }
}

TEST(Rig, CoreBonesByName) {
    CharacterStage stage;
    RigDesc rig;
    rig.bones = {
        {"BIP01", -1, {0, 1, 0}, false},
        {"BIP01 Pelvis", 0, {0, 0, 0}},
        {"BIP01 Spine", 1, {0, 0.1f, 0}},
        {"bip01 spine2", 2, {0, 0.2f, 0}},
        {"BIP01 Head", 3, {0, 0.3f, 0}},
        {"BIP01 SPINE2", 1, {0.3f, 0, 0}},  // beside the spine chain, not under it
        {"BIP01 NECK1", 0, {0.5f, 0, 0}},
        {"BIP01 L TOE0", 0, {0.7f, 0, 0}},
    };
    // Skin groups are made only under this flag; without it regionOf would find nothing and the
    // loop below would check nothing.
    rig.extras = {{"heightFromClip", true}};
    auto c = stage.make(stage.assets(withBones(test::bipedBones()), test::writeRig(stage.dir.path(), "rig", rig)));
    EXPECT_EQ(regionOf(*c, "bip01 spine2", -1), 1);
    const scene::Model& m = c->model();
    // Goes by node index because nodes 3 and 5 have the same name but for its case.
    for (size_t g = 0; g < m.skinSampleGroups.size(); ++g) {
        const int node = m.skinSampleGroups[g].node;
        // The name alone does not decide. Node 3 lies between the spine and the head and gets
        // region 1, while node 5 bears the same name but hangs from the pelvis and gets 0.
        if (node == 5) {
            EXPECT_EQ(c->groupRegion[g], 0);
        } else if (node == 6) {
            EXPECT_EQ(c->groupRegion[g], 0);
        } else if (node == 7) {
            EXPECT_EQ(c->groupRegion[g], 10);
        }
    }
}

TEST(Rig, BoneQueriesAddTheModelOffset) {
    CharacterStage stage;
    auto c = stage.make(stage.packAssets("max"));
    c->applyYaw(0.0f);
    // Set after applyYaw, because applyYaw puts the offset back to zero.
    c->modelOffset = {1, 2, 3};
    // Index -1 stands for the model's origin, so the answer is the offset alone, and the matrix
    // below is an identity carrying that offset.
    const Vec3 origin = c->bonePosition(-1);
    EXPECT_EQ(origin.x, 1.0f);
    EXPECT_EQ(origin.y, 2.0f);
    EXPECT_EQ(origin.z, 3.0f);
    const Mat4 none = c->nodeWorldMatrix(-1);
    EXPECT_EQ(none.m[12], 1.0f);
    EXPECT_EQ(none.m[0], 1.0f);
    const Vec3 hand = c->bonePosition(c->rHandBone);
    EXPECT_FLOAT_EQ(hand.x, c->pose.world[size_t(c->rHandBone)].m[12] + 1.0f);
    // The hold point and the hand carry an offset: the weapon sits there, in the hand's frame.
    const int hold = c->model().findNode("BIP01 R Hand hold");
    ASSERT_GE(hold, 0);
    EXPECT_TRUE(c->hasModelNode(hold));
    EXPECT_TRUE(c->hasModelNode(c->rHandBone));
    EXPECT_FALSE(c->hasModelNode(c->lHandBone));
    EXPECT_FALSE(c->hasModelNode(-1));
    EXPECT_FALSE(c->hasModelNode(100000));
    const Mat4 held = c->boneMatrix(hold);
    const Mat4 plain = c->nodeWorldMatrix(hold);
    // holdOffset is multiplied on the right, so it acts in the node's own frame. boneMatrix
    // includes it and nodeWorldMatrix does not.
    const Mat4 expected = plain * c->model().nodes[size_t(hold)].holdOffset;
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(held.m[i], expected.m[i]);
    }
    // Makes sure the hold offset really moves the point; with an identity offset the loop above
    // would prove nothing.
    EXPECT_NE(held.m[13], plain.m[13]);
}

TEST(Rig, MaxsGroupsGetTheirRegions) {
    CharacterStage stage;
    auto c = stage.make(stage.packAssets("max"));
    const scene::Model& m = c->model();
    const std::map<std::string, int> expected = {
        {"BIP01 Pelvis", 0},     {"BIP01 Spine", 1},      {"BIP01 Head", 1},       {"BIP01 L Foot", 2},
        {"BIP01 R Toe0", 3},     {"BIP01 L Hand", 4},     {"BIP01 R Hand", 5},     {"BIP01 L Clavicle", 1},
        {"BIP01 R Calf", 3},     {"BIP01 L Thigh", 8},    {"BIP01 R Thigh", 9},    {"BIP01 Spine1", 1},
    };
    std::map<std::string, bool> seen;
    for (size_t g = 0; g < m.skinSampleGroups.size(); ++g) {
        const std::string& name = m.nodes[size_t(m.skinSampleGroups[g].node)].name;
        const auto found = expected.find(name);
        // Blended groups are passed over, since a second joint can change the region.
        if (found != expected.end() && m.skinSampleGroups[g].secondJoint < 0) {
            EXPECT_EQ(c->groupRegion[g], found->second) << name;
            seen[name] = true;
        }
    }
    // Every listed bone must have turned up, or a name gone from the model would simply go
    // unchecked.
    EXPECT_EQ(seen.size(), expected.size());
    EXPECT_EQ(c->spineChain.size(), 3u);  // spine, spine1, neck
}

}  // namespace
}  // namespace vexa::gameplay
