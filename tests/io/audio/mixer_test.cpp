// The mixing engine on its own: streamed music against the same file decoded whole, the
// stream's cursor, loops and ends, and the engine's handles.
#include "io/audio/mixer.h"

#include "audio_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace vexa {
namespace {

// Mixes in blocks of at most 800 frames, with a shorter last one: 2000 frames go as 800, 800 and
// 400. The output is interleaved stereo, hence the factor of two in the offset and the size.
std::vector<float> mixFrames(Mixer& mixer, size_t frames) {
    std::vector<float> out(frames * 2);
    for (size_t done = 0; done < frames; done += 800) {
        mixer.mix(out.data() + done * 2, std::min<size_t>(800, frames - done));
    }
    return out;
}

// Each mixer holds one source with the same gain and balance, so the two outputs must match sample
// for sample, with no tolerance. A difference means that streaming changed the decoded data or its
// position.
TEST(Mixer, StreamedMusicMixesWhatTheWholeDecodeMixes) {
    for (const char* name : {"optiongate.mp3", "theme.flac"}) {
        const std::string path = test::packMusic(name).string();
        Mixer whole(48000);
        Mixer streamed(48000);
        const int a = whole.addSound(decodeSoundFile(path));
        const int b = streamed.addStream(MusicStream::open(path, false));
        ASSERT_GE(a, 0) << name;
        ASSERT_GE(b, 0) << name;
        for (Mixer* m : {&whole, &streamed}) {
            const int id = m == &whole ? a : b;
            m->setGain(id, 0.8f);
            m->setBalance(id, -0.3f);
            m->start(id);
        }
        EXPECT_EQ(streamed.cursor(b), 0u) << name;  // decoded ahead, but nothing mixed yet
        // Half a second: inside what the stream decoded before it returned from open.
        const std::vector<float> expected = mixFrames(whole, 24000);
        const std::vector<float> got = mixFrames(streamed, 24000);
        EXPECT_EQ(got, expected) << name;
        EXPECT_FALSE(test::allZero(got)) << name;
        EXPECT_EQ(streamed.cursor(b), whole.cursor(a)) << name;
        // 24000 mixed frames at 48000 Hz are 24000 * 44100 / 48000 = 22050 frames of the file.
        EXPECT_NEAR(double(streamed.cursor(b)), 22050.0, 1.0) << name;
    }
}

TEST(Mixer, TheStreamIsRefilledAsTheMixTakesIt) {
    Mixer mixer(48000);
    const int music = mixer.addStream(MusicStream::open(test::packMusic("optiongate.mp3").string(), false));
    mixer.start(music);
    // The first fill holds under a second; the refill thread must keep the music going past it.
    for (int i = 0; i < 2000 && mixer.cursor(music) < 3 * 44100; ++i) {
        // One round moves the cursor by 4410 file frames when enough is decoded, so three seconds
        // need 30 rounds at best. The loop mixes much faster than real time; the sleep gives the
        // refill thread its turn, and the high cap allows for rounds in which it lags behind.
        mixFrames(mixer, 4800);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GE(mixer.cursor(music), uint64_t(3 * 44100));
    // Running short of decoded data must not be taken for the end of the file.
    EXPECT_TRUE(mixer.playing(music));
}

TEST(Mixer, AStreamEndsAfterItsLastFrame) {
    test::TempDir dir;
    const auto path = dir / "short.flac";
    test::writeSoundFile(path, 44100, 2, 4410, [](size_t, int) { return 0.25; }, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    Mixer mixer(48000);
    const int music = mixer.addStream(MusicStream::open(path.string(), false));
    mixer.start(music);
    // The 4410 file frames last 4800 mixed frames, so the end falls halfway through this mix and
    // the second half must be silent.
    const std::vector<float> out = mixFrames(mixer, 9600);
    EXPECT_FALSE(mixer.playing(music));
    EXPECT_TRUE(mixer.atEnd(music));
    EXPECT_EQ(mixer.cursor(music), 4410u);
    size_t sounding = 0;
    for (size_t i = 0; i < 9600; ++i) {
        // The comparison adds 1 for each frame whose left sample is not zero. The file holds 0.25
        // throughout, so this counts the frames in which it plays; resampling may shift the end by
        // one.
        sounding += out[i * 2] != 0.0f;
    }
    EXPECT_NEAR(double(sounding), 4800.0, 1.0);
}

TEST(Mixer, ALoopingStreamCountsFromTheFileStartAgain) {
    test::TempDir dir;
    const auto path = dir / "loop.flac";
    test::writeSoundFile(path, 44100, 1, 4410, [](size_t i, int) { return i < 10 ? 0.9 : 0.1; },
                         SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    Mixer mixer(48000);
    const int music = mixer.addStream(MusicStream::open(path.string(), true));
    // Looping is asked for twice, from the stream when it is opened and from the mixer here.
    mixer.setLooping(music, true);
    mixer.start(music);
    mixFrames(mixer, 12000);  // 11025 frames of the file: two and a half passes
    EXPECT_TRUE(mixer.playing(music));
    // The cursor is the place within the current pass: 11025 less two whole passes of 4410 leaves
    // 2205.
    EXPECT_NEAR(double(mixer.cursor(music)), 11025.0 - 2 * 4410.0, 1.0);
    // Still inside the first fill, which holds several passes of this short file.
    const std::vector<float> out = mixFrames(mixer, 10000);
    // After its first ten frames the file holds 0.1, so long gaps between passes would pull the
    // RMS below this bound.
    EXPECT_GT(test::channelRms(out, 0), 0.09);
    // 22000 frames mixed in all are 20212.5 of the file; less four passes, 17640, that leaves
    // 2572.5.
    EXPECT_NEAR(double(mixer.cursor(music)), 22000 * 44100.0 / 48000.0 - 4 * 4410.0, 1.0);
    EXPECT_TRUE(mixer.playing(music));
}

TEST(Mixer, HandlesAreReusedAndIgnoredWhenUnknown) {
    test::TempDir dir;
    const auto pcm = decodeSoundFile(test::writeTone(dir, "tone.wav", 0.1).string());
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->frames, 4410u);
    EXPECT_EQ(pcm->channels, 1);
    Mixer mixer(48000);
    EXPECT_EQ(mixer.addSound(pcm), 0);
    EXPECT_EQ(mixer.addSound(pcm), 1);
    // Handle 0 becomes free while 1 stays in use, so the next sound gets 0 again. A handle kept
    // after release() may therefore come to mean another sound.
    mixer.release(0);
    EXPECT_EQ(mixer.addSound(pcm), 0);
    EXPECT_EQ(mixer.addSound(nullptr), -1);
    EXPECT_EQ(mixer.addStream(nullptr), -1);
    // One handle below the range, one just past the two in use, and one far beyond.
    for (int bad : {-1, 2, 99}) {
        mixer.start(bad);
        mixer.setGain(bad, 0.5f);
        mixer.release(bad);
        EXPECT_FALSE(mixer.playing(bad));
        EXPECT_EQ(mixer.cursor(bad), 0u);
    }
    mixer.start(1);
    mixer.setMasterGain(0.0f);
    // The master gain silences the output but does not stop the voice: 800 mixed frames use up 735
    // of its 4410, so it is still playing afterwards.
    EXPECT_TRUE(test::allZero(mixFrames(mixer, 800)));
    EXPECT_TRUE(mixer.playing(1));
}

// Blocks of one frame take the plain loop only; long blocks mostly the vector loops.
TEST(Mixer, TheMixDoesNotDependOnTheBlockSize) {
    for (const char* name : {"sfx/hwind2.wav", "music/theme.flac"}) {
        const auto pcm = decodeSoundFile((test::packAssets() / "audio" / name).string());
        ASSERT_TRUE(pcm) << name;
        std::vector<float> expected;
        for (size_t block : {size_t(1), size_t(3), size_t(800)}) {
            Mixer mixer(48000);
            // Three looping voices play at once, one slowed down, one at its own speed and one
            // sped up, with balances of -0.5, 0 and 0.37. Each carries a fractional position from
            // block to block, where a rounding difference would show.
            for (float pitch : {0.5f, 1.0f, 1.37f}) {
                const int id = mixer.addSound(pcm);
                mixer.setPitch(id, pitch);
                mixer.setBalance(id, pitch - 1.0f);
                mixer.setGain(id, 0.3f);
                mixer.setLooping(id, true);
                mixer.start(id);
            }
            std::vector<float> out(9600 * 2);
            // Each block size divides 9600, so the three runs mix the same number of frames.
            for (size_t done = 0; done < 9600; done += block) {
                mixer.mix(out.data() + done * 2, std::min(block, 9600 - done));
            }
            if (expected.empty()) {
                // The run in blocks of one frame comes first and becomes the reference for the
                // longer blocks.
                expected = out;
            }
            EXPECT_EQ(out, expected) << name << " in blocks of " << block;
        }
        EXPECT_FALSE(test::allZero(expected));
    }
}

TEST(Mixer, StereoFilesKeepTheirChannels) {
    test::TempDir dir;
    const auto path = dir / "stereo.wav";
    // The file has the mixer's own rate, so no resampling blurs the values; samples 200 and 201
    // are the left and right of frame 100.
    test::writeSoundFile(path, 48000, 2, 4800, [](size_t, int c) { return c == 0 ? 0.5 : -0.25; });
    Mixer mixer(48000);
    const int id = mixer.addSound(decodeSoundFile(path.string()));
    mixer.start(id);
    const std::vector<float> out = mixFrames(mixer, 800);
    EXPECT_NEAR(out[200], 0.5f, 1e-4);
    EXPECT_NEAR(out[201], -0.25f, 1e-4);
}

}  // namespace
}  // namespace vexa
