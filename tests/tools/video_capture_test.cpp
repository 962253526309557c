// The capture's pieces: the scaling, the WAV header, the encoder's arguments, and a capture of
// frames read from a real GL window into the real ffmpeg program.
#include "tools/video_capture.h"

#include "core/base/env_switch.h"
#include "support/gl/gl_context.h"
#include "support/test_support.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vexa {
namespace {

using test::ScopedEnv;
using test::TempDir;

// Neighbouring bytes differ, and since 251 is prime the sequence repeats only after 251 bytes,
// which fits neither a pixel's 4 bytes nor the row lengths used here. A swapped channel or a
// shifted row therefore shows up as a difference.
std::vector<uint8_t> pattern(int width, int height) {
    // The cast comes first so that the whole product is computed as size_t and not as int.
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = uint8_t((i * 37 + 11) % 251);
    }
    return pixels;
}

TEST(ScaleFrame, ToItsOwnSizeIsTheIdentity) {
    // The sizes that are not square would expose a mix-up of width and height, and 1 x 1 has no
    // neighbour to blend with.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {7, 3}, {64, 5}}) {
        const std::vector<uint8_t> source = pattern(w, h);
        std::vector<uint8_t> out(source.size(), 0);
        scaleFrame(source.data(), w, h, out.data(), w, h);
        EXPECT_EQ(out, source) << w << "x" << h;
    }
}

// 2 x 2 into 1 x 1: both weights are 128, so each byte is (sum x 16384 + 32768) >> 16.
TEST(ScaleFrame, TwoByTwoToOneAveragesWithTheRounding) {
    struct Case {
        uint8_t corners[4];
        uint8_t expected;
    };
    // The cases sit around the rounding: a sum of 1 gives 49152 >> 16 = 0, a sum of 2 gives 65536
    // >> 16 = 1, and a sum of 101 is 25.25 and becomes 25. Four times 255 must come back as 255
    // without overflowing the byte.
    for (const Case& c : {Case{{0, 0, 0, 0}, 0}, Case{{255, 255, 255, 255}, 255}, Case{{1, 0, 0, 0}, 0},
                          Case{{1, 1, 0, 0}, 1}, Case{{255, 0, 0, 0}, 64}, Case{{10, 20, 30, 41}, 25}}) {
        std::vector<uint8_t> source(16);
        for (int p = 0; p < 4; ++p) {
            for (int b = 0; b < 4; ++b) {
                // All four bytes of a pixel get the corner's value, so the first and the last
                // channel must give the same result. The fourth byte is scaled like a colour, not
                // set to a constant.
                source[size_t(p * 4 + b)] = c.corners[p];
            }
        }
        uint8_t out[4] = {};
        scaleFrame(source.data(), 2, 2, out, 1, 1);
        const unsigned sum = unsigned(c.corners[0]) + c.corners[1] + c.corners[2] + c.corners[3];
        // The formula and the table's hand-worked number are both checked, so a slip in one of
        // them does not pass unnoticed.
        EXPECT_EQ(out[0], (sum * 16384 + 32768) >> 16);
        EXPECT_EQ(out[0], c.expected);
        EXPECT_EQ(out[3], c.expected);
    }
}

// Rows keep their bottom-to-top order: a picture dark at its first row stays dark there.
TEST(ScaleFrame, KeepsTheRowOrder) {
    std::vector<uint8_t> source(4 * 4 * 4, 255);
    // 4 pixels x 4 bytes: just the first of the four rows is made dark.
    std::fill(source.begin(), source.begin() + 4 * 4, uint8_t(0));
    std::vector<uint8_t> out(2 * 2 * 4);
    scaleFrame(source.data(), 4, 4, out.data(), 2, 2);
    // The first output row blends a dark and a white source row, about 128 if evenly; the bound
    // only has to tell it from pure white.
    EXPECT_LT(out[0], 200);
    // Byte 8 begins the second output row (2 pixels x 4 bytes). It comes from white rows alone, so
    // it must be exactly 255, and a flipped picture would fail here.
    EXPECT_EQ(out[2 * 4 * 1], 255);
}

