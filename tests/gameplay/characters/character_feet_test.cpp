#include "playroom_fixture.h"

#include "gameplay/characters/rotations.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace vexa::gameplay {
namespace {

using test::Playroom;

constexpr float kDt = 0.0125f;

TEST(FootLift, WithoutTheClipHeightTheFloorsAreTheGround) {
    test::CharacterStage stage;
    test::RigDesc rig = test::bipedRig();
    rig.extras = nlohmann::json::object({{"motionBlur", nlohmann::json::object()}});
    auto c = stage.make(stage.assets({{"id", "rig"}, {"bones", test::bipedBones()}},
                                     test::writeRig(stage.dir.path(), "rig", rig)));
    ASSERT_FALSE(c->heightFromClip);
    c->poseBlendLeft = 0.1f;
    stage.world.worldDt = kDt;
    c->liftFeet(true, 0.75f, true);
    EXPECT_EQ(c->floorY, 0.75f);
    for (float f : c->limbFloorY) {
        EXPECT_EQ(f, 0.75f);
    }
    EXPECT_EQ(c->poseBlendLeft, 0.1f);
    EXPECT_FALSE(c->footLiftActive);
}

TEST(FootLift, TheSwitchKeepsEveryLiftAtZeroButTheFloorFollowsTheFeet) {
    const test::ScopedEnv switchOn("VEXA_NO_FOOT_LIFT", "1");
    Playroom room;
    auto c = room.make("max");
    // Sunk half a metre under the low step: without the switch the body, hands and spine would lift.
    Playroom::standAt(*c, {2.5f, -0.2f, 0.0f}, "guard");
    room.lift(*c, 20, true, 1.0f);
    EXPECT_FLOAT_EQ(c->floorY, 0.3f);  // the feet's floor, below the ground asked for
    EXPECT_EQ(c->drawLift, 0.0f);
    EXPECT_FALSE(c->bendActive);
    EXPECT_FALSE(c->footLiftActive);
    for (int limb = 0; limb < 4; ++limb) {
        EXPECT_EQ(c->limbEndLift[limb], 0.0f);
        EXPECT_EQ(c->limbMidLift[limb], 0.0f);
        EXPECT_EQ(c->limbStep[limb], 0.0f);
    }
}

// The step under both feet of a character whose own floor is the ground value given.
struct StepCase {
    const char* name;
    float x;       // where the character stands
    float ground;  // its floor
    float settled; // the feet's step after a second
};

TEST(FootLift, TheFeetStepsFollowTheirFloorsWithinLimits) {
    const StepCase cases[] = {
        {"0.3 m up", 2.5f, 0.0f, 0.3f},
        {"0.5 m up counts 0", 5.5f, 0.0f, 0.0f},
        {"0.005 m up counts 0", 2.5f, 0.295f, 0.0f},
        {"1 m down counts -0.4", 0.0f, 1.0f, -0.4f},
    };
    for (const StepCase& k : cases) {
        SCOPED_TRACE(k.name);
        Playroom room;
        auto c = room.make("max");
        Playroom::standAt(*c, {k.x, 0.0f, 0.0f}, "guard");
        room.lift(*c, 1, false, k.ground);
        const float first = std::fabs(k.settled) > 0.0f ? std::copysign(1.5f * kDt, k.settled) : 0.0f;
        EXPECT_NEAR(c->limbStep[2], first, 1e-6f);
        EXPECT_NEAR(c->limbStep[3], first, 1e-6f);
        room.lift(*c, 79, false, k.ground);
        EXPECT_NEAR(c->limbStep[2], k.settled, 1e-6f);
        EXPECT_NEAR(c->limbStep[3], k.settled, 1e-6f);
        EXPECT_NEAR(c->limbFloorY[2], k.ground + k.settled, 1e-6f);
    }
}

TEST(FootLift, OutsideTheGuardOnlyTheHandsAreRaised) {
    // Sunk far under the ground: every limb end is below its floor.
    for (const char* clip : {"idle", "guard"}) {
        SCOPED_TRACE(clip);
        Playroom room;
        auto c = room.make("max");
        Playroom::standAt(*c, {0.0f, -2.0f, 0.0f}, clip);
        const bool guard = std::string(clip) == "guard";
        c->guardWeight = guard ? 1.0f : 0.0f;  // settled in its clip
        // One frame: the body's own lift has not caught up yet.
        room.lift(*c, 1, false, 0.0f);
        EXPECT_FLOAT_EQ(c->guardWeight, guard ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(c->drawLift, 8.0f * kDt);
        EXPECT_GT(c->limbEndLift[0], 0.0f);
        EXPECT_GT(c->limbEndLift[1], 0.0f);
        for (int leg = 2; leg < 4; ++leg) {
            if (guard) {
                EXPECT_GT(c->limbEndLift[leg], 0.0f);
                EXPECT_GT(c->limbMidLift[leg], 0.0f);
            } else {
                EXPECT_EQ(c->limbEndLift[leg], 0.0f);
                EXPECT_EQ(c->limbMidLift[leg], 0.0f);
            }
        }
    }
}

// Folds the spine forward so that the upper torso hangs below the hips, then sinks the body
// until the torso's lowest point is `depth` below the floor at 0.
void foldAndSink(Character& c, float depth) {
    c.pose.rotations[size_t(c.spineChain.front())] = quatFromTo({0, 1, 0}, Vec3{0, -0.6f, -1}.normalized());
    c.applyYaw(0.0f);
    float low[11];
    c.regionLowestHeights(c.pose, 0.0f, 1e9f, low);
    c.position.y = -depth - low[1];
    c.modelOffset = c.position + c.rootOffset;
    c.pelvisPosition = c.bonePosition(c.pelvisBone);
}

TEST(FootLift, TheBendStopsAt35DegreesAndTurnsAtTwoPiASecond) {
    Playroom room;
    auto c = room.make("max");
    ASSERT_FALSE(c->spineChain.empty());
    Playroom::standAt(*c, {0.0f, 0.0f, 0.0f}, "idle");
    foldAndSink(*c, 0.5f);
    float low[11];
    c->regionLowestHeights(c->pose, 0.0f, 1e9f, low);
    EXPECT_NEAR(quatAngle(c->bendToFloor(low[1] + 0.5f)), 0.6108666f, 1e-5f);

    room.lift(*c, 1, false, 0.0f);
    EXPECT_TRUE(c->bendActive);
    EXPECT_NEAR(quatAngle(c->bendRotation), 6.2832f * kDt, 1e-5f);
    room.lift(*c, 1, false, 0.0f);
    EXPECT_NEAR(quatAngle(c->bendRotation), 2.0f * 6.2832f * kDt, 1e-5f);
    room.lift(*c, 20, false, 0.0f);
    EXPECT_NEAR(quatAngle(c->bendRotation), 0.6108666f, 1e-5f);
    // A weapon in hand asks for no bend: the rotation turns back at the same rate.
    c->heldWeapon = 1;
    room.lift(*c, 1, false, 0.0f);
    EXPECT_NEAR(quatAngle(c->bendRotation), 0.6108666f - 6.2832f * kDt, 1e-5f);
}

// The lowest torso point is found as a projective point: a skin whose matrices are all doubled
// (the same points, with a fourth coordinate of 2) bends the body exactly as the plain skin.
TEST(FootLift, TheBendDividesTheSkinnedPointByItsFourthCoordinate) {
    Playroom room;
    auto plain = room.make("max");
    auto assets = std::make_shared<CharacterAssets>(*room.cache.load("max"));
    auto doubled = std::make_shared<scene::Model>();
    ASSERT_TRUE(doubled->load(test::packAssets() / "models/characters/max.glb", *room.stage.services.textures));
    for (Mat4& m : doubled->skins[0].inverseBind) {
        for (float& e : m.m) e *= 2.0f;
    }
    assets->model = doubled;
    test::TestCharacter scaled(&room.world(), assets, nullptr);
    Playroom::standAt(*plain, {0.0f, 0.0f, 0.0f}, "idle");
    foldAndSink(*plain, 0.05f);
    scaled.pose = plain->pose;
    scaled.position = plain->position;
    scaled.applyYaw(0.0f);
    scaled.modelOffset = plain->modelOffset;
    float low[11];
    plain->regionLowestHeights(plain->pose, 0.0f, 1e9f, low);
    const Quat a = plain->bendToFloor(low[1] + 0.05f);
    const Quat b = scaled.bendToFloor(low[1] + 0.05f);
    EXPECT_GT(quatAngle(a), 0.01f);
    EXPECT_LT(quatAngle(a), 0.6f) << "below the limit, where the height decides the bend";
    EXPECT_NEAR(std::abs(quatDot(a, b)), 1.0f, 1e-6f) << quatAngle(a) << " " << quatAngle(b);
}

TEST(FootFloorGap, AFastRiseOrAHighClipProbesNoFloor) {
    Playroom room;
    auto c = room.make("max");
    Playroom::standAt(*c, {2.5f, 0.0f, 0.0f}, "guard");
    c->modelOffset = Vec3{0, 0, 0};  // as after the pose finish: the probe adds the position itself
    EXPECT_EQ(c->footFloorGap(0.0f, 1.0f, 0.0f, c->standHeight, 0.31f), 0.0f);
    // Probed: the low step's floor caps the limit.
    EXPECT_NEAR(c->footFloorGap(0.1f, 1.0f, 0.05f, c->standHeight, 0.0f), 0.25f, 1e-6f);
    // A clip 0.2 above the stand height: no floor, and 0.12 off the gap.
    EXPECT_NEAR(c->footFloorGap(0.1f, 1.0f, 0.05f, c->standHeight + 0.2f, 0.0f), 0.78f, 1e-5f);
}

class Ceiling : public ::testing::Test {
protected:
    void SetUp() override {
        room.stage.services.context.gameplayChanges.propCeilings = true;
        c = room.make("max");
        Playroom::standAt(*c, {8.0f, 0.0f, 0.0f}, "guard");
        c->modelOffset = Vec3{0, 0, 0};
        room.world().worldDt = kDt;
    }
    float headTop() const { return c->bonePosition(c->headBone).y + c->position.y + c->rootOffset.y + 0.2f; }

    Playroom room;
    std::unique_ptr<test::TestCharacter> c;
};

TEST_F(Ceiling, ARisingHeroStopsUnderTheBox) {
    const test::ScopedEnv switchOn("VEXA_TRACE_CEILING", "1");
    ASSERT_EQ(room.world().geometry.boxCount, 1);
    ASSERT_LT(headTop(), 1.9f);
    test::LogCapture log;
    float y = 0.0f;
    for (int i = 0; i < 40; ++i) {
        c->position.y += 0.05f;
        y += 0.05f;
        c->checkCeiling(y, 1, 0.05f, 0.0f);
        EXPECT_LE(headTop(), 1.9f + 1e-4f);
    }
    EXPECT_NEAR(headTop(), 1.9f, 1e-4f);
    EXPECT_EQ(y, c->position.y);
    EXPECT_TRUE(log.contains("ceiling: max t=0.0000 move=1 box=0 bottom=1.900 push="));
}

TEST_F(Ceiling, NoRiseNeverPushesAndAPointInsideStaysInside) {
    // The head already 0.3 inside the box, from one step to the next.
    c->position.y = 1.9f - (headTop() - 0.2f) + 0.3f;
    float y = c->position.y;
    const float before = c->position.y;
    c->checkCeiling(y, 1, 0.0f, 0.0f);
    EXPECT_EQ(c->position.y, before);  // rise 0
    c->checkCeiling(y, 1, 0.05f, 0.0f);
    EXPECT_EQ(c->position.y, before);  // its previous top was above the bottom + 0.05
}

TEST_F(Ceiling, WithoutTheGameplayChangeNothingHappens) {
    room.stage.services.context.gameplayChanges.propCeilings = false;
    c->position.y = 0.5f;
    float y = 0.5f;
    c->checkCeiling(y, 1, 0.5f, 0.0f);
    EXPECT_EQ(c->position.y, 0.5f);
    EXPECT_EQ(c->ceilingTops[0], -1e9f);
}

TEST(FootLift, TheTraceTellsTheHeroOnTheStep) {
    const test::ScopedEnv switchOn("VEXA_TRACE_FEET", "1");
    Playroom room;
    auto c = room.make("max");
    Playroom::standAt(*c, {2.5f, 0.3f, 0.0f}, "guard");
    test::LogCapture log;
    room.lift(*c, 1, true, 0.3f);
    EXPECT_TRUE(log.contains("footlift: max t=0.0125 L "));
    EXPECT_TRUE(log.contains(" step 0.0000 0.0000 standing guard 0.08 body "));
    EXPECT_TRUE(log.contains(" bend 0.0 us "));
}

}  // namespace
}  // namespace vexa::gameplay
