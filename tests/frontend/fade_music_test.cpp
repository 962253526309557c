/*
 * Checks a fade timer stepped by hand, and how starting music follows the volume setting. The
 * timer needs no setup; the music test first loads assets and starts audio, then hands them over
 * with the settings through a context of pointers.
 */
#include "frontend/fade_timer.h"
#include "frontend/frontend_music.h"

#include "core/assets/assets.h"
#include "core/settings/settings.h"
#include "io/audio/audio.h"
#include "render/draw_2d.h"
#include "state/game_context.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace vexa::frontend {
namespace {

TEST(FadeTimer, InHoldAndOutAtHalfSeconds) {
    FadeTimer fade;
    fade.start(1.0f, 10.0f, 1.0f, 0xFF000000);
    for (int step = 1; step <= 24; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(fade.step(0.5f));
        if (step <= 2) {
            EXPECT_EQ(fade.colour, 0xFF000000u);  // the start, then level 0 of the fade-in
        } else {
            EXPECT_EQ(fade.colour, 0xFFFFFFFFu);
        }
    }
    // 1 + 10 + 1 s in steps of 0.5 s gives 24 steps that return true. The 25th returns false yet
    // still sets a colour, and later steps stay false until start is called again.
    EXPECT_FALSE(fade.step(0.5f));
    EXPECT_EQ(fade.colour, render::packColor(0.5f, 0.5f, 0.5f, 1.0f));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(fade.step(0.5f));
    }
    fade.start(1.0f, 1.0f, 1.0f, 0);
    EXPECT_TRUE(fade.step(0.5f));
}

struct Music : testing::Test {
    Assets assets;
    Settings settings;
    Audio audio;
    GameContext context;
    void SetUp() override {
        ASSERT_TRUE(assets.load(test::packAssets()));
        ASSERT_TRUE(audio.init());
        context.assets = &assets;
        context.audio = &audio;
        context.settings = &settings;
    }
};

TEST_F(Music, VolumeZeroLeavesNoMusic) {
    settings.musicVolume = 7;
    playFrontendMusic(context, "optiongate.mp3", true);
    EXPECT_TRUE(audio.musicPlaying());
    // The context points at settings, so the next call sees this change and must stop the track
    // already playing.
    settings.musicVolume = 0;
    playFrontendMusic(context, "optiongate.mp3", true);
    EXPECT_FALSE(audio.musicPlaying());
}

}  // namespace
}  // namespace vexa::frontend
