// The capture in whole runs of the testbed: a recorded stage1 played back into the real ffmpeg,
// and the runs where nothing, or only a broken start, may come of it.
#include "app/run/run_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace vexa {
namespace {

using test::TestbedRun;

// Starts at the highest byte and shifts down, so the byte at the given offset ends up lowest: 80
// BB 00 00 gives 0x0000BB80, which is 48000. The caller must have checked the length first, as the
// index is not range-checked, and the result holds at most four bytes.
uint32_t little(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        // The cast to uint8_t matters where char is signed: a byte such as 0xBB would otherwise
        // widen to a negative number and set the higher bits.
        value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    }
    return value;
}

// ffprobe's count of decoded frames and the frame rate of the video, as "frames,rate".
std::string probe(const std::filesystem::path& video) {
    // The csv writer with p=0 drops the section name, so 120 frames at 60 fps come back as
    // "60/1,120" and a line end. Callers compare the whole string, line end included.
    return test::runProcess({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                             "stream=r_frame_rate,nb_read_frames", "-of", "csv=p=0", video.string()})
        .out;
}

// The cases share one recording, because making it takes a whole run of the testbed, but play it
// back in a TestbedRun of their own, so their logs and output files do not mix.
class CaptureRun : public ::testing::Test {
protected:
    // One recording of stage1 for all the cases: 240 frames of the stage with no key held.
    static void SetUpTestSuite() {
        // Kept until TearDownTestSuite, since replay_ names a file inside this run's folder and
        // the cases read it later.
        recording_ = new TestbedRun;
        const test::ProcessResult made = recording_->run({"--state", "stage:stage1", "--screenshot", "end.png", "240"},
                                                         {{"VEXA_RECORD", "rec"}}, 120);
        // A fatal assertion leaves this function only. replay_ then stays empty, which is why the
        // cases that replay check it first.
        ASSERT_EQ(made.exitCode, 0) << made.err;
        // Expects a single file in the folder; with more, the last one in the unspecified
        // directory order would be taken.
        for (const auto& entry : std::filesystem::directory_iterator(recording_->file("rec"))) {
            replay_ = entry.path();
        }
        ASSERT_FALSE(replay_.empty()) << recording_->log();
    }
    static void TearDownTestSuite() {
        delete recording_;
        recording_ = nullptr;
    }

    // env is taken by value, so the replay path is added to a copy. Unlike the recording, no frame
    // count is passed here: the run has to end by itself, through VEXA_CAPTURE_FRAMES or a failed
    // encoder.
    test::ProcessResult replay(TestbedRun& run, std::map<std::string, std::string> env) {
        env["VEXA_REPLAY"] = replay_.string();
        return run.run({"--state", "stage:stage1"}, env, 150);
    }

    static TestbedRun* recording_;
    static std::filesystem::path replay_;
};

TestbedRun* CaptureRun::recording_ = nullptr;
std::filesystem::path CaptureRun::replay_;

