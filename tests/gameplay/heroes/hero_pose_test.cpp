#include "hero_fixture.h"

#include "gameplay/characters/character_def.h"
#include "gameplay/characters/rotations.h"
#include "models/model_data.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::gameplay {
namespace {

using test::HeroWorld;

// The turn that takes `from` to `to`, as an angle about the bone's own x axis.
float turnAboutX(const Quat& from, const Quat& to) {
    const Quat d = quatMultiply(quatConjugate(from), to);
    EXPECT_NEAR(d.y, 0.0f, 1e-5f);
    EXPECT_NEAR(d.z, 0.0f, 1e-5f);
    return 2.0f * std::atan2(d.x, d.w);
}

TEST(HeroPose, TheHeadTurnSharesItsAngleWithTheNeck) {
    HeroWorld w;
    Hero& h = w.hero(w.pack("max"));
    ASSERT_GE(h.neckBone, 0);
    const Quat head = h.pose.rotations[size_t(h.headBone)];
    const Quat neck = h.pose.rotations[size_t(h.neckBone)];
    h.headYaw = h.facing + 2.0f;
    h.poseHeadAndYaw();
    EXPECT_NEAR(turnAboutX(neck, h.savedNeckRotation), 0.3f, 1e-5f);
    EXPECT_NEAR(turnAboutX(head, h.savedHeadRotation), 0.9f, 1e-5f);
    // The pose keeps its unturned rotations once the matrices are made.
    EXPECT_FLOAT_EQ(h.pose.rotations[size_t(h.headBone)].x, head.x);

    Hero& noNeck = w.hero(w.variant("max", [](CharacterDef& d) { d.bones.erase("neck"); }));
    ASSERT_EQ(noNeck.neckBone, -1);
    const Quat unturned = noNeck.pose.rotations[size_t(noNeck.headBone)];
    noNeck.headYaw = noNeck.facing + 2.0f;
    noNeck.poseHeadAndYaw();
    EXPECT_NEAR(turnAboutX(unturned, noNeck.savedHeadRotation), 1.2f, 1e-5f);
}

TEST(HeroPose, TheHeadTurnWrapsOnce) {
    HeroWorld w;
    Hero& h = w.hero(w.variant("max", [](CharacterDef& d) { d.bones.erase("neck"); }));
    h.facing = -3.0f;
    h.headYaw = 3.0f;
    const Quat unturned = h.pose.rotations[size_t(h.headBone)];
    h.poseHeadAndYaw();
    EXPECT_NEAR(turnAboutX(unturned, h.savedHeadRotation), -0.2832f, 1e-4f);
}

TEST(HeroPose, AFinishedCrossFadeBlendsNothing) {
    HeroWorld w;
    Hero& a = w.hero(w.pack("max"));
    Hero& b = w.hero(w.pack("max"));
    for (Hero* h : {&a, &b}) {
        h->playClip(h->clipIds[ClipGuard], 0.3f);
        h->rootOffset = {0.25f, 0.0f, -0.5f};
        h->blendProgress = 1.0f;
    }
    a.blendFrom = 4;  // the walk, were the fade running
    b.blendFrom = 38;
    a.finishPose();
    b.finishPose();
    EXPECT_FLOAT_EQ(a.rootOffset.x, 0.25f);
    EXPECT_FLOAT_EQ(a.rootOffset.z, -0.5f);
    for (size_t i = 0; i < a.pose.rotations.size(); ++i) {
        EXPECT_FLOAT_EQ(a.pose.rotations[i].x, b.pose.rotations[i].x) << i;
    }
    // While it runs, the walk is mixed in and the root follows the pelvis.
    a.playClip(a.clipIds[ClipGuard], 0.3f);
    a.blendProgress = 0.5f;
    a.finishPose();
    EXPECT_NE(a.rootOffset.x, 0.25f);
    EXPECT_FLOAT_EQ(a.rootOffset.x, -a.bonePosition(a.pelvisBone).x);
}

TEST(HeroPose, TheHoldRowAtBlowZeroBlendsItsLastBlowsEnd) {
    HeroWorld w;
    Hero& h = w.hero(w.pack("max"));
    const int row = 2;  // two blows
    ASSERT_EQ(h.combos[row].blows.size(), 2u);
    h.comboRowState[row].blow = 0;
    h.blendProgress = 0.0f;  // the whole weight
    h.playClip(h.clipIds[ClipGuard], 0.0f);
    h.blendHoldComboRow(row);
    scene::Pose expected = h.pose;
    const int anim = h.clips[size_t(h.comboClipIds[row])].animIndex;
    h.model().sample(h.model().animations[size_t(anim)], h.combos[row].blows[1].end, expected);
    for (size_t i = 0; i < expected.rotations.size(); ++i) {
        EXPECT_NEAR(std::abs(quatDot(h.pose.rotations[i], expected.rotations[i])), 1.0f, 1e-5f) << i;
    }
}

TEST(HeroPose, TurningAboutTheBodyKeepsThePelvisInPlace) {
    HeroWorld w;
    w.services.context.gameplayChanges.turnAboutBody = true;
    Hero& h = w.hero(w.pack("max"), {1, 0, 2});
    w.step(h, 1);
    const Vec3 start = h.pelvisPosition;
    h.wantedFacing = 1.5f;
    for (int i = 0; i < 40; ++i) {
        w.step(h, 1);
        EXPECT_NEAR(h.pelvisPosition.x, start.x, 1e-3f) << i;
        EXPECT_NEAR(h.pelvisPosition.z, start.z, 1e-3f) << i;
    }
    EXPECT_FLOAT_EQ(h.facing, 1.5f);
}

// The chain hangs from the head: a head turn alone leaves its world turn as it was, the spring
// step writes its rotations for the drawing, and the pose keeps the chain's rest rotations.
TEST(HeroPose, AHeadTurnLeavesTheSprungChainsWorldTurn) {
    test::HeadlessServices::Options remade;
    remade.overlay = true;  // its max's ponytail counters the whole head turn
    HeroWorld w(remade);
    w.world.worldDt = 0.0125f;
    Hero& still = w.hero(w.pack("max"));
    Hero& turned = w.hero(w.pack("max"));
    ASSERT_EQ(still.springChains.size(), 1u);
    ASSERT_EQ(still.springChains[0].counter, 1.0f);
    const int root = still.springChains[0].nodes[0];
    const Quat rest = turned.pose.rotations[size_t(root)];
    still.headYaw = still.facing;
    turned.headYaw = turned.facing + 1.0f;
    still.poseHeadAndYaw();
    turned.poseHeadAndYaw();
    const Quat a = quatFromMatrix(still.pose.world[size_t(root)]);
    const Quat b = quatFromMatrix(turned.pose.world[size_t(root)]);
    EXPECT_GT(std::fabs(quatDot(a, b)), 1.0f - 1e-6f);
    const Quat headA = quatFromMatrix(still.pose.world[size_t(still.headBone)]);
    const Quat headB = quatFromMatrix(turned.pose.world[size_t(turned.headBone)]);
    EXPECT_LT(std::fabs(quatDot(headA, headB)), 0.99f);
    EXPECT_EQ(turned.springOutput.size(), turned.springChains[0].nodes.size());
    EXPECT_FLOAT_EQ(turned.pose.rotations[size_t(root)].w, rest.w);
    EXPECT_FLOAT_EQ(turned.pose.rotations[size_t(root)].x, rest.x);
}

}  // namespace
}  // namespace vexa::gameplay
