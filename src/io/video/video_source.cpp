/*
 * Reads one video stream from a file through FFmpeg and hands out its frames one at a time as RGBA
 * pixels. Opening finds the stream and prepares a decoder; next() then feeds packets to the
 * decoder until a frame comes out and holds that frame; copyFrame() converts the held frame on
 * request. Decoding and converting are separate, so a caller can skip frames without paying for
 * their conversion. All state lives in one context, which exists only while a file is open.
 */
#include "io/video/video_source.h"

#include "io/video/ffmpeg_library.h"

#include <mutex>
#include <string>

namespace vexa {

struct VideoSource::Context {
    explicit Context(const FfmpegLibrary& library) : av(library) {}
    const FfmpegLibrary& av;       // the decoder's functions
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVFrame* frame = nullptr;      // the held frame
    AVFrame* incoming = nullptr;   // the frame being received
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;  // reused while the frame's size and pixel format stay
    int stream = -1;               // index of the video stream
    AVRational timeBase{0, 1};
    int64_t startPts = AV_NOPTS_VALUE;  // time stamp of time 0
    double frameTime = 0;
    double frameRate = 0;
    double duration = 0;
    int width = 0;
    int height = 0;
    bool held = false;        // frame holds a decoded frame
    bool draining = false;    // the demuxer is done: the decoder gives what it still holds
    bool readFailed = false;  // the demuxer stopped on an error rather than the end

