// The pack's sounds and music, found through the asset index by the names the game asks for.
#include "core/base/env_switch.h"
#include "io/audio/audio.h"

#include "core/assets/assets.h"
#include "audio_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace vexa {
namespace {

TEST(AudioPack, TheGamesSoundsLoadAndTheMusicStreams) {
    // Set before init(). The cursor check at the end is exact to one frame, which holds only if
    // mixOffline() alone takes frames from the music.
    setenv("VEXA_CAPTURE", "1", 1);
    rereadEnvSwitches();
    Assets assets;
    ASSERT_TRUE(assets.load(test::packAssets()));
    Audio audio;
    ASSERT_TRUE(audio.init());
    test::LogCapture log;
    const char* sounds[] = {"hblow1.wav", "hblow2.wav", "hblow3.wav", "hblow4.wav", "hfall1.wav",
                            "hwind1.wav", "hwind2.wav", "hpoints1.wav", "hlifeup.wav"};
    int expected = 0;
    for (const char* name : sounds) {
        const int id = audio.loadSound(assets.soundPath(name));
        // Ids are handed out from 0 in load order, so hblow1.wav gets 0 and hlifeup.wav gets 8.
        EXPECT_EQ(id, expected++) << name;
        const int voice = audio.play(id, 0, 0, 0, false);
        ASSERT_GE(voice, 0) << name;
        std::vector<float> out(2 * 4800);
        audio.mixOffline(out.data(), 4800);
        const double rms = test::channelRms(out, 0);
        EXPECT_GT(rms, 0.01) << name;
        for (float s : out) {
            ASSERT_LE(std::abs(s), 1.0f) << name;
        }
        // Stopping the voice lets the next sound, and later the music, be measured alone.
        audio.stopVoice(voice);
    }
    for (const char* name : {"Optiongate.mp3", "theme.flac"}) {
        ASSERT_TRUE(audio.playMusic(assets.musicPath(name), true)) << name;
        std::vector<float> out(2 * 48000);
        audio.mixOffline(out.data(), 48000);
        EXPECT_GT(test::channelRms(out, 0), 0.01) << name;
        EXPECT_GT(test::channelRms(out, 1), 0.01) << name;
        // The cursor counts frames of the file, not of the mix: 48000 mixed frames are one second,
        // which is 44100 frames at 44.1 kHz. The second track must count from 0 again to land on
        // the same number.
        EXPECT_NEAR(double(audio.musicCursor()), 44100.0, 1.0) << name;
    }
    EXPECT_FALSE(log.contains("cannot"));
}

}  // namespace
}  // namespace vexa
