// The sound service in capture mode: no device, every sample comes from the offline mix.
#include "core/base/env_switch.h"
#include "io/audio/audio.h"

#include "core/assets/shared_files.h"

#include "audio_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace vexa {
namespace {

using test::allZero;
using test::channelRms;

// An Audio in capture mode, where sound advances only when a test mixes. A test therefore decides
// to the frame when a voice is started, changed or stopped, and the speed of the machine has no
// influence. The output is interleaved stereo at 48000 frames a second, left sample first, so 4800
// frames are 0.1 s.
class CaptureAudio : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"VEXA_MUTE", "VEXA_AUDIO_LATENCY_MS", "VEXA_TRACE_SOUNDS"}) {
            unsetenv(name);
        }
        setenv("VEXA_CAPTURE", "1", 1);
        // Has to come after the changes to the environment and before init, so that switches read
        // earlier in the process take their new values.
        rereadEnvSwitches();
        ASSERT_TRUE(Audio::captureMode());
        ASSERT_TRUE(audio.init());
    }

    std::vector<float> mix(size_t frames) {
        // Filled with 1.0 so that a sample the mixer leaves unwritten shows up as sound: silence
        // has to be written too.
        std::vector<float> out(frames * 2, 1.0f);
        audio.mixOffline(out.data(), frames);
        return out;
    }

    // Output frames until the mix falls silent for good (the voice ended), mixed in capture-sized steps.
    size_t framesUntilSilent(size_t limit) {
        // Mixes on to the limit even after a silent block, so a gap inside the sound does not end
        // the count. Only the left channel is looked at. The limit must exceed the expected
        // length, or the result is cut off there; a voice that never sounds gives 0.
        size_t frames = 0;
        size_t lastSound = 0;
        while (frames < limit) {
            const std::vector<float> block = mix(800);
            for (size_t i = 0; i < 800; ++i) {
                if (block[i * 2] != 0.0f) {
                    // The 1 turns the index of the last sounding frame into a length: sound in
                    // frames 0 to 23999 gives 24000.
                    lastSound = frames + i + 1;
                }
            }
            frames += 800;
        }
        return lastSound;
    }

    test::TempDir dir;
    Audio audio;
};

TEST_F(CaptureAudio, PanSetsTheBalanceOfTheChannels) {
    const int sound = audio.loadSound(test::writeTone(dir, "tone.wav", 1.0));
    ASSERT_EQ(sound, 0);
    struct Case {
        int pan;
        double rightOverLeft;
    };
    // Pan is in hundredths of a decibel and lowers only the side it moves away from. For -2000 the
    // right side gets 10^(-2000/2000) = 0.1 and the left stays at 1, a ratio of 0.1; for 2000 it
    // is the other way round, a ratio of 10.
    const Case cases[] = {{0, 1.0}, {-2000, 0.1}, {2000, 10.0}, {-4000, 0.01}};
    for (const Case& c : cases) {
        const int voice = audio.play(sound, 0, c.pan, 0, true);
        ASSERT_GE(voice, 0);
        const std::vector<float> out = mix(4800);
        const double left = channelRms(out, 0);
        const double right = channelRms(out, 1);
        ASSERT_GT(left, 0.0);
        // The tolerance is one percent of the expected ratio, because the ratios reach from 0.01
        // to 10.
        EXPECT_NEAR(right / left, c.rightOverLeft, c.rightOverLeft * 0.01) << c.pan;
        // The louder side stays at full gain: a 0.5 sine has an RMS of 0.3536.
        EXPECT_NEAR(std::max(left, right), 0.3536, 0.004) << c.pan;
        audio.stopVoice(voice);
    }
}

TEST_F(CaptureAudio, PanOfTenThousandSilencesTheOppositeChannel) {
    const int sound = audio.loadSound(test::writeTone(dir, "tone.wav", 1.0));
    const int voice = audio.play(sound, 0, 10000, 0, true);
    std::vector<float> out = mix(4800);
    for (size_t i = 0; i < 4800; ++i) {
        // Exactly zero is asked for. The plain formula would give 10^(-10000/2000) = 0.00001,
        // which is faint but not silent.
        ASSERT_EQ(out[i * 2], 0.0f);
    }
    EXPECT_GT(channelRms(out, 1), 0.3);
    // The new pan must hold from the first frame of the next mix: a gradual change would leave
    // samples on the right that are not zero.
    audio.setVoicePan(voice, -10000);
    out = mix(4800);
    for (size_t i = 0; i < 4800; ++i) {
        ASSERT_EQ(out[i * 2 + 1], 0.0f);
    }
    EXPECT_GT(channelRms(out, 0), 0.3);
}