TEST(WavHeader, HoldsTheFloatStereoLayout) {
    TempDir dir;
    const std::string path = (dir / "h.wav").string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // 768000 bytes are two seconds of sound: 48000 frames a second x 2 channels x 4 bytes = 384000
    // bytes a second.
    ASSERT_TRUE(writeWavHeader(file, 768000));
    std::fclose(file);
    const std::string bytes = test::readFile(path);
    ASSERT_EQ(bytes.size(), 44u);
    // Reads a little-endian number by starting at its last, highest byte: 80 BB 00 00 becomes
    // 0x0000BB80 = 48000. The cast to uint8_t keeps bytes above 127 from being sign-extended.
    auto number = [&](size_t at, int size) {
        uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i) {
            value = value << 8 | uint8_t(bytes[at + size_t(i)]);
        }
        return value;
    };
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own 8 bytes: 768000 of data + 44 of header - 8 = 768036.
    EXPECT_EQ(number(4, 4), 768036u);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(number(16, 4), 16u);
    // Format 3 is IEEE float in a WAV header. The fields after it must agree with each other: 2
    // channels of 32 bits make a block of 8 bytes, and 48000 blocks make 384000 bytes a second.
    EXPECT_EQ(number(20, 2), 3u);
    EXPECT_EQ(number(22, 2), 2u);
    EXPECT_EQ(number(24, 4), 48000u);
    EXPECT_EQ(number(28, 4), 384000u);
    EXPECT_EQ(number(32, 2), 8u);
    EXPECT_EQ(number(34, 2), 32u);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(number(40, 4), 768000u);
}

// The output path is one argument whatever it holds; the log line keeps the quoted form.
TEST(EncoderArguments, TheOutputPathIsOneElement) {
    // The name holds quotes and words that look like options. If the arguments went through one
    // quoted string and were split again, "null" would turn up as an element of its own.
    const std::string output = "cap/a\" -f null \"b.mkv";
    const std::vector<std::string> args = VideoCapture::encoderArguments("ffmpeg", 320, 240, output);
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(args.front(), "ffmpeg");
    EXPECT_EQ(args.back(), output);
    EXPECT_EQ(std::count(args.begin(), args.end(), std::string("null")), 0);
    // The full text is compared, so a changed option or order has to be changed here as well. The
    // input is declared as rgba, 4 bytes a pixel, and vflip is needed because rows read from GL
    // start at the bottom of the picture.
    EXPECT_EQ(VideoCapture::commandLine(VideoCapture::encoderArguments("ffmpeg", 320, 240, "cap/run.mkv")),
              "\"ffmpeg\" -hide_banner -loglevel error -y -f rawvideo -pix_fmt rgba -s 320x240 -framerate 60 -i - "
              "-vf vflip -c:v libx264rgb -preset veryfast -crf 6 -pix_fmt rgb24 \"cap/run.mkv\"");
}

TEST(VideoCaptureCreate, TheSwitchesAndTheFrameLimit) {
    struct Case {
        const char* capture;
        const char* frames;
        bool made;
        int limit;
    };
    // A null entry leaves the variable unset. An empty capture name counts as off even with a
    // frame limit given, and a limit of 0 or below means no limit, reported as 0.
    for (const Case& c : {Case{nullptr, nullptr, false, 0}, Case{"", "5", false, 0}, Case{"x.mkv", nullptr, true, 0},
                          Case{"x.mkv", "120", true, 120}, Case{"x.mkv", "0", true, 0}, Case{"x.mkv", "-4", true, 0}}) {
        ScopedEnv capture("VEXA_CAPTURE", c.capture);
        ScopedEnv frames("VEXA_CAPTURE_FRAMES", c.frames);
        // Changing the environment is not enough: the switches are held from the last read, so
        // they are read again before create() looks at them.
        rereadEnvSwitches();
        test::LogCapture log;
        const std::unique_ptr<VideoCapture> made = VideoCapture::create();
        ASSERT_EQ(made != nullptr, c.made) << (c.capture ? c.capture : "(unset)");
        if (made) {
            EXPECT_EQ(made->frameLimit(), c.limit);
            EXPECT_TRUE(log.contains(c.limit > 0 ? "capture: a replay's frames to x.mkv (60 fps, the sound offline at "
                                                   "48000 Hz), 120 frames\n"
                                                 : "capture: a replay's frames to x.mkv (60 fps, the sound offline at "
                                                   "48000 Hz)\n"))
                << log.text();
        }
    }
    // The loop's variables are restored by now, so this read takes x.mkv out of the switches
    // before another test runs.
    rereadEnvSwitches();
}

class VideoCaptureGl : public test::GlTest {};

