// The enemy's pose finish: the spine lean of a wounded enemy, the clip cross-fade, the head
// turn, the turned drawing of Turning, the spare clip record, blood and the flash records.
#include "enemy_arena.h"

#include "core/settings/settings.h"
#include "gameplay/characters/rotations.h"
#include "gameplay/heroes/hero.h"
#include "models/model_data.h"
#include "render/hit_flash_record.h"
#include "render/render_world.h"
#include "state/game_context.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

// Compares component by component, so q and -q, though the same rotation, count as different. A
// size mismatch ends only this helper, not the calling test.
void expectSameRotations(const scene::Pose& a, const scene::Pose& b, float tolerance = 1e-5f) {
    ASSERT_EQ(a.rotations.size(), b.rotations.size());
    for (size_t i = 0; i < a.rotations.size(); ++i) {
        EXPECT_NEAR(a.rotations[i].w, b.rotations[i].w, tolerance) << i;
        EXPECT_NEAR(a.rotations[i].x, b.rotations[i].x, tolerance) << i;
        EXPECT_NEAR(a.rotations[i].y, b.rotations[i].y, tolerance) << i;
        EXPECT_NEAR(a.rotations[i].z, b.rotations[i].z, tolerance) << i;
    }
}

TEST(EnemyPose, SpineLeanGrowsAsLifeDrops) {
    EnemyArena arena;
    Enemy& e = arena.add({-2.0f, 0.0f, 0.0f});
    ASSERT_GE(e.spineBone, 0);
    // The lean scales with the life missing out of 60: life 60 gives a = 0 and leaves the sampled
    // spine as it is, life 0 gives the full half angle, 1 * -0.3927 * 0.5 = -0.19635.
    for (const int life : {60, 0}) {
        e.life = life;
        e.playClip(e.clipIds.guard, 0.3f);
        // Read between the two calls, because applyFacing turns this same rotation in place.
        const Quat sampled = e.pose.rotations[size_t(e.spineBone)];
        e.applyFacing();
        const float a = (1.0f - float(life) / 60.0f) * -0.3927f * 0.5f;
        // The thug's spine "leanTurn" maps the lean axis (0, -0.7, 0) onto this rig's -x.
        const Vec3 axis = e.leanTurnVector(e.spineLeanAxis);
        EXPECT_FLOAT_EQ(axis.x, -0.7f);
        // The axis goes in at its length of 0.7, not normalised, so the expected value has to be
        // built the same way. The lean is the right-hand factor; swapping the two gives another
        // rotation.
        const Quat expected =
            life == 60 ? sampled : quatMultiply(sampled, Quat{std::cos(a), std::sin(a) * axis.x, std::sin(a) * axis.y, std::sin(a) * axis.z});
        const Quat got = e.pose.rotations[size_t(e.spineBone)];
        EXPECT_FLOAT_EQ(got.w, expected.w) << life;
        EXPECT_FLOAT_EQ(got.x, expected.x) << life;
    }
    EXPECT_FLOAT_EQ(2.0f * std::acos(std::cos(-0.3927f * 0.5f)), 0.3927f);
}