TEST_F(CaptureAudio, VolumesInHundredthsOfADecibel) {
    const int sound = audio.loadSound(test::writeTone(dir, "tone.wav", 1.0));
    // The lowest volume is a true zero, while one step above it, -9999, still sounds at about
    // 0.00001 of full gain.
    const int voice = audio.play(sound, -10000, 0, 0, true);
    EXPECT_TRUE(allZero(mix(4800)));

    audio.setVoiceVolume(voice, -9999);
    const double faint = channelRms(mix(4800), 0);
    EXPECT_GT(faint, 0.0);
    EXPECT_NEAR(faint / 0.3536, 1.0e-5, 0.05e-5);

    audio.setVoiceVolume(voice, -2000);
    EXPECT_NEAR(channelRms(mix(4800), 0), 0.03536, 0.0004);
    // Volumes above 0 count as 0. Applied as a gain, 500 would be 10^(500/2000) = 1.78 and the RMS
    // about 0.63.
    audio.setVoiceVolume(voice, 500);  // no amplification
    EXPECT_NEAR(channelRms(mix(4800), 0), 0.3536, 0.004);
}

TEST_F(CaptureAudio, HalfTheFrequencyPlaysTwiceAsLong) {
    const size_t fileFrames = 22050;
    const int sound = audio.loadSound(test::writeLevel(dir, "level.wav", fileFrames));
    // The fourth argument is the playing frequency, and 0 stands for the file's own rate. At 22050
    // the file lasts 48000 frames of the mix and at 88200 it lasts 12000, so each run ends well
    // before the limit of 96000.
    ASSERT_GE(audio.play(sound, 0, 0, 0, false), 0);
    const size_t own = framesUntilSilent(96000);
    ASSERT_GE(audio.play(sound, 0, 0, 22050, false), 0);
    const size_t half = framesUntilSilent(96000);
    // 22050 frames at 44.1 kHz last 24000 frames of the 48 kHz mix.
    EXPECT_NEAR(double(own), 24000.0, 1.0);
    EXPECT_NEAR(double(half), 2.0 * double(own), 2.0);
    ASSERT_GE(audio.play(sound, 0, 0, 88200, false), 0);
    EXPECT_NEAR(double(framesUntilSilent(96000)), double(own) / 2.0, 1.0);
}

TEST_F(CaptureAudio, VoiceIdsAreReusedAfterAVoiceEnds) {
    const int longSound = audio.loadSound(test::writeTone(dir, "long.wav", 1.0));
    const int shortSound = audio.loadSound(test::writeTone(dir, "short.wav", 0.05));
    EXPECT_EQ(audio.play(longSound, 0, 0, 0, false), 0);
    EXPECT_EQ(audio.play(shortSound, 0, 0, 0, false), 1);
    EXPECT_EQ(audio.play(longSound, 0, 0, 0, true), 2);
    mix(4800);  // 0.1 s: the short one has ended
    // Gives back the id of the voice that has ended. Voices 0 and 2 still hold theirs, so the next
    // two plays get the lowest free ids, 1 and then 3.
    audio.reapVoices();
    EXPECT_EQ(audio.play(shortSound, 0, 0, 0, false), 1);
    EXPECT_EQ(audio.play(shortSound, 0, 0, 0, false), 3);
    // stopVoice frees the id by itself; no reapVoices is needed before the next play takes it.
    audio.stopVoice(0);
    EXPECT_EQ(audio.play(shortSound, 0, 0, 0, false), 0);
}

TEST_F(CaptureAudio, LoopingAndHeldVoicesAreNeverReaped) {
    const int sound = audio.loadSound(test::writeTone(dir, "short.wav", 0.05));
    EXPECT_EQ(audio.play(sound, 0, 0, 0, true), 0);
    // From here on a new voice gets its id but does not start. Voice 1 has not sounded yet, which
    // must not be mistaken for having ended when voices are reaped.
    audio.holdSounds();
    EXPECT_EQ(audio.play(sound, 0, 0, 0, false), 1);
    for (int i = 0; i < 20; ++i) {
        const std::vector<float> out = mix(2400);  // 20 lengths of the file in all
        ASSERT_GT(channelRms(out, 0), 0.3);        // the loop still sounds
        audio.reapVoices();
    }
    // Twenty reaps have freed neither the loop's 0 nor the held 1, so the next id is 2.
    EXPECT_EQ(audio.play(sound, 0, 0, 0, false), 2);
    audio.stopVoice(0);
    EXPECT_EQ(audio.play(sound, 0, 0, 0, false), 0);
}

