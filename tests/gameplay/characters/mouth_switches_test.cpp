/*
 * Checks two environment switches for the mouth, one that logs its state and one that opens it, by
 * playing a clip and looking at what applyYaw leaves behind.
 */
#include "character_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace vexa::gameplay {
namespace {

using test::CharacterStage;

TEST(MouthSwitches, TheTraceTellsTheVoiceOnceAndTheOpeningEveryTime) {
    const test::ScopedEnv switchOn("VEXA_TRACE_MOUTH", "1");
    CharacterStage stage;
    stage.world.stageClock = 3.25f;
    auto c = stage.make(stage.packAssets("max"));
    const int idle = c->clipOrdinal("idle");
    test::LogCapture log;
    c->playVoice(1);
    c->playClip(idle, 0.9f);
    c->applyYaw(0.0f);
    c->applyYaw(0.0f);
    // The voice line carries the clip and time set after playVoice, so it is written later than
    // that call. By the end lastVoice is -1, and the second applyYaw adds just another mouth line.
    EXPECT_EQ(log.count("mouth voice max 1 clip idle t 0.900 k 1.000"), 1u);
    EXPECT_EQ(log.count("mouth max clip idle t 0.900 k 1.000 sim 3.250"), 2u);
    EXPECT_EQ(c->lastVoice, -1);
}

TEST(MouthSwitches, TheSwitchOpensTheMouthFully) {
    const test::ScopedEnv switchOn("VEXA_MOUTH_OPEN", "1");
    CharacterStage stage;
    auto c = stage.make(stage.packAssets("max"));
    c->playClip(c->clipOrdinal("guard"), 0.0f);
    c->applyYaw(0.0f);
    // The whole angle about the jaw's own x axis, a unit rotation.
    const float h = c->jawAngle * 0.5f;
    // A quaternion holds half the angle: a jawAngle of 0.4 would give w 0.980 and x 0.199.
    const Quat& jaw = c->pose.rotations[size_t(c->jawNode)];
    EXPECT_NEAR(jaw.w, std::cos(h), 1e-6f);
    EXPECT_NEAR(jaw.x, std::sin(h), 1e-6f);
    EXPECT_NEAR(jaw.y, 0.0f, 1e-6f);
    EXPECT_NEAR(jaw.z, 0.0f, 1e-6f);
    EXPECT_NEAR(jaw.w * jaw.w + jaw.x * jaw.x + jaw.y * jaw.y + jaw.z * jaw.z, 1.0f, 1e-6f);
}

}  // namespace
}  // namespace vexa::gameplay