TEST_F(CaptureRun, AReplayBecomesAVideoAndAWavFile) {
    ASSERT_FALSE(replay_.empty());
    TestbedRun run;
    const test::ProcessResult result =
        replay(run, {{"VEXA_CAPTURE", "cap/run.mkv"}, {"VEXA_CAPTURE_FRAMES", "120"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    // The numbers follow from the frame count: 120 frames at 60 fps are 2.00 s, and 2 s at 48000
    // Hz are 96000 samples per channel.
    EXPECT_EQ(test::missingInOrder(log, {"[info ] capture: a replay's frames to cap/run.mkv (60 fps, the sound offline "
                                         "at 48000 Hz), 120 frames\n",
                                         "[info ] capture: 320x240 from here on: \"ffmpeg\" -hide_banner",
                                         "[info ] VEXA_CAPTURE_FRAMES: 120 frames captured, quitting\n",
                                         "[info ] capture: 120 frames (2.00 s), 96000 sound samples, ffmpeg exit 0\n"}),
              "")
        << log;
    EXPECT_EQ(probe(run.file("cap/run.mkv")), "60/1,120\n");
    const std::string wav = test::readFile(run.file("cap/run.mkv.wav"));
    // 44 bytes of header and 96000 samples * 2 channels * 4 bytes = 768000 bytes of sound. The
    // length is asserted fatally because the header reads below index into the string.
    ASSERT_EQ(wav.size(), 768044u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 768044 - 8.
    EXPECT_EQ(little(wav, 4, 4), 768036u);
    // Format tag 3 is IEEE float, which goes with the 32 bits per sample below.
    EXPECT_EQ(little(wav, 20, 2), 3u);
    EXPECT_EQ(little(wav, 22, 2), 2u);
    EXPECT_EQ(little(wav, 24, 4), 48000u);
    // Bytes per second: 48000 frames of 8 bytes, where 8 is the block size of two 4-byte samples.
    EXPECT_EQ(little(wav, 28, 4), 384000u);
    EXPECT_EQ(little(wav, 32, 2), 8u);
    EXPECT_EQ(little(wav, 34, 2), 32u);
    EXPECT_EQ(little(wav, 40, 4), 768000u);
    EXPECT_TRUE(std::filesystem::exists(run.file("cap/run.mkv.ffmpeg.txt")));
}

TEST_F(CaptureRun, WithoutAReplayNothingIsCaptured) {
    TestbedRun run;
    const test::ProcessResult result = run.run({"--state", "stage:stage1", "--screenshot", "end.png", "40"},
                                               {{"VEXA_CAPTURE", "cap/run.mkv"}}, 120);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Not even the output folder may be created.
    EXPECT_FALSE(std::filesystem::exists(run.file("cap")));
    const std::string log = run.log();
    // The setting is still announced in the log, so this line alone does not prove a capture. The
    // closing summary with its "sound samples" does, and it has to be missing.
    EXPECT_NE(log.find("capture: a replay's frames to cap/run.mkv"), std::string::npos) << log;
    EXPECT_EQ(log.find("sound samples"), std::string::npos) << log;
}

TEST_F(CaptureRun, AnEncoderThatDoesNotStartEndsTheLoop) {
    ASSERT_FALSE(replay_.empty());
    TestbedRun run;
    const test::ProcessResult result = replay(run, {{"VEXA_CAPTURE", "cap/run.mkv"}, {"VEXA_FFMPEG", "nonexistent"}});
    // A missing encoder ends the run early but still with exit code 0, so the log is the place
    // that tells of the failure.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_NE(log.find("[ERROR] capture: ffmpeg did not start (2): \"nonexistent\" -hide_banner"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("sound samples"), std::string::npos) << log;
    EXPECT_EQ(log.find("replay: stage stage1 over"), std::string::npos) << log;  // ended in the first frame
    const std::string wav = test::readFile(run.file("cap/run.mkv.wav"));
    // The WAV file is opened and closed properly without any sound: the bare 44-byte header, a
    // RIFF size of 44 - 8 = 36 and a data size of 0.
    ASSERT_EQ(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(little(wav, 4, 4), 36u);
    EXPECT_EQ(little(wav, 40, 4), 0u);
}

// A double quote in the path cannot add encoder arguments: one output file of exactly that name.
TEST_F(CaptureRun, AQuoteInThePathNamesOneFile) {
    ASSERT_FALSE(replay_.empty());
    TestbedRun run;
    // If the quotes ended the argument, the middle part would reach ffmpeg as options of their own
    // and the output would go elsewhere.
    const std::string name = "a\" -f null -y \"b.mkv";
    const test::ProcessResult result =
        replay(run, {{"VEXA_CAPTURE", "cap/" + name}, {"VEXA_CAPTURE_FRAMES", "10"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(run.file("cap"))) {
        files.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified. Sorted, the bare name comes first as a prefix of the others,
    // then ".ffmpeg.txt" before ".wav".
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{name, name + ".ffmpeg.txt", name + ".wav"}));
    EXPECT_EQ(probe(run.file("cap/" + name)), "60/1,10\n");
    // 10 frames / 60 = 0.1667 s, printed as 0.17, and 10 * 800 samples per frame = 8000.
    EXPECT_NE(run.log().find("capture: 10 frames (0.17 s), 8000 sound samples, ffmpeg exit 0\n"), std::string::npos)
        << run.log();
}

// The test shrink halves the window once; the frames drawn small are scaled, the window is
// resized back and the capture size comes again.
TEST_F(CaptureRun, TheShrinkIsScaledAndResizedBack) {
    ASSERT_FALSE(replay_.empty());
    TestbedRun run;
    const test::ProcessResult result = replay(
        run, {{"VEXA_CAPTURE", "cap/run.mkv"}, {"VEXA_CAPTURE_FRAMES", "90"}, {"VEXA_CAPTURE_SHRINK_AT", "30"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    // Counts the matches, where a plain find would miss a message repeated on each frame.
    auto count = [&log](const std::string& needle) {
        size_t n = 0;
        for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count("capture: VEXA_CAPTURE_SHRINK_AT: the window halved at frame 30 (160x120 points)\n"), 1u) << log;
    EXPECT_EQ(count("scaled until the window is back"), 1u) << log;
    EXPECT_EQ(count("capture: the window drawn at 160x120, not 320x240: resized from 160x120 to 320x240 points\n"),
              1u)
        << log;
    EXPECT_EQ(count(" again at frame "), 1u) << log;
    // The text goes on after the exit code here, with the number of scaled frames. That number is
    // left open, as the next check looks just for the words behind it.
    EXPECT_NE(log.find("capture: 90 frames (1.50 s), 72000 sound samples, ffmpeg exit 0, "), std::string::npos) << log;
    EXPECT_NE(log.find(" frames scaled from another size\n"), std::string::npos) << log;
    // The small frames count too: the video holds the full 90 at one rate, none dropped during the
    // resize.
    EXPECT_EQ(probe(run.file("cap/run.mkv")), "60/1,90\n");
}

}  // namespace
}  // namespace vexa