TEST_F(CaptureAudio, HeldSoundsAndMusicStartTogether) {
    const int sound = audio.loadSound(test::packSound("hblow1.wav"));
    ASSERT_GE(sound, 0);
    audio.holdSounds();
    ASSERT_GE(audio.play(sound, 0, 0, 0, false), 0);
    // The call succeeds during the hold, but the music only waits: it does not count as playing,
    // and its cursor stays at 0 although frames are mixed.
    ASSERT_TRUE(audio.playMusic(test::packMusic("optiongate.mp3"), true));
    EXPECT_FALSE(audio.musicPlaying());
    EXPECT_TRUE(allZero(mix(4800)));  // nothing is heard during the load
    EXPECT_EQ(audio.musicCursor(), 0u);

    test::LogCapture log;
    audio.startHeld();
    EXPECT_TRUE(log.contains("audio: the load is over, 1 sounds start, the music from frame 0"));
    EXPECT_TRUE(audio.musicPlaying());
    EXPECT_FALSE(allZero(mix(4800)));
    // The first call has ended the hold, so this one finds nothing to start and writes no second
    // line.
    audio.startHeld();
    EXPECT_EQ(log.count("audio: the load is over"), 1u);
}

TEST_F(CaptureAudio, AStoppedHeldVoiceDoesNotStart) {
    const int sound = audio.loadSound(test::writeTone(dir, "tone.wav", 1.0));
    audio.holdSounds();
    const int voice = audio.play(sound, 0, 0, 0, false);
    // Stopping takes the voice out of the held ones as well, so startHeld counts 0 sounds.
    audio.stopVoice(voice);
    test::LogCapture log;
    audio.startHeld();
    EXPECT_TRUE(log.contains("audio: the load is over, 0 sounds start, no music"));
    EXPECT_TRUE(allZero(mix(4800)));
}

TEST_F(CaptureAudio, StartHeldWithoutHoldingWritesNoLine) {
    test::LogCapture log;
    audio.startHeld();
    EXPECT_FALSE(log.contains("audio:"));
}

TEST_F(CaptureAudio, MusicLevelsScaleTheMusic) {
    struct Case {
        int level;
        double gain;  // 10^(volume / 2000) of -2500, -1250, 0 and 0 mB
    };
    // Level 10 has to come first, because its RMS is the measure for the other cases. Level 5 is
    // -1250, so its gain is 10^(-1250/2000) = 0.237. Level 12 gives the same as 10: levels above
    // 10 do not amplify.
    const Case cases[] = {{10, 1.0}, {0, 0.056234}, {5, 0.237137}, {12, 1.0}};
    double full = 0.0;
    for (const Case& c : cases) {
        audio.setMusicLevel(c.level);
        ASSERT_TRUE(audio.playMusic(test::packMusic("theme.flac"), false));  // starts again from its first frame
        // Each pass measures the same first 0.1 s of the track, so the ratio of two results is the
        // gain alone.
        const double rms = channelRms(mix(4800), 0);
        if (c.level == 10) {
            full = rms;
        }
        ASSERT_GT(full, 0.0);
        EXPECT_NEAR(rms / full, c.gain, c.gain * 1e-3) << c.level;
    }
    // The gain outlives the music, and a new level applies to the playing music at once.
    audio.setMusicVolume(-2000.7f);  // truncated to -2000 mB
    ASSERT_TRUE(audio.playMusic(test::packMusic("theme.flac"), false));
    const double tenth = channelRms(mix(4800), 0);
    EXPECT_NEAR(tenth / full, 0.1, 1e-4);
    audio.stopMusic();
    EXPECT_FALSE(audio.musicPlaying());
    // No volume is set between the stop and this start, so the music begins at a tenth; level 10
    // then raises it tenfold.
    ASSERT_TRUE(audio.playMusic(test::packMusic("theme.flac"), false));
    audio.setMusicLevel(10);
    EXPECT_NEAR(channelRms(mix(4800), 0) / tenth, 10.0, 1e-3);
}

