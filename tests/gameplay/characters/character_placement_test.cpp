#include "character_fixture.h"

#include "models/model_data.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::gameplay {
namespace {

using test::CharacterStage;

// Where the pelvis is drawn: the model stands at position + rootOffset.
Vec3 drawnPelvis(const Character& c) {
    const Mat4& m = c.pose.world[size_t(c.pelvisBone)];
    return c.position + c.rootOffset + Vec3{m.m[12], m.m[13], m.m[14]};
}

float distance(const Vec3& a, const Vec3& b) { return (a - b).length(); }

// The clip-change pattern: root motion taken in, the clip's time set, played, posed, recentred.
void changeClip(Character& c, int clip, float time) {
    c.absorbRootMotion();
    c.clipInfo(clip).runTime = time;
    c.playClip(clip, time);
    c.applyYaw(c.yaw);
    c.recentreRoot();
}

TEST(Placement, AClipChangeKeepsTheDrawnPelvisWhereItWas) {
    CharacterStage stage;
    auto c = stage.make(stage.packAssets("max"));
    c->position = {2.0f, 0.3f, -1.0f};
    const float yaws[] = {0.0f, 0.7f, -2.5f};
    for (float yaw : yaws) {
        c->yaw = yaw;
        changeClip(*c, c->clipOrdinal("guard"), 0.0f);
        const int jump = c->clipOrdinal("jump");
        c->playClip(jump, 0.8f);  // the jump has carried the pelvis forward
        c->applyYaw(yaw);
        const Vec3 before = drawnPelvis(*c);
        const Vec3 placedBefore = c->position;
        changeClip(*c, c->clipOrdinal("punch1"), 0.0f);
        const Vec3 after = drawnPelvis(*c);
        // Across the ground; its height is the new clip's own.
        EXPECT_NEAR(before.x, after.x, 1e-5f) << yaw;
        EXPECT_NEAR(before.z, after.z, 1e-5f) << yaw;
        // The position took the jump's travel in x and z and kept its height.
        EXPECT_EQ(c->position.y, 0.3f);
        EXPECT_GT(distance(c->position, placedBefore), 0.5f) << yaw;
        EXPECT_NEAR(c->position.x + c->rootOffset.x + c->pose.world[size_t(c->pelvisBone)].m[12], after.x, 1e-5f);
    }
}

TEST(Placement, AWalkRestartedAtEachLoopEndNeverJumps) {
    CharacterStage stage;
    auto c = stage.make(stage.packAssets("thug"));  // its walk carries the root (the heroes' walk in place)
    const int walk = c->clipOrdinal("walk");
    const ClipInfo& clip = c->clips[size_t(walk)];
    const float dt = 0.0125f;
    changeClip(*c, walk, clip.start);
    Vec3 last = drawnPelvis(*c);
    float largest = 0.0f;
    int loops = 0;
    for (int step = 0; step < 1000; ++step) {
        ClipInfo& info = c->clipInfo(walk);
        info.runTime += dt;
        if (info.runTime > clip.end) {
            changeClip(*c, walk, clip.start);
            ++loops;
        } else {
            c->playClip(walk, info.runTime);
            c->applyYaw(0.0f);
        }
        const Vec3 now = drawnPelvis(*c);
        largest = std::max(largest, distance(now, last));
        last = now;
    }
    EXPECT_GE(loops, 10);
    // At 0.9 m/s a step moves the pelvis about 11 mm; a restart that jumped would move it 0.9 m.
    EXPECT_LT(largest, 0.03f);
    EXPECT_GT(std::abs(c->position.z), 10.0f);
}

TEST(Placement, ThePoseFinishTurnsTheRootAndZeroesTheModelOffset) {
    CharacterStage stage;
    auto c = stage.make(stage.packAssets("max"));
    c->playClip(c->clipOrdinal("guard"), 0.0f);
    c->applyYaw(0.0f);
    const Vec3 straight = c->bonePosition(c->lHandBone);
    c->modelOffset = {1, 2, 3};
    const float yaw = 0.6f;
    c->applyYaw(yaw);
    EXPECT_EQ(c->yaw, yaw);
    EXPECT_EQ(c->modelOffset.x, 0.0f);
    EXPECT_EQ(c->modelOffset.y, 0.0f);
    EXPECT_EQ(c->modelOffset.z, 0.0f);
    // The root turns about the vertical: x' = x cos + z sin, z' = z cos - x sin.
    const Vec3 turned = c->bonePosition(c->lHandBone);
    EXPECT_NEAR(turned.x, straight.x * std::cos(yaw) + straight.z * std::sin(yaw), 1e-5f);
    EXPECT_NEAR(turned.z, straight.z * std::cos(yaw) - straight.x * std::sin(yaw), 1e-5f);
    EXPECT_NEAR(turned.y, straight.y, 1e-5f);
}

TEST(Placement, TheGripPoseHoldsWhileAWeaponIsHeld) {
    CharacterStage stage;
    auto c = stage.make(stage.packAssets("max"));
    const int guard = c->clipOrdinal("guard");
    c->playClip(guard, 0.0f);
    c->applyYaw(0.0f);
    const Quat free = c->pose.rotations[size_t(c->rHandBone)];
    c->heldWeapon = 3;
    c->playClip(guard, 0.0f);
    c->applyYaw(0.0f);
    const Quat held = c->pose.rotations[size_t(c->rHandBone)];
    EXPECT_GT(std::abs(held.x - free.x), 0.05f);
}

TEST(Placement, TheLowestBodyPointAndTheSlide) {
    CharacterStage stage;
    auto c = stage.make(stage.packAssets("max"));
    c->playClip(c->clipOrdinal("guard"), 0.0f);
    c->applyYaw(0.0f);
    const float feet = std::min(c->bonePosition(c->lFootBone).y, c->bonePosition(c->rFootBone).y);
    EXPECT_FLOAT_EQ(c->lowestBodyY(), feet);
    c->modelOffset.y = 1.0f;
    EXPECT_FLOAT_EQ(c->lowestBodyY(), feet + 1.0f);

    stage.world.worldDt = 0.5f;  // 2 x 0.9 m/s x 0.5 s: 0.9 m a call
    c->position = {0, 0, 0};
    EXPECT_FALSE(c->moveToward({1.0f, 5.0f, -0.5f}, true));
    EXPECT_FLOAT_EQ(c->position.x, 0.9f);
    EXPECT_FLOAT_EQ(c->position.z, -0.5f);
    EXPECT_FLOAT_EQ(c->position.y, 0.9f);
    EXPECT_FALSE(c->moveToward({1.0f, 5.0f, -0.5f}, true));
    EXPECT_TRUE(c->moveToward({1.0f, -3.0f, -0.5f}, true));  // never downward
    EXPECT_FLOAT_EQ(c->position.y, 1.8f);
    EXPECT_TRUE(c->moveToward({1.0f, 9.0f, -0.5f}, false));
}

TEST(Placement, BloodSpraysWithViolence) {
    CharacterStage stage;
    auto c = stage.make(stage.packAssets("max"));
    c->sprayBlood({1, 2, 3}, 0.0f);
    EXPECT_EQ(fx::ParticleEmitter::count(c->bloodEmitter.get()), 50);
    EXPECT_EQ(c->bloodEmitter->position.y, 2.0f);
    EXPECT_NEAR(c->bloodEmitter->direction.z, -std::sqrt(0.5f), 1e-5f);
    stage.services.settings.violence = 0;
    c->sprayBlood({1, 2, 3}, 0.0f);
    EXPECT_EQ(fx::ParticleEmitter::count(c->bloodEmitter.get()), 50);
}

}  // namespace
}  // namespace vexa::gameplay
