// The playroom's kill key on Mr Drug in the pack's room: the first kill knocks him down to his
// transformation and he comes back standing upright; the second defeats him.
#include "script_stage.h"

#include "gameplay/scripts/playroom_script.h"

#include <gtest/gtest.h>

namespace vexa::gameplay {
namespace {

using test::LogCapture;
using test::ScopedEnv;
using test::ScriptStage;

constexpr int kF7 = 64;

TEST(PlayroomBoss, TwoKillsTransformAndDefeatMrDrug) {
    ScopedEnv enemy("VEXA_PLAYROOM_ENEMY", "mrdrug");
    ScriptStage room("playroom");
    room.playing();
    room.stage.step(200);  // past the head-butt window of a fresh boss's counter clocks
    Enemy* boss = room.script<PlayroomScript>().findCurrent(*room.stage);
    ASSERT_NE(boss, nullptr);
    LogCapture log;
    room.press({kF7});
    EXPECT_TRUE(log.contains("playroom: mrdrug killed (falls)")) << log.text();
    EXPECT_TRUE(log.contains("mrdrug knocked down (transformation)")) << log.text();
    for (int i = 0; i < 2400 && !(boss->status == Waiting && boss->life > 0); ++i) room.stage.step(1);
    ASSERT_EQ(boss->status, Waiting);
    EXPECT_EQ(boss->life, 30);
    room.stage.step(40);
    // Back on his feet: the head over the pelvis, the feet on his floor.
    const Vec3 pelvis = boss->bonePosition(boss->pelvisBone);
    const Vec3 head = boss->bonePosition(boss->headBone);
    EXPECT_GT(head.y - pelvis.y, 0.5f);
    EXPECT_NEAR(boss->position.y, boss->groundY, 0.1f);
    room.press({kF7});
    EXPECT_EQ(log.count("playroom: mrdrug killed (falls)"), 2u) << log.text();
    EXPECT_TRUE(log.contains("mrdrug knocked down (final)")) << log.text();
    for (int i = 0; i < 2400 && boss->engaged; ++i) room.stage.step(1);
    EXPECT_TRUE(log.contains("mrdrug dies")) << log.text();
    EXPECT_TRUE(log.contains("mrdrug inactive (defeated)")) << log.text();
}

}  // namespace
}  // namespace vexa::gameplay