TEST_F(CaptureAudio, MusicCursorsCountInFileFrames) {
    for (const char* name : {"optiongate.mp3", "theme.flac"}) {
        ASSERT_TRUE(audio.playMusic(test::packMusic(name), false)) << name;
        // Holds for the second file too: playMusic replaces the running track and counts from 0
        // again.
        EXPECT_EQ(audio.musicCursor(), 0u);
        mix(48000);  // one second of the mix is 44100 frames of the file
        EXPECT_NEAR(double(audio.musicCursor()), 44100.0, 1.0) << name;
        // Half a second more adds 22050 frames of the file, 44100 + 22050 = 66150. Counted in
        // frames of the mix it would be 72000.
        mix(24000);
        EXPECT_NEAR(double(audio.musicCursor()), 66150.0, 1.0) << name;
    }
}

TEST_F(CaptureAudio, MusicThatEndsStopsPlaying) {
    ASSERT_TRUE(audio.playMusic(test::packMusic("theme.flac"), false));
    mix(48000 * 6);  // the track is 4.5 s long
    EXPECT_FALSE(audio.musicPlaying());
    EXPECT_TRUE(allZero(mix(800)));
    ASSERT_TRUE(audio.playMusic(test::packMusic("theme.flac"), true));
    mix(48000 * 6);
    EXPECT_TRUE(audio.musicPlaying());
    // The cursor wraps with the loop: 6 s less one pass of 4.5 s leaves 1.5 s, or 66150 frames,
    // not the 264600 played in all.
    EXPECT_NEAR(double(audio.musicCursor()), 6 * 44100.0 - 4.5 * 44100.0, 2.0);
}

TEST_F(CaptureAudio, LoadLinesAndBadFiles) {
    test::LogCapture log;
    EXPECT_EQ(audio.loadSound(test::packSound("hpoints1.wav")), 0);
    EXPECT_EQ(audio.loadSound(test::packSound("hpoints1.wav")), 1);  // the same file twice: two ids
    EXPECT_FALSE(log.contains("audio: loaded"));                   // VEXA_TRACE_SOUNDS is off

    const std::filesystem::path missing = dir / "missing.wav";
    const std::filesystem::path empty = dir / "empty.wav";
    const std::filesystem::path noise = dir / "noise.mp3";
    test::writeFile(empty, "");
    std::string bytes;
    uint32_t state = 77;
    for (int i = 0; i < 20000; ++i) {
        // A fixed seed gives the same noise in every run, and the overflow of the unsigned state
        // is well defined. The top byte is used because the low bits of such a generator repeat
        // after short cycles.
        state = state * 1664525u + 1013904223u;
        bytes.push_back(char(state >> 24));
    }
    test::writeFile(noise, bytes);
    for (const auto& path : {missing, empty, noise}) {
        EXPECT_EQ(audio.loadSound(path), -1) << path;
        EXPECT_TRUE(log.contains("[WARN ] audio: cannot load " + path.string())) << path;
    }
    EXPECT_EQ(audio.play(-1, 0, 0, 0, false), -1);
    // The two good loads got 0 and 1 and the three failed ones got -1, so 2 belongs to no sound.
    EXPECT_EQ(audio.play(2, 0, 0, 0, false), -1);

    EXPECT_FALSE(audio.playMusic(dir / "missing.mp3", true));
    EXPECT_TRUE(log.contains("[WARN ] audio: cannot stream " + (dir / "missing.mp3").string()));
    EXPECT_FALSE(audio.musicPlaying());
    EXPECT_EQ(audio.musicCursor(), 0u);
}

TEST_F(CaptureAudio, TraceSoundsLogsEachLoad) {
    // Set after init, so the switch has to take effect at the load without another init or
    // rereadEnvSwitches. SetUp unsets it again for the next test.
    setenv("VEXA_TRACE_SOUNDS", "1", 1);
    test::LogCapture log;
    EXPECT_GE(audio.loadSound(test::packSound("hblow2.wav")), 0);
    EXPECT_TRUE(log.contains("[info ] audio: loaded " + test::packSound("hblow2.wav").string()));
}

