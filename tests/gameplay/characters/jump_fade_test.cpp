/*
 * Checks the short blend that draw starts when the model jumps between two frames. A jump is a
 * clip change or clip time running back together with a pelvis step clearly larger than the
 * previous one. Each case changes the clip, the time or the offset after two still frames, draws
 * once more and reads the blend fields. Two separate tests cover the clip labels and the body
 * height trace.
 */
#include "playroom_fixture.h"

#include "models/model_data.h"
#include "render/render_world.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vexa::gameplay {
namespace {

using test::Playroom;

// A fighter drawn twice in its guard (the previous step known), then a third frame changed by
// the case.
class JumpFade : public ::testing::Test {
protected:
    void SetUp() override {
        c = room.make("max");
        room.world().worldDt = 0.0125f;
        Playroom::standAt(*c, {0, 0, 0}, "guard", 0.2f);
        c->currentTime = 0.2f;
        draw();
        // The first draw only gives a position; the second gives a step, here zero, against which
        // the case's own step is measured.
        draw();
        ASSERT_TRUE(c->hasPelvisPos);
        ASSERT_EQ(c->pelvisStep.y, 0.0f);
    }
    void draw() {
        room.stage.services.renderWorld.clear();
        c->draw(room.stage.services.renderWorld);
    }
    // Moves the placed model without re-posing it.
    void shift(const Vec3& by) { c->modelOffset = c->modelOffset + by; }

    Playroom room;
    std::unique_ptr<test::TestCharacter> c;
};

TEST_F(JumpFade, AClipChangeFadesOnlyBeyondTheLastStep) {
    const int walk = c->clipOrdinal("walk");
    c->currentClip = walk;
    shift({0, 0.01f, 0});
    draw();
    EXPECT_EQ(c->poseBlendLeft, 0.0f);  // 1 cm more than before: no fade
    EXPECT_EQ(c->fadeCheckClip, walk);
    c->currentClip = c->clipOrdinal("guard");
    shift({0, 0.03f, 0});
    draw();  // 3 cm after a 1 cm step: 2 cm beyond
    EXPECT_FLOAT_EQ(c->poseBlendTime, 0.07f);
    // The blend begins one world step short of its full length: 0.07 - 0.0125 = 0.0575 s.
    EXPECT_FLOAT_EQ(c->poseBlendLeft, 0.07f - 0.0125f);
}

TEST_F(JumpFade, TimeRunningBackIsAJumpFromOneThousandthOfASecond) {
    const test::ScopedEnv switchOn("VEXA_TRACE_JUMPFADE", "1");
    test::LogCapture log;
    // Half of a ten-thousandth of a second back is too little to count, so the 5 cm pass without a
    // fade and become the step that the next 10 cm are measured against.
    c->currentTime -= 0.5e-4f;
    shift({0.05f, 0, 0});
    draw();
    EXPECT_EQ(c->poseBlendLeft, 0.0f);
    c->currentTime -= 1e-3f;
    shift({0.1f, 0, 0});  // 10 cm after 5 cm
    draw();
    EXPECT_GT(c->poseBlendLeft, 0.0f);
    EXPECT_TRUE(log.contains("jumpfade: max t=0.0000 guard(0.200) -> guard(0.199) step y +0.0 cm xz 10.0 cm (beyond 0.0, 5.0)"));
}

// A step of 1.5 m is taken as the character being placed elsewhere; blending would drag the body
// across the room.
TEST_F(JumpFade, ARespawnNeverFades) {
    c->currentClip = c->clipOrdinal("walk");
    shift({1.5f, 0, 0});
    draw();
    EXPECT_EQ(c->poseBlendLeft, 0.0f);
}

// A running blend is neither restarted nor shortened. The remembered clip and height must still
// move on, or the first frame after the blend would be compared with a stale one.
TEST_F(JumpFade, NoneWhileABlendRunsButTheCheckFollows) {
    c->poseBlendLeft = 0.05f;
    c->poseBlendTime = 0.2f;
    const int walk = c->clipOrdinal("walk");
    c->currentClip = walk;
    shift({0, 0.05f, 0});
    draw();
    EXPECT_EQ(c->poseBlendLeft, 0.05f);
    EXPECT_EQ(c->poseBlendTime, 0.2f);
    EXPECT_EQ(c->fadeCheckClip, walk);
    EXPECT_FLOAT_EQ(c->fadeCheckY, c->modelOffset.y);
}

TEST(ClipLabel, OutsideTheTableADash) {
    Playroom room;
    auto c = room.make("max");
    const int walk = c->clipOrdinal("walk");
    ASSERT_GE(walk, 0);
    EXPECT_EQ(c->clipLabel(walk), c->clips[size_t(walk)].motion);
    EXPECT_NE(c->clipLabel(walk), "-");
    EXPECT_EQ(c->clipLabel(-1), "-");
    // The count itself is the first ordinal past the table, so both edges are covered.
    EXPECT_EQ(c->clipLabel(c->clipCount()), "-");
}

TEST(BodyLow, TheTraceTellsTheRegionsAndTheLift) {
    const test::ScopedEnv switchOn("VEXA_TRACE_BODYLOW", "1");
    Playroom room;
    auto c = room.make("max");
    // The trace measures skin samples, so the model must have some for the test to mean anything.
    ASSERT_FALSE(c->model().skinSampleAll.empty());
    Playroom::standAt(*c, {2.5f, 0.3f, 0.0f}, "guard");
    room.lift(*c, 1, true, 0.3f);
    test::LogCapture log;
    c->draw(room.stage.services.renderWorld);
    // The texts break off where the figures depend on the model's shape, such as the lift.
    EXPECT_TRUE(log.contains("bodylow: max t=0.0125 clip=guard ct=0.000 floor=0.3000 lift="));
    EXPECT_TRUE(log.contains(" steps=0.3000,0.3000,0.3000,0.3000 at=2.500,"));
    EXPECT_TRUE(log.contains(" bend=0.0 headdiff=0.0 fade=0.000"));
}

}  // namespace
}  // namespace vexa::gameplay
