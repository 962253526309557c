/*
 * Checks that a character built on a full headless stage picks its hurt voice with that stage's
 * random state and sound table. The test steps the generator by hand from the state read before
 * the call, then compares the result with the last sound the audio recorded.
 */
#include "character_fixture.h"

#include "support/stage/headless_stage.h"

#include <gtest/gtest.h>

namespace vexa::gameplay {
namespace {

// A fighter built on a headless stage's world from the stage's own cache.
TEST(CharacterOnStage, HurtVoicesComeFromTheStagesSoundTable) {
    test::HeadlessStage stage;
    const auto assets = stage->characterCache.load("max");
    ASSERT_TRUE(assets);
    test::TestCharacter max(&stage->world, assets, nullptr);
    max.playClip(max.clipOrdinal("guard"), 0.0f);
    max.applyYaw(0.0f);
    const uint32_t state = stage->world.random;
    max.playHurtVoice(5);
    // Unsigned arithmetic wraps modulo 2^32, as the generator needs; bit 16 of the result picks
    // between the two sounds.
    const uint32_t next = state * 214013u + 2531011u;
    EXPECT_EQ(stage->world.random, next);
    const auto& calls = stage.services.audio.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().what, "play");
    EXPECT_EQ(calls.back().sound, (next >> 16) % 2 == 0 ? "hblow2.wav" : "hblow4.wav");
    max.playVoice(0);
    EXPECT_EQ(calls.back().sound, "max_hey.wav");
    EXPECT_EQ(max.world, &stage->world);
}

}  // namespace
}  // namespace vexa::gameplay