TEST_F(CaptureAudio, ATruncatedWavPlaysWhatItHolds) {
    const std::string whole = test::readFile(test::writeLevel(dir, "whole.wav", 44100));
    const std::filesystem::path cut = dir / "cut.wav";
    // A frame takes two bytes here, so 22050 of the 44100 frames are left while the header is
    // unchanged. They last half a second, or 24000 frames of the mix.
    test::writeFile(cut, whole.substr(0, 44 + 22050 * 2));  // the header and half the samples
    const int sound = audio.loadSound(cut);
    ASSERT_GE(sound, 0);
    ASSERT_GE(audio.play(sound, 0, 0, 0, false), 0);
    EXPECT_NEAR(double(framesUntilSilent(96000)), 24000.0, 1.0);
    // Cuts inside the header, right after it, in the middle of the first sample, and after 28
    // whole samples. For the last two the load may succeed or fail; what counts is that playing
    // and mixing the result ends normally.
    for (size_t keep : {size_t(10), size_t(44), size_t(45), size_t(100)}) {
        const std::filesystem::path stub = dir / ("stub" + std::to_string(keep) + ".wav");
        test::writeFile(stub, whole.substr(0, keep));
        const int id = audio.loadSound(stub);
        if (keep <= 44) {
            EXPECT_EQ(id, -1) << keep;  // no sample at all
        }
        if (id >= 0) {
            audio.play(id, 0, 0, 0, false);
        }
        mix(800);
    }
}

TEST_F(CaptureAudio, BadVoiceIdsAreIgnoredSilently) {
    const int sound = audio.loadSound(test::writeTone(dir, "short.wav", 0.05));
    const int voice = audio.play(sound, 0, 0, 0, false);
    audio.stopVoice(voice);
    test::LogCapture log;
    // A negative id, one already stopped, one never given out and one far beyond any voice. The
    // range has to be checked before the id is used to find a voice.
    for (int id : {-1, voice, 7, 1 << 30}) {
        audio.stopVoice(id);
        audio.setVoiceVolume(id, -500);
        audio.setVoicePan(id, 300);
    }
    // Not even a warning is expected, so the whole log has to be empty.
    EXPECT_EQ(log.text(), "");
    EXPECT_TRUE(allZero(mix(800)));
}

TEST_F(CaptureAudio, CaptureModeLinesAndDelay) {
    test::LogCapture log;
    // The fixture's own Audio was set up before the log capture began, so a second one is needed
    // to see the lines of init.
    Audio second;
    setenv("VEXA_MUTE", "1", 1);  // no effect in capture mode
    ASSERT_TRUE(second.init());
    EXPECT_TRUE(log.contains("[info ] audio: SDL 48000 Hz, no device: mixed offline (VEXA_CAPTURE)"));
    EXPECT_FALSE(log.contains("muted"));
    EXPECT_EQ(second.outputDelay(), 0.0);
    EXPECT_TRUE(log.contains("[info ] audio: output delay unknown (backend -1, client no)"));
    const int sound = second.loadSound(test::writeTone(dir, "tone.wav", 1.0));
    second.play(sound, 0, 0, 0, true);
    std::vector<float> out(1600);
    second.mixOffline(out.data(), 800);
    EXPECT_FALSE(allZero(out));
}

TEST_F(CaptureAudio, SharedFilesAreOpenedThroughTheirStoredCopy) {
    test::writeTone(dir, "stored.wav", 0.2);
    // A line holds the listed path, a tab and the stored path. The test never creates
    // listed/copy.wav, so both opens below can succeed only through this mapping.
    test::writeFile(dir / "SHARED.txt", "listed/copy.wav\tstored.wav\n");
    loadSharedFiles(dir.path());
    test::LogCapture log;
    EXPECT_EQ(audio.loadSound(dir / "listed" / "copy.wav"), 0);
    EXPECT_TRUE(audio.playMusic(dir / "listed" / "copy.wav", false));
    // The mapping is not part of the fixture. Reading a folder without a list keeps paths into
    // this test's folder from reaching later tests.
    loadSharedFiles(dir / "nothing-here");
    EXPECT_FALSE(log.contains("cannot"));
}

TEST_F(CaptureAudio, ShutdownLeavesSilence) {
    const int sound = audio.loadSound(test::writeTone(dir, "tone.wav", 1.0));
    audio.play(sound, 0, 0, 0, true);
    ASSERT_TRUE(audio.playMusic(test::packMusic("theme.flac"), true));
    // Both the voice and the music loop, so neither could have ended by itself before the silence
    // is checked.
    audio.shutdown();
    EXPECT_FALSE(audio.musicPlaying());
    // Mixing is still allowed after the shutdown and has to write zeros, since the buffer arrives
    // filled with 1.0.
    EXPECT_TRUE(allZero(mix(800)));
    // An id from before the shutdown is refused, and so is a new load, both with -1.
    EXPECT_EQ(audio.play(sound, 0, 0, 0, false), -1);
    EXPECT_EQ(audio.loadSound(test::writeTone(dir, "again.wav", 0.1)), -1);
}

}  // namespace
}  // namespace vexa