    // Also runs for a context that open() gave up halfway, where some pointers are still null;
    // FFmpeg's free functions accept that.
    ~Context() {
        av.sws_freeContext(scaler);
        av.av_packet_free(&packet);
        av.av_frame_free(&incoming);
        av.av_frame_free(&frame);
        av.avcodec_free_context(&decoder);
        av.avformat_close_input(&format);
    }
};

namespace {

// FFmpeg writes its own complaints about damaged files to stderr; the player logs its own lines.
void quietLibraryLog(const FfmpegLibrary& av) {
    // The log level is global to the FFmpeg library, so setting it once covers every source.
    static std::once_flag once;
    std::call_once(once, [&av] { av.av_log_set_level(AV_LOG_FATAL); });
}

// Gives 0 for an unset or invalid rate, which also avoids dividing by zero; 30000/1001 gives about
// 29.97.
double rateOf(AVRational r) { return (r.num > 0 && r.den > 0) ? av_q2d(r) : 0.0; }

double streamFrameRate(const AVStream* stream, const AVCodecContext* decoder) {
    double rate = rateOf(stream->r_frame_rate);
    if (rate <= 0) {
        rate = rateOf(stream->avg_frame_rate);
    }
    if (rate <= 0) {
        rate = rateOf(decoder->framerate);
    }
    return rate;
}

// The container's duration counts microseconds, the stream's counts its own time base: 12500000
// and, at 1/90000, 1125000 both mean 12.5 s. An unknown duration is a negative number in FFmpeg,
// so the tests for above zero reject it too.
double streamDuration(const AVFormatContext* format, const AVStream* stream) {
    if (format->duration > 0) {
        return double(format->duration) / AV_TIME_BASE;
    }
    if (stream->duration > 0) {
        return double(stream->duration) * av_q2d(stream->time_base);
    }
    return 0;
}

}  // namespace

VideoSource::VideoSource() = default;
VideoSource::~VideoSource() = default;

void VideoSource::close() { context_.reset(); }

bool VideoSource::isOpen() const { return context_ != nullptr; }

bool VideoSource::open(const std::filesystem::path& path, const VideoOpenOptions& options) {
    close();
    const FfmpegLibrary* library = ffmpeg();
    if (library == nullptr) {
        return false;
    }
    const FfmpegLibrary& av = *library;
    quietLibraryLog(av);
    // Everything is built in this local context and moved into context_ only at the end, so each
    // early return frees what was made and leaves the source closed.
    auto c = std::make_unique<Context>(av);
    const AVInputFormat* forced = nullptr;
    if (options.format) {
        forced = av.av_find_input_format(options.format);
        if (!forced) {
            return false;
        }
    }
    AVDictionary* settings = nullptr;
    if (options.probeSize > 0) {
        av.av_dict_set_int(&settings, "probesize", options.probeSize, 0);
    }
    // "file:" keeps a name with a colon from being read as another protocol.
    const std::string url = "file:" + path.string();
    const int opened = av.avformat_open_input(&c->format, url.c_str(), forced, &settings);
    // FFmpeg leaves the options it didn't use in the dictionary, so it is freed whether or not the
    // open succeeded.
    av.av_dict_free(&settings);
    if (opened < 0 || av.avformat_find_stream_info(c->format, nullptr) < 0) {
        return false;
    }
    const AVCodec* codec = nullptr;
    c->stream = av.av_find_best_stream(c->format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (c->stream < 0 || !codec) {
        return false;
    }
    const AVStream* stream = c->format->streams[c->stream];
    if (options.mpeg1Only && stream->codecpar->codec_id != AV_CODEC_ID_MPEG1VIDEO) {
        return false;
    }
    c->decoder = av.avcodec_alloc_context3(codec);
    if (!c->decoder || av.avcodec_parameters_to_context(c->decoder, stream->codecpar) < 0) {
        return false;
    }
    c->decoder->thread_count = 1;
    if (av.avcodec_open2(c->decoder, codec, nullptr) < 0) {
        return false;
    }
    c->frame = av.av_frame_alloc();
    c->incoming = av.av_frame_alloc();
    c->packet = av.av_packet_alloc();
    if (!c->frame || !c->incoming || !c->packet) {
        return false;
    }
    c->width = stream->codecpar->width;
    c->height = stream->codecpar->height;
    if (c->width <= 0 || c->height <= 0) {
        return false;
    }
    c->timeBase = stream->time_base;
    c->startPts = stream->start_time;
    c->frameRate = streamFrameRate(stream, c->decoder);
    c->duration = streamDuration(c->format, stream);
    context_ = std::move(c);
    return true;
}

VideoRead VideoSource::next() {
    if (!context_) {
        return VideoRead::Error;
    }
    Context& c = *context_;
    const FfmpegLibrary& av = c.av;
    for (;;) {
        // Asking for a frame before sending a packet empties the decoder first, since one packet
        // may yield several frames or none. EAGAIN means it needs more input.
        const int received = av.avcodec_receive_frame(c.decoder, c.incoming);
        if (received == 0) {
            break;
        }
        if (received == AVERROR_EOF) {
            return c.readFailed ? VideoRead::Error : VideoRead::End;
        }
        // Once draining, no more input can come, so a request for it is an error rather than a
        // reason to loop.
        if (received != AVERROR(EAGAIN) || c.draining) {
            return VideoRead::Error;
        }
        const int read = av.av_read_frame(c.format, c.packet);
        if (read < 0) {
            // End of file or a read error: let the decoder hand out what it still holds.
            c.readFailed = read != AVERROR_EOF;
            c.draining = true;
            // A null packet starts the drain: later rounds receive the remaining frames, then
            // AVERROR_EOF, where readFailed decides between Error and End.
            av.avcodec_send_packet(c.decoder, nullptr);
            continue;
        }
        int sent = 0;
        // Packets of other streams, such as sound, are dropped with sent still 0, but they need
        // the unref below as well.
        if (c.packet->stream_index == c.stream) {
            sent = av.avcodec_send_packet(c.decoder, c.packet);
        }
        av.av_packet_unref(c.packet);
        // A damaged packet is skipped; the decoder conceals what it can from the next ones.
        if (sent < 0 && sent != AVERROR_INVALIDDATA) {
            return VideoRead::Error;
        }
    }

    // The old frame is released only now that a new one is complete, so after End or Error the
    // last frame can still be copied. The unref must come first because the move overwrites the
    // target without freeing it.
    av.av_frame_unref(c.frame);
    av.av_frame_move_ref(c.frame, c.incoming);
    const int64_t stamp = c.frame->best_effort_timestamp;
    if (stamp == AV_NOPTS_VALUE) {
        // A frame without a time stamp is placed one frame after the last: at 25 fps, 2.00 s
        // becomes 2.04 s. Without a known rate the time stands still.
        c.frameTime = c.frameRate > 0 ? c.frameTime + 1.0 / c.frameRate : c.frameTime;
    } else {
        if (c.startPts == AV_NOPTS_VALUE) {
            c.startPts = stamp;
        }
        // With a start of 3600 and a time base of 1/90000, stamp 93600 gives 1.0 s.
        c.frameTime = double(stamp - c.startPts) * av_q2d(c.timeBase);
    }
    c.held = true;
    // FormatChange still delivers a frame. The caller must take the new size before copying,
    // because copyFrame refuses any size but the frame's own.
    if (c.frame->width != c.width || c.frame->height != c.height) {
        c.width = c.frame->width;
        c.height = c.frame->height;
        return VideoRead::FormatChange;
    }
    return VideoRead::Frame;
}

double VideoSource::frameTime() const { return context_ ? context_->frameTime : 0.0; }

bool VideoSource::copyFrame(uint8_t* rgba, int width, int height) {
    if (!context_ || !context_->held) {
        return false;
    }
    Context& c = *context_;
    const FfmpegLibrary& av = c.av;
    const AVFrame* f = c.frame;
    if (f->width != width || f->height != height || width <= 0 || height <= 0) {
        return false;
    }
    // This returns the same scaler while the parameters match, otherwise it frees the old one and
    // makes another, so the result must replace c.scaler even when null.
    c.scaler = av.sws_getCachedContext(c.scaler, width, height, AVPixelFormat(f->format), width, height,
                                    AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!c.scaler) {
        return false;
    }
    // RGBA is packed into a single plane without row padding: a width of 640 gives rows of 2560
    // bytes, and the caller's buffer must hold width x height x 4 bytes.
    uint8_t* planes[4] = {rgba, nullptr, nullptr, nullptr};
    const int strides[4] = {width * 4, 0, 0, 0};
    // sws_scale returns the number of rows written; anything but the full height counts as
    // failure.
    return av.sws_scale(c.scaler, f->data, f->linesize, 0, height, planes, strides) == height;
}

int VideoSource::width() const { return context_ ? context_->width : 0; }
int VideoSource::height() const { return context_ ? context_->height : 0; }
double VideoSource::frameRate() const { return context_ ? context_->frameRate : 0.0; }
double VideoSource::duration() const { return context_ ? context_->duration : 0.0; }

}  // namespace vexa
