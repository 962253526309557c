// The intro videos video/intro.mp4 and video/intro.mpg: a moving test pattern with each frame's
// number drawn on it, encoded with libavcodec, plus a damaged .mp4 and an empty .mpg.
//
// The frame number is drawn twice: in digits for a person, and as a row of 12 squares for the
// video player's tests. Square i (40 x 40 pixels, top-left at x = 16 + 51 i, y = 8) is white when
// bit 11 - i of the frame number is set and black otherwise, on a grey strip 56 rows high.
#include "pack.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace content {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFps = 30;
constexpr int kFrames = 90;  // three seconds
constexpr int kBits = 12;

struct Rgb {
    uint8_t r, g, b;
};

// Digits 0-9 in a 3 x 5 grid, one row per 3-bit group, top row first.
constexpr uint16_t kDigits[10] = {
    0b111101101101111, 0b010110010010111, 0b111001111100111, 0b111001111001111, 0b101101111001001,
    0b111100111001111, 0b111100111101111, 0b111001001001001, 0b111101111101111, 0b111101111001111,
};

void fillRect(Image& image, int x0, int y0, int w, int h, Rgb c) {
    for (int y = std::max(0, y0); y < std::min(image.height, y0 + h); ++y) {
        for (int x = std::max(0, x0); x < std::min(image.width, x0 + w); ++x) {
            uint8_t* p = image.at(x, y);
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
}

void drawNumber(Image& image, int number, int x0, int y0, int scale) {
    const std::string text = std::to_string(number);
    fillRect(image, x0 - scale, y0 - scale, int(text.size()) * 4 * scale + scale, 7 * scale, {0, 0, 0});
    for (size_t i = 0; i < text.size(); ++i) {
        const uint16_t glyph = kDigits[text[i] - '0'];
        for (int row = 0; row < 5; ++row) {
            for (int col = 0; col < 3; ++col) {
                if (glyph & (1u << (14 - row * 3 - col))) {
                    fillRect(image, x0 + (int(i) * 4 + col) * scale, y0 + row * scale, scale, scale, {255, 255, 255});
                }
            }
        }
    }
}

// Frame n of the pattern: scrolling colour bars, a bouncing square, the number marks.
Image drawFrame(int n) {
    static const Rgb bars[8] = {{192, 192, 192}, {192, 192, 0}, {0, 192, 192}, {0, 192, 0},
                                {192, 0, 192},   {192, 0, 0},   {0, 0, 192},   {64, 64, 64}};
    Image image(kWidth, kHeight, 3);
    for (int x = 0; x < kWidth; ++x) {
        fillRect(image, x, 56, 1, kHeight - 56, bars[((x + n * 6) / 80) % 8]);
    }
    const int bounce = (n * 7) % 440;
    const int squareY = 64 + (bounce < 220 ? bounce : 440 - bounce);
    fillRect(image, 300 + (n * 5) % 300, std::min(squareY, kHeight - 48), 48, 48, {255, 255, 255});
    fillRect(image, 0, 0, kWidth, 56, {128, 128, 128});
    for (int i = 0; i < kBits; ++i) {
        const bool set = (n >> (kBits - 1 - i)) & 1;
        const uint8_t v = set ? 255 : 0;
        fillRect(image, 16 + 51 * i, 8, 40, 40, {v, v, v});
    }
    drawNumber(image, n, 24, 276, 10);
    return image;
}

uint8_t clampByte(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// BT.601 limited range, chroma averaged over each 2 x 2 block; integer arithmetic only.
void toYuv420(const Image& image, AVFrame* frame) {
    const int width = image.width;
    const int height = image.height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = image.pixels.data() + (size_t(y) * width + x) * 3;
            frame->data[0][y * frame->linesize[0] + x] = clampByte(((66 * p[0] + 129 * p[1] + 25 * p[2] + 128) >> 8) + 16);
        }
    }
    for (int y = 0; y < height / 2; ++y) {
        for (int x = 0; x < width / 2; ++x) {
            int r = 0, g = 0, b = 0;
            for (int k = 0; k < 4; ++k) {
                const uint8_t* p = image.pixels.data() + (size_t(y * 2 + k / 2) * width + x * 2 + k % 2) * 3;
                r += p[0];
                g += p[1];
                b += p[2];
            }
            r /= 4;
            g /= 4;
            b /= 4;
            frame->data[1][y * frame->linesize[1] + x] = clampByte(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
            frame->data[2][y * frame->linesize[2] + x] = clampByte(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
        }
    }
}

// A seekable output in memory, so the MP4 muxer can go back to finish its headers and the file
// is still written through the pack's own writer.
struct MemoryOutput {
    std::vector<uint8_t> bytes;
    int64_t position = 0;

    static int write(void* opaque, uint8_t* data, int size) {
        auto* self = static_cast<MemoryOutput*>(opaque);
        const size_t end = size_t(self->position) + size_t(size);
        if (self->bytes.size() < end) {
            self->bytes.resize(end);
        }
        std::memcpy(self->bytes.data() + self->position, data, size_t(size));
        self->position = int64_t(end);
        return size;
    }
    static int64_t seek(void* opaque, int64_t offset, int whence) {
        auto* self = static_cast<MemoryOutput*>(opaque);
        if (whence & AVSEEK_SIZE) {
            return int64_t(self->bytes.size());
        }
        switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: self->position = offset; break;
        case SEEK_CUR: self->position += offset; break;
        case SEEK_END: self->position = int64_t(self->bytes.size()) + offset; break;
        default: return -1;
        }
        return self->position;
    }
};

void check(int result, const char* what) {
    if (result < 0) {
        throw std::runtime_error(std::string("videos: ") + what + " failed (" + std::to_string(result) + ")");
    }
}

// Owns what one encoding run allocates, freed in any case.
struct Encoding {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVIOContext* io = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    ~Encoding() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        avformat_free_context(format);
    }
};

void writePackets(Encoding& e, AVStream* stream, const AVFrame* frame) {
    check(avcodec_send_frame(e.codec, frame), "sending a frame");
    for (;;) {
        const int r = avcodec_receive_packet(e.codec, e.packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) {
            return;
        }
        check(r, "encoding");
        // Every frame lasts one frame time, the last one too, so the file lasts exactly kFrames.
        e.packet->duration = 1;
        av_packet_rescale_ts(e.packet, e.codec->time_base, stream->time_base);
        e.packet->stream_index = stream->index;
        check(av_interleaved_write_frame(e.format, e.packet), "writing a packet");
    }
}

// Encodes the frames of a painter with one encoder into one container; returns the file's bytes.
std::vector<uint8_t> encodeVideo(const char* muxer, const AVCodec* encoder, const VideoFrames& frames) {
    Encoding e;
    MemoryOutput out;
    check(avformat_alloc_output_context2(&e.format, nullptr, muxer, nullptr), "choosing the muxer");
    e.format->flags |= AVFMT_FLAG_BITEXACT;
    const int bufferSize = 1 << 16;
    e.io = avio_alloc_context(static_cast<unsigned char*>(av_malloc(bufferSize)), bufferSize, 1, &out, nullptr,
                              &MemoryOutput::write, &MemoryOutput::seek);
    e.format->pb = e.io;

    e.codec = avcodec_alloc_context3(encoder);
    e.codec->width = frames.width;
    e.codec->height = frames.height;
    e.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    e.codec->time_base = {1, frames.fps};
    e.codec->framerate = {frames.fps, 1};
    e.codec->gop_size = 15;
    e.codec->thread_count = 1;  // one thread: the same bytes on every machine and run
    e.codec->flags |= AV_CODEC_FLAG_BITEXACT;
    if (encoder->id == AV_CODEC_ID_H264) {
        av_opt_set(e.codec->priv_data, "preset", "veryfast", 0);
        av_opt_set(e.codec->priv_data, "crf", "20", 0);
    } else {
        e.codec->flags |= AV_CODEC_FLAG_QSCALE;
        e.codec->global_quality = FF_QP2LAMBDA * 3;
        e.codec->max_b_frames = 2;
        // Stated rate and buffer for the program-stream muxer's schedule (the quantiser is fixed).
        e.codec->bit_rate = 4000000;
        e.codec->rc_max_rate = 8000000;
        e.codec->rc_buffer_size = 2 * 1024 * 1024;
    }
    if (e.format->oformat->flags & AVFMT_GLOBALHEADER) {
        e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    check(avcodec_open2(e.codec, encoder, nullptr), "opening the encoder");

    AVStream* stream = avformat_new_stream(e.format, nullptr);
    stream->time_base = e.codec->time_base;
    check(avcodec_parameters_from_context(stream->codecpar, e.codec), "copying the parameters");
    check(avformat_write_header(e.format, nullptr), "writing the header");

    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    e.frame->format = AV_PIX_FMT_YUV420P;
    e.frame->width = frames.width;
    e.frame->height = frames.height;
    check(av_frame_get_buffer(e.frame, 0), "allocating a frame");
    for (int n = 0; n < frames.count; ++n) {
        check(av_frame_make_writable(e.frame), "making the frame writable");
        toYuv420(frames.paint(n), e.frame);
        e.frame->pts = n;
        writePackets(e, stream, e.frame);
    }
    writePackets(e, stream, nullptr);
    check(av_write_trailer(e.format), "writing the trailer");
    avio_flush(e.io);
    return out.bytes;
}

std::vector<uint8_t> encode(const char* muxer, const AVCodec* encoder) {
    return encodeVideo(muxer, encoder, {kWidth, kHeight, kFps, kFrames, drawFrame});
}

const AVCodec* findVideoEncoder(const char* name, AVCodecID fallback) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec) {
        codec = avcodec_find_encoder(fallback);
    }
    if (!codec) {
        throw std::runtime_error(std::string("videos: no encoder for ") + name);
    }
    return codec;
}

}  // namespace

std::vector<uint8_t> encodeMpeg1(const VideoFrames& frames) {
    return encodeVideo("mpeg", findVideoEncoder("mpeg1video", AV_CODEC_ID_MPEG1VIDEO), frames);
}

void writeVideos(const Pack& pack) {
    av_log_set_level(AV_LOG_ERROR);
    const std::vector<uint8_t> mp4 = encode("mp4", findVideoEncoder("libx264", AV_CODEC_ID_MPEG4));
    writeBytes(pack.asset("video/intro.mp4"), mp4.data(), mp4.size());
    const std::vector<uint8_t> mpg = encode("mpeg", findVideoEncoder("mpeg1video", AV_CODEC_ID_MPEG1VIDEO));
    writeBytes(pack.asset("video/intro.mpg"), mpg.data(), mpg.size());
    // A damaged MP4: the first part of the file only, so the index at its end is missing.
    writeBytes(pack.asset("video/broken.mp4"), mp4.data(), mp4.size() / 3);
    writeBytes(pack.asset("video/empty.mpg"), nullptr, 0);
}

}  // namespace content