TEST(EnemyPose, TheFadeShowsTheOldClipAtWeightZeroAndTheNewAtOne) {
    EnemyArena arena;
    Enemy& e = arena.add({-2.0f, 0.0f, 0.0f});
    scene::Pose walk = e.pose;
    e.model().sample(e.model().animations[size_t(e.clipInfo(e.clipIds.walk).animIndex)], 0.3f, walk);
    scene::Pose guard = e.pose;
    e.model().sample(e.model().animations[size_t(e.clipInfo(e.clipIds.guard).animIndex)], 0.0f, guard);
    // The fade samples the old clip at that clip's own runTime, so it must match the 0.3 used for
    // the walk pose above.
    e.clipInfo(e.clipIds.walk).runTime = 0.3f;
    e.blendFromClip = e.clipIds.walk;
    // 1.7 checks that a weight past 1 still shows the plain guard pose instead of overshooting it.
    for (const float w : {0.0f, 1.0f, 1.7f}) {
        e.blendWeight = w;
        // stepPoseBlend leaves its result in e.pose, so each round has to sample the guard afresh
        // first.
        e.playClip(e.clipIds.guard, 0.0f);
        e.stepPoseBlend();
        expectSameRotations(e.pose, w == 0.0f ? walk : guard);
    }
    // A frozen step-turn pose stands in for the old clip.
    e.blendFromPose = walk;
    // The flag selects blendFromPose as the source. It survives a step at weight 0 and is cleared
    // by the step that finds the weight at 1.
    e.poseBlendPending = 1;
    e.blendWeight = 0.0f;
    e.playClip(e.clipIds.guard, 0.0f);
    e.stepPoseBlend();
    expectSameRotations(e.pose, walk);
    EXPECT_TRUE(e.poseBlendPending);
    e.blendWeight = 1.0f;
    e.stepPoseBlend();
    EXPECT_FALSE(e.poseBlendPending);
}

TEST(EnemyPose, HeadTurnStaysWithinItsLimitAndRelaxesToZero) {
    EnemyArena arena;
    arena.stage->context->gameplayChanges.guardStepTurn = true;
    Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, 0.0f, json{{"guardTurn", {{"deadZone", 20}, {"headLimit", 30}}}});
    e.wantedFacing = e.facing = 0.0f;
    // Facing 0 looks along -z and the hero stands along +x, a quarter turn off and beyond the
    // head's limit, so the angle should settle at the limit itself.
    arena.hero().pelvisPosition = {0.0f, 1.0f, 0.0f};  // 2 m to the side, at a right angle
    arena.step(1);
    float largest = 0.0f;
    for (int i = 0; i < 200; ++i) {
        e.wantedFacing = e.facing;  // keep the body still: only the head looks
        e.stepHeadTurn();
        // The arena is not stepped in this loop, so the measurements of the heroes are refreshed
        // by hand.
        e.measureHeroes();
        largest = std::max(largest, std::fabs(e.headTurnAngle));
    }
    EXPECT_LE(largest, e.headTurn.limit + 1e-6f);
    EXPECT_NEAR(std::fabs(e.headTurnAngle), e.headTurn.limit, 1e-3f);
    // A sleeping enemy stops looking at the hero. The angle has to reach exactly 0, not just come
    // near it, within 400 steps.
    e.status = Sleeping;
    for (int i = 0; i < 400 && e.headTurnAngle != 0.0f; ++i) e.stepHeadTurn();
    EXPECT_EQ(e.headTurnAngle, 0.0f);
}

TEST(EnemyPose, TurningIsDrawnHalfATurnBack) {
    EnemyArena arena;
    Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, 0.5f);
    e.status = Turning;
    e.applyFacing();
    // The half turn is added without wrapping: 0.5 + 3.1416 = 3.6416. Back in Waiting the yaw is
    // 0.5 again, since it is worked out from the facing on each call.
    EXPECT_FLOAT_EQ(e.yaw, 0.5f + 3.1416f);
    e.status = Waiting;
    e.applyFacing();
    EXPECT_FLOAT_EQ(e.yaw, 0.5f);
}

TEST(EnemyPose, TheSpareClipRecordIsResetEachTime) {
    EnemyArena arena;
    Enemy& e = arena.add({-2.0f, 0.0f, 0.0f});
    // An index outside the clips, -1 or clipCount(), yields a writable spare record that is reset
    // on every such call. What is written here is gone by the next lookup, so nothing may be kept
    // in it.
    e.clipInfo(-1).runTime = 4.0f;
    e.clipInfo(-1).animIndex = 3;
    EXPECT_EQ(e.clipInfo(-1).animIndex, -1);
    EXPECT_EQ(e.clipInfo(-1).runTime, 0.0f);
    EXPECT_EQ(e.clipInfo(e.clipCount()).runTime, 0.0f);
}

