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
    const float h = c->jawAngle * 0.5f;
    EXPECT_NEAR(c->pose.rotations[size_t(c->jawNode)].w, std::cos(h), 1e-6f);
    EXPECT_NEAR(c->pose.rotations[size_t(c->jawNode)].z, 3.0f * std::sin(h), 1e-6f);
}

}  // namespace
}  // namespace vexa::gameplay
