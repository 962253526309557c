#include "hero_fixture.h"

#include "gameplay/characters/character_def.h"
#include "gameplay/characters/rotations.h"
#include "models/model_data.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Each blend code mixes its own clip at its own time into the pose with the weight left of the
// cross-fade: the combo rows at a blow's hit or end (or the branch time), the hero clips at
// their running time or their end, the jump kicks at the jump's time, 38 nothing.
TEST(HeroPose, EachBlendCodeMixesItsClipAtItsTime) {
    struct Case {
        int code;
        int status;
        int prevCombo;
        int clip;       // a hero clip, or -1 - r for combo row r's clip, or -100 for nothing
        float time;     // 0: the clip's running time; 1: its end; 2: the jump's running time;
                        // 3: the row's blow 1 hit; 4: its end; 5: the branch time
        float weight;
    };
    const Case cases[] = {
        {-3, HeroWaiting, -1, -1 - 2, 3, 0.75f},        {1, HeroWaiting, -1, -1 - 1, 4, 0.75f},
        {1, HeroWaiting, 0, -1 - 1, 5, 0.75f},          {3, HeroWaiting, -1, ClipGuard, 0, 0.75f},
        {4, HeroWaiting, -1, ClipWalk, 0, 0.75f},       {6, HeroWaiting, -1, ClipRun, 0, 0.75f},
        {7, HeroWaiting, -1, ClipRunBlow, 1, 0.75f},    {8, HeroWaiting, -1, ClipJump, 1, 0.75f},
        {10, HeroWaiting, -1, ClipJumpKick2, 2, 0.75f}, {10, HeroJump, -1, ClipJumpKick2, 2, 0.5f},
        {12, HeroWaiting, -1, ClipGuardHold, 1, 0.75f}, {13, HeroWaiting, -1, ClipGuardHoldBack, 1, 0.75f},
        {20, HeroWaiting, -1, ClipHoldJump, 0, 0.75f},  {23, HeroWaiting, -1, ClipHitDown, 0, 0.75f},
        {38, HeroWaiting, -1, -100, 0, 0.0f},
    };
    for (const Case& c : cases) {
        HeroWorld w;
        Hero& h = w.hero(w.pack("max"));
        // Every clip stands a third of the way in; the rows at their blow 1.
        for (ClipInfo& info : h.clips) info.runTime = info.start + (info.end - info.start) / 3.0f;
        for (int r = 0; r < 5; ++r) h.comboRowState[r].blow = 1;
        h.status = c.status;
        h.prevCombo = c.prevCombo;
        h.branchTime = 0.17f;
        h.blendFrom = c.code;
        h.blendProgress = 0.25f;
        // The pose the clips blend into: lying after a fall, far from every clip blended.
        const ClipInfo& lying = h.clips[size_t(h.clipIds[ClipFallForward])];
        h.playClip(h.clipIds[ClipFallForward], lying.end);
        scene::Pose expected = h.pose;
        if (c.clip != -100) {
            const int row = -1 - c.clip;
            const int clip = c.clip >= 0 ? h.clipIds[c.clip] : h.comboClipIds[row];
            ASSERT_GE(clip, 0) << c.code;
            const ClipInfo& info = h.clips[size_t(clip)];
            const float times[6] = {info.runTime,
                                    info.end,
                                    h.clips[size_t(h.clipIds[ClipJump])].runTime,
                                    c.clip < 0 ? h.combos[size_t(row)].blows[1].hit : 0.0f,
                                    c.clip < 0 ? h.combos[size_t(row)].blows[1].end : 0.0f,
                                    h.branchTime};
            h.model().blendAnimation(h.model().animations[size_t(info.animIndex)], times[int(c.time)], c.weight,
                                     expected);
        }
        float moved = 0.0f;  // how far the blend takes the pose from lying
        for (size_t i = 0; i < expected.rotations.size(); ++i) {
            moved = std::max(moved, 1.0f - std::abs(quatDot(h.pose.rotations[i], expected.rotations[i])));
        }
        EXPECT_EQ(moved > 1e-4f, c.clip != -100) << "code " << c.code;
        h.blendPreviousClip();
        for (size_t i = 0; i < expected.rotations.size(); ++i) {
            ASSERT_NEAR(std::abs(quatDot(h.pose.rotations[i], expected.rotations[i])), 1.0f, 1e-5f)
                << "code " << c.code << " node " << i;
        }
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