TEST(EnemyPose, BloodFollowsTheViolenceSetting) {
    for (const auto& [violence, particles] : {std::pair{0, 0}, std::pair{2, 40}}) {
        EnemyArena arena;
        arena.stage->context->settings->violence = violence;
        Enemy& e = arena.add({-2.0f, 0.0f, 0.0f});
        e.sprayBlood(Vec3{0, 1, 0}, 0.0f);
        EXPECT_EQ(fx::ParticleEmitter::count(e.bloodEmitter.get()), particles) << violence;
    }
}

TEST(EnemyPose, DrawEffectsAppendsTheHitAndBlowFlashes) {
    EnemyArena arena;
    Enemy& e = arena.add({-2.0f, 0.0f, 1.0f});
    // The flash times are ages, not time left: 0.1 is still within the hit flash's life of 0.28.
    e.flashTime = 0.1f;
    e.flashKind = 2;
    e.flashPos = {1, 2, 3};
    e.blowFlashTime = 0.05f;
    e.blowFlashPos = {4, 5, 6};
    render::RenderWorld out;
    e.drawEffects(out);
    ASSERT_EQ(out.hitFlashes.size(), 2u);
    const render::HitFlashRecord hit = render::HitFlashRecord::unpack(out.hitFlashes[0]);
    const render::HitFlashRecord blow = render::HitFlashRecord::unpack(out.hitFlashes[1]);
    EXPECT_EQ(hit.owner, &e);
    EXPECT_EQ(hit.kind, 0);
    // The enemy's flashKind travels as the record's style; the record's kind only tells a hit
    // flash (0) from a blow flash (1).
    EXPECT_EQ(hit.style, 2);
    EXPECT_EQ(hit.lit, 1);
    EXPECT_FLOAT_EQ(hit.life, 0.28f);
    EXPECT_FLOAT_EQ(hit.age, 0.1f);
    EXPECT_FLOAT_EQ(hit.point.z, 3.0f);
    // groundY includes the model's translationY, so taking it off gives the height of the floor
    // itself.
    EXPECT_FLOAT_EQ(hit.ground, e.groundY - e.def().translationY);
    EXPECT_EQ(blow.kind, 1);
    EXPECT_EQ(blow.style, 3);
    EXPECT_EQ(blow.lit, 0);
    EXPECT_FLOAT_EQ(blow.point.x, 4.0f);
    for (const render::HitFlashRecord& r : {hit, blow}) {
        EXPECT_FLOAT_EQ(r.ownerPosition.x, e.position.x);
        EXPECT_FLOAT_EQ(r.ownerPosition.z, e.position.z);
        EXPECT_EQ(r.values[0], 0.0f);
    }
    // An age equal to the life already counts as over, and 1e9 lies far past it. The list is
    // cleared because drawEffects only appends.
    e.flashTime = 0.28f;
    e.blowFlashTime = 1e9f;
    out.hitFlashes.clear();
    e.drawEffects(out);
    EXPECT_TRUE(out.hitFlashes.empty());
}

TEST(EnemyPose, LandingDustAtFiveBonesForItsTime) {
    EnemyArena arena;
    Enemy& e = arena.add({-2.0f, 0.0f, 0.0f});
    e.startLandingDust();
    EXPECT_EQ(e.dustCount, 5);
    EXPECT_EQ(e.dustTime, 0.0f);
    // At 0.0125 s a step, 40 steps make 0.5 s, well past the dust's 0.35 s. A clock that kept
    // running would break the upper bound, which allows one step of overshoot.
    arena.step(40);
    EXPECT_GE(e.dustTime, 0.35f);
    EXPECT_LT(e.dustTime, 0.35f + 0.0126f);  // the clock stops once the dust is over
}

}  // namespace
}  // namespace vexa::gameplay
