// The sound service with SDL's audio device (the dummy driver in tests), and without one.
#include "core/base/env_switch.h"
#include "io/audio/audio.h"

#include "audio_fixtures.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace vexa {
namespace {

using test::allZero;

// Each test starts with the four switches unset and the dummy driver selected, so a value one test
// sets cannot leak into the next. Tests that need a switch set it after SetUp and before init(),
// without another reread.
class DeviceAudio : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"VEXA_CAPTURE", "VEXA_MUTE", "VEXA_AUDIO_LATENCY_MS", "VEXA_TRACE_SOUNDS"}) {
            unsetenv(name);
        }
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        rereadEnvSwitches();
    }
    // The environment belongs to the whole process, and one test below selects a driver that does
    // not exist. Without this line that name would still be set for tests run later in the same
    // program.
    void TearDown() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    test::TempDir dir;
};

// mixedFrames() is static, so its count is not tied to this Audio object and is compared with an
// earlier reading, not with zero. 4800 frames are a tenth of a second at 48000 Hz, so the wait
// normally ends after about ten rounds; the cap of 1000 rounds is about ten seconds.
TEST_F(DeviceAudio, TheDevicePullsTheMix) {
    test::LogCapture log;
    Audio audio;
    ASSERT_TRUE(audio.init());
    EXPECT_TRUE(log.contains("[info ] audio: SDL 48000 Hz\n"));
    const int sound = audio.loadSound(test::packSound("hwind1.wav"));
    ASSERT_GE(sound, 0);
    EXPECT_EQ(audio.play(sound, 0, 0, 0, true), 0);
    ASSERT_TRUE(audio.playMusic(test::packMusic("optiongate.mp3"), true));
    EXPECT_TRUE(audio.musicPlaying());
    const uint64_t before = Audio::mixedFrames();  // counted from here: the music plays from now on
    // The dummy driver calls back in real time: wait (generously) until it has taken some frames.
    for (int i = 0; i < 1000 && Audio::mixedFrames() < before + 4800; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(Audio::mixedFrames(), before + 4800);
    EXPECT_GT(audio.musicCursor(), 0u);
    audio.shutdown();
    EXPECT_FALSE(audio.musicPlaying());
    const uint64_t after = Audio::mixedFrames();
    // A device still running would take about 2400 frames in these 50 ms, so an unchanged count
    // shows that the callback has stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Audio::mixedFrames(), after);  // no callback after shutdown
}

// While sounds are held, play() still hands out a voice and playMusic() still reports success;
// only the start is put off. The wait lets 2400 frames, 50 ms, go to the device, so a cursor that
// is still 0 shows the hold at work and not an idle device.
TEST_F(DeviceAudio, HeldMusicStartsFromItsFirstFrame) {
    Audio audio;
    ASSERT_TRUE(audio.init());
    const int sound = audio.loadSound(test::packSound("hblow3.wav"));
    audio.holdSounds();
    ASSERT_GE(audio.play(sound, -300, 200, 0, false), 0);
    ASSERT_TRUE(audio.playMusic(test::packMusic("optiongate.mp3"), false));
    // The device runs on while the load goes on; the stream has decoded ahead, nothing is consumed.
    const uint64_t before = Audio::mixedFrames();
    for (int i = 0; i < 1000 && Audio::mixedFrames() < before + 2400; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(audio.musicCursor(), 0u);
    test::LogCapture log;
    audio.startHeld();
    EXPECT_TRUE(log.contains("[info ] audio: the load is over, 1 sounds start, the music from frame 0"));
    EXPECT_TRUE(audio.musicPlaying());
}

TEST_F(DeviceAudio, MuteSilencesTheMix) {
    setenv("VEXA_MUTE", "1", 1);
    test::LogCapture log;
    Audio audio;
    ASSERT_TRUE(audio.init());
    EXPECT_TRUE(log.contains("[info ] audio: muted (VEXA_MUTE)"));
    const int sound = audio.loadSound(test::writeTone(dir, "tone.wav", 1.0));
    audio.play(sound, 0, 0, 0, true);
    // The buffer starts at 1.0, so it passes only if mixOffline() writes zeros over all 1600
    // floats, which are 800 stereo frames. The looping tone would otherwise be heard in them.
    std::vector<float> out(1600, 1.0f);
    audio.mixOffline(out.data(), 800);
    EXPECT_TRUE(allZero(out));
}

TEST_F(DeviceAudio, MuteOfZeroOrNotANumberIsOff) {
    for (const char* value : {"0", "no", ""}) {
        setenv("VEXA_MUTE", value, 1);
        // A fresh log and a fresh Audio for each value keep one round's lines from counting in the
        // next.
        test::LogCapture log;
        Audio audio;
        ASSERT_TRUE(audio.init());
        EXPECT_FALSE(log.contains("muted")) << value;
    }
}

TEST_F(DeviceAudio, TheDelayOfSdlsDeviceIsUnknown) {
    Audio audio;
    EXPECT_EQ(audio.outputDelay(), 0.0);  // not initialised: no line
    ASSERT_TRUE(audio.init());
    // The capture starts after init(), so it holds only what outputDelay() writes. The return
    // value is 0.0 both before init and for an unknown delay; the log line is what tells the two
    // apart.
    test::LogCapture log;
    EXPECT_EQ(audio.outputDelay(), 0.0);
    EXPECT_TRUE(log.contains("[info ] audio: output delay unknown (backend "));
    EXPECT_TRUE(log.contains(", client no)"));
    EXPECT_FALSE(log.contains("backend -1"));
}

TEST_F(DeviceAudio, LatencySwitchGivesTheDelay) {
    setenv("VEXA_AUDIO_LATENCY_MS", "80", 1);
    Audio audio;
    ASSERT_TRUE(audio.init());
    test::LogCapture log;
    // The switch is in milliseconds and the result in seconds: 80 becomes 0.08.
    EXPECT_DOUBLE_EQ(audio.outputDelay(), 0.08);
    EXPECT_EQ(log.text(), "");
}

// A negative value is not used as a delay: -5 ends in the same 0.0 and the same log line as an
// unset switch.
TEST_F(DeviceAudio, NegativeLatencyMeasures) {
    setenv("VEXA_AUDIO_LATENCY_MS", "-5", 1);
    Audio audio;
    ASSERT_TRUE(audio.init());
    test::LogCapture log;
    EXPECT_EQ(audio.outputDelay(), 0.0);
    EXPECT_TRUE(log.contains("audio: output delay unknown"));
}

// The game goes on after a failed init(), so the calls below must all be harmless without a
// device: loading and playing give -1, music gives false, the cursor and the delay are 0, and the
// mix is still filled with silence.
TEST_F(DeviceAudio, AFailedDeviceLeavesTheGameSilent) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    test::LogCapture log;
    Audio audio;
    EXPECT_FALSE(audio.init());
    EXPECT_TRUE(log.contains("[ERROR] audio: SDL engine init failed (continuing without sound)"));
    EXPECT_EQ(audio.loadSound(test::packSound("hblow1.wav")), -1);
    EXPECT_EQ(audio.play(0, 0, 0, 0, false), -1);
    EXPECT_FALSE(audio.playMusic(test::packMusic("theme.flac"), true));
    EXPECT_FALSE(audio.musicPlaying());
    EXPECT_EQ(audio.musicCursor(), 0u);
    audio.stopVoice(0);
    audio.setMusicLevel(3);
    audio.reapVoices();
    EXPECT_EQ(audio.outputDelay(), 0.0);
    std::vector<float> out(1600, 1.0f);
    audio.mixOffline(out.data(), 800);
    EXPECT_TRUE(allZero(out));
    audio.holdSounds();
    audio.startHeld();
    EXPECT_TRUE(log.contains("audio: the load is over, 0 sounds start, no music"));
    audio.shutdown();
}

// The same answers are due when init() was never called.
TEST_F(DeviceAudio, NothingWorksBeforeInit) {
    Audio audio;
    EXPECT_EQ(audio.loadSound(test::packSound("hblow1.wav")), -1);
    EXPECT_EQ(audio.play(0, 0, 0, 0, false), -1);
    EXPECT_FALSE(audio.playMusic(test::packMusic("theme.flac"), true));
    std::vector<float> out(1600, 1.0f);
    audio.mixOffline(out.data(), 800);
    EXPECT_TRUE(allZero(out));
}

}  // namespace
}  // namespace vexa