// Frames read from the window go to the encoder; the 301st frame in a row at another size
// stops the capture after 300 were scaled and written.
TEST_F(VideoCaptureGl, The301stFrameAtAnotherSizeStops) {
    TempDir dir;
    // The folder "out" is not made here, so the capture has to create it.
    const std::filesystem::path output = dir / "out" / "scaled.mkv";
    ScopedEnv capture("VEXA_CAPTURE", output.c_str());
    ScopedEnv ffmpeg("VEXA_FFMPEG", nullptr);
    rereadEnvSwitches();
    test::LogCapture log;
    {
        // The capture lives only in this block. Its end closes the encoder's input and waits for
        // it, so the summary line is in the log and the file is complete before the checks below
        // read them.
        std::unique_ptr<VideoCapture> video = VideoCapture::create();
        ASSERT_TRUE(video);
        // Blue above, red in the window's bottom half: the video must show it upright.
        glClearColor(0.2f, 0.6f, 0.9f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // glClear respects the scissor box and GL counts y from the bottom, so the second clear
        // paints only the lower 8 of the 16 rows.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 16, 8);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        // The first frame fixes the video's size at 16 x 16; later frames of another size are
        // scaled to it.
        ASSERT_TRUE(video->grabFrame(16, 16));
        for (int i = 0; i < 300; ++i) {
            ASSERT_TRUE(video->grabFrame(8, 8)) << i;
        }
        // 300 frames in a row at another size are accepted, and the next one is refused and not
        // counted: 1 + 300 = 301 frames written.
        EXPECT_FALSE(video->grabFrame(8, 8));
        EXPECT_TRUE(video->failed());
        EXPECT_EQ(video->frameCount(), 301);
        EXPECT_FALSE(video->grabFrame(16, 16));  // stopped for good
    }
    // The warning appears once for the whole stretch, not for each of the 300 scaled frames.
    EXPECT_EQ(log.count("scaled until the window is back"), 1u) << log.text();
    EXPECT_TRUE(log.contains("capture: drawn at 8x8, not 16x16, for 300 frames (to frame 301): stopped\n"))
        << log.text();
    // 301 / 60 = 5.02 s. The encoder still ends normally with exit 0, so what was captured stays
    // playable although the capture counts as failed.
    EXPECT_TRUE(log.contains("capture: 301 frames (5.02 s), 0 sound samples, ffmpeg exit 0, 300 frames scaled from "
                             "another size - FAILED\n"))
        << log.text();
    // With -count_frames ffprobe decodes the stream and counts, so 301 is what the file really
    // holds. It prints the fields in its own order, width and height first, not in the order asked
    // for.
    const test::ProcessResult probe =
        test::runProcess({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                          "stream=nb_read_frames,width,height", "-of", "csv=p=0", output.string()});
    EXPECT_EQ(probe.out, "16,16,301\n") << probe.err;
    // The first frame is decoded to plain rgb24, 3 bytes a pixel with the top row first.
    const test::ProcessResult first =
        test::runProcess({"/usr/bin/ffmpeg", "-v", "error", "-i", output.string(), "-frames:v", "1", "-f", "rawvideo",
                          "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(first.out.size(), 16u * 16u * 3u) << first.err;
    auto pixel = [&first](int x, int y) {  // y from the picture's top
        // Pixel (4, 2), for example, starts at byte (2 x 16 + 4) x 3 = 108.
        const size_t at = (size_t(y) * 16 + size_t(x)) * 3;
        return std::vector<int>{uint8_t(first.out[at]), uint8_t(first.out[at + 1]), uint8_t(first.out[at + 2])};
    };
    // The encoder's near-lossless setting may move a channel by a step or two.
    const std::vector<int> above = pixel(4, 2);
    // Rows 8 to 15 are the lower half, so row 13 must be red and row 2 blue. Without the flip the
    // two would change places.
    const std::vector<int> below = pixel(4, 13);
    // The clear colours as bytes: 0.2 x 255 = 51, 0.6 x 255 = 153, and 0.9 x 255 = 229.5, taken as
    // 230.
    const int expectedAbove[3] = {51, 153, 230};
    const int expectedBelow[3] = {255, 0, 0};
    for (size_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(above[c], expectedAbove[c], 3) << c;
        EXPECT_NEAR(below[c], expectedBelow[c], 3) << c;
    }
    rereadEnvSwitches();
}

}  // namespace
}  // namespace vexa
