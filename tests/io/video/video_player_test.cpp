// The intro video player on the generated intro videos: open lines, the two roads' timing, the
// fallback, the switches and damaged files. Frame numbers are read back from the test pattern.
#include "io/video/video_player.h"

#include "core/crash/file_access_trace.h"
#include "core/assets/assets.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace vexa {
namespace {

using test::LogCapture;
using test::TempDir;

std::filesystem::path video(const std::string& name) { return test::packAssets() / "video" / name; }

void copyTo(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

// The pattern draws the frame number as 12 squares (40 x 40 at x = 16 + 51 i, y = 8), white for
// a set bit, most significant first.
int frameNumber(const VideoPlayer& player) {
    int number = 0;
    for (int i = 0; i < 12; ++i) {
        const int x = 16 + 51 * i + 20;
        const int y = 8 + 20;
        const uint8_t red = player.rgba[(size_t(y) * player.width + x) * 4];
        number = number * 2 + (red > 128 ? 1 : 0);
    }
    return number;
}

bool allOpaque(const VideoPlayer& player) {
    for (size_t i = 3; i < player.rgba.size(); i += 4) {
        if (player.rgba[i] != 255) {
            return false;
        }
    }
    return true;
}

// Writes an MPEG-1 program stream whose first frames are small and whose later frames are
// larger: the size changes in the middle of the stream.
void writeResizingMpeg(const std::filesystem::path& path) {
    AVFormatContext* format = nullptr;
    avformat_alloc_output_context2(&format, nullptr, "mpeg", path.c_str());
    ASSERT_NE(format, nullptr);
    ASSERT_GE(avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE), 0);
    AVStream* stream = avformat_new_stream(format, nullptr);
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    ASSERT_NE(encoder, nullptr);
    AVPacket* packet = av_packet_alloc();
    int64_t pts = 0;
    bool headerWritten = false;
    const int sizes[2][2] = {{320, 176}, {640, 360}};
    for (const auto& size : sizes) {
        AVCodecContext* codec = avcodec_alloc_context3(encoder);
        codec->width = size[0];
        codec->height = size[1];
        codec->pix_fmt = AV_PIX_FMT_YUV420P;
        codec->time_base = {1, 30};
        codec->framerate = {30, 1};
        codec->gop_size = 5;
        codec->max_b_frames = 0;
        ASSERT_GE(avcodec_open2(codec, encoder, nullptr), 0);
        if (!headerWritten) {
            stream->time_base = codec->time_base;
            avcodec_parameters_from_context(stream->codecpar, codec);
            ASSERT_GE(avformat_write_header(format, nullptr), 0);
            headerWritten = true;
        }
        AVFrame* frame = av_frame_alloc();
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = size[0];
        frame->height = size[1];
        av_frame_get_buffer(frame, 0);
        for (int n = 0; n <= 10; ++n) {
            AVFrame* input = n < 10 ? frame : nullptr;
            if (input) {
                av_frame_make_writable(frame);
                for (int plane = 0; plane < 3; ++plane) {
                    const int rows = plane == 0 ? size[1] : size[1] / 2;
                    for (int y = 0; y < rows; ++y) {
                        std::memset(frame->data[plane] + y * frame->linesize[plane], plane == 0 ? 160 : 128,
                                    size_t(frame->linesize[plane]));
                    }
                }
                frame->pts = pts++;
            }
            avcodec_send_frame(codec, input);
            while (avcodec_receive_packet(codec, packet) == 0) {
                av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
                packet->stream_index = 0;
                av_interleaved_write_frame(format, packet);
            }
        }
        av_frame_free(&frame);
        avcodec_free_context(&codec);
    }
    av_write_trailer(format);
    av_packet_free(&packet);
    avio_closep(&format->pb);
    avformat_free_context(format);
}

// The frame that covers time t of a 30 fps video, for t away from a frame boundary.
int frameAt(double t) { return int(std::floor(t * 30.0)); }

TEST(VideoPlayer, OpenLineNamesTheSizeRateDurationAndWhyTheCpuDecodes) {
    LogCapture log;
    VideoPlayer player;
    ASSERT_TRUE(player.open(video("intro.mp4")));
    EXPECT_TRUE(log.contains("[info ] video: " + video("intro.mp4").string() +
                             " (640x360, 30 fps, 3.00 s, FFmpeg, the CPU's decoder (no hardware video device))"))
        << log.text();
    // H.264 codes 368 rows; the frame is the visible 360.
    EXPECT_EQ(player.width, 640);
    EXPECT_EQ(player.height, 360);
    EXPECT_EQ(player.rgba.size(), size_t(640) * 360 * 4);
    EXPECT_DOUBLE_EQ(player.frameRate(), 30.0);
    EXPECT_NEAR(player.duration(), 3.0, 0.01);
    EXPECT_FALSE(player.finished());
}

// The switches are read at each open: set with an empty value, then gone.
TEST(VideoPlayer, SoftwareSwitchIsTheReasonInTheOpenLine) {
    LogCapture log;
    VideoPlayer player;
    {
        const test::ScopedEnv software("VEXA_VIDEO_SOFTWARE", "");
        ASSERT_TRUE(player.open(video("intro.mp4")));
        EXPECT_TRUE(log.contains(", FFmpeg, the CPU's decoder (VEXA_VIDEO_SOFTWARE))")) << log.text();
    }
    ASSERT_TRUE(player.open(video("intro.mp4")));
    EXPECT_EQ(log.count("the CPU's decoder (no hardware video device))"), 1u) << log.text();
}

TEST(VideoPlayer, NoMfSwitchPlaysTheMpgBesideTheMp4) {
    const test::ScopedEnv noMf("VEXA_VIDEO_NO_MF", "1");
    LogCapture log;
    VideoPlayer player;
    ASSERT_TRUE(player.open(video("intro.mp4")));
    EXPECT_TRUE(log.contains("[info ] video: " + video("intro.mp4").string() + " not played by FFmpeg: " +
                             video("intro.mpg").string() + " instead"))
        << log.text();
    EXPECT_FALSE(log.contains("(640x360"));
    // The MPEG-1 road: nothing at time 0.
    EXPECT_FALSE(player.advance(0));
    EXPECT_TRUE(player.advance(0.05));
    EXPECT_EQ(frameNumber(player), 1);
}

TEST(VideoPlayer, NoMfSwitchWithoutAnMpgFails) {
    const test::ScopedEnv noMf("VEXA_VIDEO_NO_MF", "1");
    TempDir dir;
    copyTo(video("intro.mp4"), dir / "alone.mp4");
    LogCapture log;
    VideoPlayer player;
    EXPECT_FALSE(player.open(dir / "alone.mp4"));
    EXPECT_TRUE(log.contains("[WARN ] video: cannot open " + (dir / "alone.mp4").string() +
                             " (FFmpeg) and there is no alone.mpg"))
        << log.text();
    EXPECT_FALSE(player.advance(0.1));
    EXPECT_TRUE(player.finished());
}

TEST(VideoPlayer, CapitalMp4ExtensionTakesTheMpegRoad) {
    TempDir dir;
    copyTo(video("intro.mpg"), dir / "clip.MP4");
    copyTo(video("intro.mp4"), dir / "real.MP4");
    LogCapture log;
    VideoPlayer player;
    ASSERT_TRUE(player.open(dir / "clip.MP4"));
    EXPECT_FALSE(log.contains("FFmpeg")) << log.text();
    EXPECT_FALSE(player.advance(0));
    EXPECT_TRUE(player.advance(0.02));
    EXPECT_EQ(frameNumber(player), 0);
    // An MP4 file in capitals is refused by the MPEG-1 road and gets no fallback.
    EXPECT_FALSE(player.open(dir / "real.MP4"));
    EXPECT_TRUE(log.contains("[WARN ] video: cannot open " + (dir / "real.MP4").string() + "\n")) << log.text();
}

TEST(VideoPlayer, Mp4CopiedToAnMpgNameIsRefused) {
    TempDir dir;
    copyTo(video("intro.mp4"), dir / "fake.mpg");
    LogCapture log;
    VideoPlayer player;
    EXPECT_FALSE(player.open(dir / "fake.mpg"));
    EXPECT_TRUE(log.contains("[WARN ] video: cannot open " + (dir / "fake.mpg").string() + "\n")) << log.text();
    EXPECT_TRUE(player.finished());
}

TEST(VideoPlayer, AdvanceByZeroShowsTheFirstFrameOnlyOnTheMp4Road) {
    VideoPlayer mp4;
    ASSERT_TRUE(mp4.open(video("intro.mp4")));
    EXPECT_TRUE(mp4.advance(0));
    EXPECT_EQ(frameNumber(mp4), 0);
    EXPECT_FALSE(mp4.advance(0));

    VideoPlayer mpeg;
    ASSERT_TRUE(mpeg.open(video("intro.mpg")));
    EXPECT_FALSE(mpeg.advance(0));
    EXPECT_TRUE(mpeg.advance(1.0 / 60));
    EXPECT_EQ(frameNumber(mpeg), 0);
}

// One step to t shows the frame the encoder numbered for t, on both roads.
TEST(VideoPlayer, OneStepShowsTheFrameNumberedForThatTime) {
    const double times[] = {0.02, 0.05, 0.51, 1.01, 1.71, 2.345, 2.98};
    for (const char* name : {"intro.mp4", "intro.mpg"}) {
        for (double t : times) {
            VideoPlayer player;
            ASSERT_TRUE(player.open(video(name)));
            ASSERT_TRUE(player.advance(t)) << name << " at " << t;
            EXPECT_EQ(frameNumber(player), frameAt(t)) << name << " at " << t;
            EXPECT_TRUE(allOpaque(player)) << name << " at " << t;
        }
    }
}

// On a frame boundary the roads differ: the ".mp4" road shows a frame due at the clock (within
// a microsecond), the MPEG-1 road only the frames that started before it.
TEST(VideoPlayer, FrameBoundaries) {
    struct Case {
        const char* name;
        double t;
        int frame;
    };
    const Case cases[] = {
        {"intro.mp4", 1.0, 30},        {"intro.mp4", 0.9999995, 30}, {"intro.mp4", 0.999998, 29},
        {"intro.mpg", 1.0, 29},        {"intro.mpg", 1.0000005, 30}, {"intro.mp4", 0.5, 15},
        {"intro.mpg", 0.5, 14},
    };
    for (const Case& c : cases) {
        VideoPlayer player;
        ASSERT_TRUE(player.open(video(c.name)));
        ASSERT_TRUE(player.advance(c.t));
        EXPECT_EQ(frameNumber(player), c.frame) << c.name << " at " << c.t;
    }
}

// Playing through in small uneven steps: every new frame is the one numbered for the clock,
// always opaque, in the same buffer; the end is reached and reported.
TEST(VideoPlayer, PlaysThroughInSmallSteps) {
    for (const char* name : {"intro.mp4", "intro.mpg"}) {
        VideoPlayer player;
        ASSERT_TRUE(player.open(video(name)));
        const uint8_t* buffer = player.rgba.data();
        double clock = 0;
        int shown = 0;
        int last = -1;
        for (int i = 0; i < 400 && !player.finished(); ++i) {
            clock += 0.013;
            if (!player.advance(0.013)) {
                continue;
            }
            ++shown;
            const int frame = frameNumber(player);
            const double nearest = std::round(clock * 30.0) / 30.0;
            if (std::abs(clock - nearest) > 1e-4) {
                EXPECT_EQ(frame, frameAt(clock)) << name << " at " << clock;
            }
            EXPECT_GT(frame, last) << name;
            last = frame;
            EXPECT_TRUE(allOpaque(player)) << name << " frame " << frame;
        }
        EXPECT_TRUE(player.finished()) << name;
        EXPECT_EQ(last, 89) << name;
        EXPECT_GT(shown, 80) << name;
        EXPECT_EQ(player.rgba.data(), buffer) << name;
        EXPECT_FALSE(player.advance(0.1)) << name;
    }
}

// A long step on the ".mp4" road copies every frame that fell due, in order, in the one call.
TEST(VideoPlayer, LongStepCopiesEveryDueFrameWithTrace) {
    const test::ScopedEnv trace("VEXA_VIDEO_TRACE", "1");
    VideoPlayer player;
    ASSERT_TRUE(player.open(video("intro.mp4")));
    LogCapture log;
    EXPECT_TRUE(player.advance(0.5));
    EXPECT_EQ(frameNumber(player), 15);
    EXPECT_EQ(log.count("[info ] video: shown "), 16u) << log.text();
    EXPECT_EQ(log.count("[info ] video: read "), 17u) << log.text();  // one frame read ahead
    EXPECT_TRUE(log.contains("video: read 0.500 s in ")) << log.text();
    EXPECT_TRUE(log.contains("video: shown 0.500 s at 0.500 s, copied in ")) << log.text();
    EXPECT_TRUE(log.contains("video: read 0.533 s in ")) << log.text();
    EXPECT_FALSE(log.contains("video: shown 0.533 s")) << log.text();
}

TEST(VideoPlayer, NoTraceLinesWithoutTheSwitch) {
    VideoPlayer player;
    ASSERT_TRUE(player.open(video("intro.mp4")));
    LogCapture log;
    EXPECT_TRUE(player.advance(0.5));
    EXPECT_EQ(log.text(), "");
}

TEST(VideoPlayer, Mp4FinishesOnlyOnceNothingIsPending) {
    VideoPlayer player;
    ASSERT_TRUE(player.open(video("intro.mp4")));
    EXPECT_TRUE(player.advance(2.95));  // shows 88; 89 is read ahead and waits
    EXPECT_EQ(frameNumber(player), 88);
    EXPECT_FALSE(player.finished());
    EXPECT_TRUE(player.advance(0.02));
    EXPECT_EQ(frameNumber(player), 89);
    EXPECT_TRUE(player.finished());
    EXPECT_FALSE(player.advance(1.0));
    EXPECT_EQ(frameNumber(player), 89);
}

TEST(VideoPlayer, MpegFinishesWhenTheDecoderMeetsTheEnd) {
    VideoPlayer player;
    ASSERT_TRUE(player.open(video("intro.mpg")));
    EXPECT_DOUBLE_EQ(player.frameRate(), 30.0);
    EXPECT_NEAR(player.duration(), 3.0, 0.05);
    EXPECT_TRUE(player.advance(2.99));
    EXPECT_EQ(frameNumber(player), 89);
    EXPECT_FALSE(player.finished());
    EXPECT_FALSE(player.advance(0.1));
    EXPECT_TRUE(player.finished());
    EXPECT_EQ(frameNumber(player), 89);
}

TEST(VideoPlayer, CloseKeepsTheBufferAndForgetsTheVideo) {
    VideoPlayer player;
    ASSERT_TRUE(player.open(video("intro.mp4")));
    ASSERT_TRUE(player.advance(1.01));
    player.close();
    EXPECT_EQ(player.width, 640);
    EXPECT_EQ(player.height, 360);
    EXPECT_EQ(frameNumber(player), 30);
    EXPECT_EQ(player.duration(), 0.0);
    EXPECT_EQ(player.frameRate(), 0.0);
    EXPECT_TRUE(player.finished());
    EXPECT_FALSE(player.advance(0.1));
    // A new open starts the clock again.
    ASSERT_TRUE(player.open(video("intro.mpg")));
    ASSERT_TRUE(player.advance(0.05));
    EXPECT_EQ(frameNumber(player), 1);
}

TEST(VideoPlayer, DamagedAndEmptyFilesFailWithTheirLine) {
    LogCapture log;
    VideoPlayer player;
    EXPECT_FALSE(player.open(video("broken.mp4")));
    EXPECT_TRUE(log.contains("[WARN ] video: cannot open " + video("broken.mp4").string() +
                             " (FFmpeg) and there is no broken.mpg"))
        << log.text();
    EXPECT_FALSE(player.open(video("empty.mpg")));
    EXPECT_TRUE(log.contains("[WARN ] video: cannot open " + video("empty.mpg").string() + "\n")) << log.text();
    EXPECT_FALSE(player.open(video("missing.mpg")));
    EXPECT_TRUE(log.contains("[WARN ] video: cannot open " + video("missing.mpg").string() + "\n")) << log.text();
    EXPECT_FALSE(player.advance(0.5));
    EXPECT_TRUE(player.finished());
    EXPECT_EQ(player.duration(), 0.0);
}

// Bytes spoiled in the middle of the picture data: playback goes on to the end without a crash.
TEST(VideoPlayer, SpoiledPictureDataPlaysToTheEnd) {
    TempDir dir;
    for (const char* name : {"intro.mp4", "intro.mpg"}) {
        std::string bytes = test::readFile(video(name));
        for (size_t i = bytes.size() / 3; i < bytes.size() * 2 / 3; i += 97) {
            bytes[i] = char(bytes[i] ^ 0x5A);
        }
        test::writeFile(dir / name, bytes);
        VideoPlayer player;
        ASSERT_TRUE(player.open(dir / name)) << name;  // the headers are untouched
        for (int i = 0; i < 300 && !player.finished(); ++i) {
            if (player.advance(1.0 / 30)) {
                EXPECT_TRUE(allOpaque(player)) << name;
            }
        }
        EXPECT_TRUE(player.finished()) << name;
    }
}

TEST(VideoPlayer, TruncatedMpegPlaysWhatItHasAndEnds) {
    TempDir dir;
    const std::string bytes = test::readFile(video("intro.mpg"));
    test::writeFile(dir / "half.mpg", bytes.substr(0, bytes.size() / 2));
    VideoPlayer player;
    ASSERT_TRUE(player.open(dir / "half.mpg"));
    int last = -1;
    for (int i = 0; i < 300 && !player.finished(); ++i) {
        if (player.advance(1.0 / 30)) {
            last = frameNumber(player);
        }
    }
    EXPECT_TRUE(player.finished());
    EXPECT_GT(last, 10);
    EXPECT_LT(last, 89);
}

// A file played on the ".mp4" road is reported to the file-access trace as read.
TEST(VideoPlayer, Mp4RoadReportsTheFileToTheFileTrace) {
    TempDir dir;
    const test::ScopedEnv fileTrace("VEXA_FILE_TRACE", (dir / "trace.txt").c_str());
    LogCapture log;
    installFileTrace();
    ASSERT_TRUE(log.contains("file trace: every file opened")) << log.text();
    VideoPlayer player;
    ASSERT_TRUE(player.open(video("intro.mp4")));
    EXPECT_NE(test::readFile(dir / "trace.txt").find("R " + video("intro.mp4").string() + "\n"), std::string::npos);
}

// The intro's way: the path from the asset index, advance by 0 and then by 1/60 s up to 15 more
// times until the first frame is there, then a frame time each step until finished.
TEST(VideoPlayer, IntroCallingPatternOnBothRoads) {
    Assets assets;
    ASSERT_TRUE(assets.load(test::packAssets()));
    const std::filesystem::path mp4 = assets.videoPath("Intro");
    EXPECT_EQ(mp4, test::packAssets() / "video" / "intro.mp4");
    for (const std::filesystem::path& path : {mp4, std::filesystem::path(mp4).replace_extension(".mpg")}) {
        VideoPlayer player;
        ASSERT_TRUE(player.open(path)) << path;
        bool first = player.advance(0);
        for (int i = 0; i < 15 && !first; ++i) {
            first = player.advance(1.0 / 60);
        }
        ASSERT_TRUE(first) << path;
        EXPECT_EQ(frameNumber(player), 0) << path;
        int frames = 1;
        for (int i = 0; i < 400 && !player.finished(); ++i) {
            frames += player.advance(1.0 / 60) ? 1 : 0;
        }
        EXPECT_TRUE(player.finished()) << path;
        EXPECT_EQ(frames, int(std::lround(player.duration() * player.frameRate()))) << path;
    }
}

// A size change in the stream resizes the frame buffer on both roads; the caller re-reads the
// size. Every frame reported as new is whole (grey, not the buffer's white fill).
TEST(VideoPlayer, SizeChangeInTheStreamResizesTheBuffer) {
    TempDir dir;
    writeResizingMpeg(dir / "resize.mpg");
    copyTo(dir / "resize.mpg", dir / "resize.mp4");
    const int grey = (160 - 16) * 255 / 219;
    for (const char* name : {"resize.mpg", "resize.mp4"}) {
        VideoPlayer player;
        ASSERT_TRUE(player.open(dir / name)) << name;
        EXPECT_EQ(player.width, 320) << name;
        EXPECT_EQ(player.height, 176) << name;
        const uint8_t* small = player.rgba.data();
        bool grew = false;
        for (int i = 0; i < 100 && !player.finished(); ++i) {
            if (!player.advance(1.0 / 30)) {
                continue;
            }
            EXPECT_EQ(player.rgba.size(), size_t(player.width) * player.height * 4) << name;
            EXPECT_TRUE(allOpaque(player)) << name;
            const size_t centre = (size_t(player.height / 2) * player.width + player.width / 2) * 4;
            EXPECT_NEAR(player.rgba[centre], grey, 6) << name << " at step " << i;
            if (player.width == 640) {
                EXPECT_EQ(player.height, 360) << name;
                grew = true;
            } else {
                EXPECT_EQ(player.rgba.data(), small) << name;  // no allocation while the size stays
            }
        }
        EXPECT_TRUE(grew) << name;
    }
}

}  // namespace
}  // namespace vexa
