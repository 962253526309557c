#include "io/video/video_player.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "core/crash/file_access_trace.h"
#include "io/video/video_source.h"

#include <chrono>
#include <cstdlib>
#include <system_error>

namespace vexa {

struct VideoPlayer::Impl {
    std::unique_ptr<VideoSource> mpeg;    // the MPEG-1 road's source, or null
    bool mpegNewFrame = false;            // a frame arrived during the current advance
    int64_t mpegFrames = 0;               // frames decoded on the MPEG-1 road
    std::unique_ptr<VideoSource> reader;  // the ".mp4" road's source; its presence selects that road
    bool pending = false;                 // the reader holds a decoded frame whose time has not come
    bool pendingResize = false;           // that frame has a new size, taken on when it is shown
    double sampleTime = 0;                // seconds: time of the last frame read
    double clock = 0;                     // seconds: the sum of all advances since opening
    double frameRate = 0;                 // frames per second
    double duration = 0;                  // seconds
    bool ended = false;                   // the end of the stream or a read error was met
    bool trace = false;                   // VEXA_VIDEO_TRACE was set when the player was made
};

namespace {

// Developer switches, read at each open.
bool noMediaFoundation() { return envSet("VEXA_VIDEO_NO_MF"); }

bool softwareOnly() { return envSet("VEXA_VIDEO_SOFTWARE"); }

// A frame due at the clock is shown even when its time stamp is a hair later.
constexpr double kDueSlack = 0.000001;
// The MPEG-1 road's demuxer looks this far into the file for its streams.
constexpr int64_t kMpegProbeBytes = 5120000;

// The trace's stopwatch: read only while the trace is on, so it costs nothing otherwise.
std::chrono::steady_clock::time_point traceClock(bool trace) {
    return trace ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

VideoPlayer::VideoPlayer() : impl(std::make_unique<Impl>()) { impl->trace = envSet("VEXA_VIDEO_TRACE"); }

VideoPlayer::~VideoPlayer() { close(); }

bool VideoPlayer::open(const std::filesystem::path& path) {
    close();
    if (path.extension().string() != ".mp4") {
        return openMpeg(path);
    }
    if (!noMediaFoundation() && openMediaFoundation(path)) {
        // The file-access trace may not see the library's own opening of the file.
        fileTraceOpened(path);
        return true;
    }
    std::filesystem::path fallback = path;
    fallback.replace_extension(".mpg");
    close();
    std::error_code error;
    if (std::filesystem::exists(fallback, error)) {
        logInfo("video: {} not played by FFmpeg: {} instead", path.string(), fallback.string());
        return openMpeg(fallback);
    }
    logWarn("video: cannot open {} (FFmpeg) and there is no {}", path.string(), fallback.filename().string());
    return false;
}

bool VideoPlayer::openMediaFoundation(const std::filesystem::path& path) {
    // No hardware video device is ever offered here, so frames are always decoded on the CPU.
    const char* reason = softwareOnly() ? "VEXA_VIDEO_SOFTWARE" : "no hardware video device";
    if (!createReader(path)) {
        return false;
    }
    impl->duration = impl->reader->duration();
    logInfo("video: {} ({}x{}, {:.3g} fps, {:.2f} s, FFmpeg, the CPU's decoder ({}))", path.string(), width, height,
            impl->frameRate, impl->duration, reason);
    return true;
}

bool VideoPlayer::createReader(const std::filesystem::path& path) {
    auto reader = std::make_unique<VideoSource>();
    if (!reader->open(path, VideoOpenOptions{})) {
        return false;
    }
    impl->reader = std::move(reader);
    readFormat(*impl->reader);
    return true;
}

void VideoPlayer::readFormat(const VideoSource& source) {
    if (source.frameRate() > 0) {
        impl->frameRate = source.frameRate();
    }
    setFrameSize(source.width(), source.height());
}

void VideoPlayer::setFrameSize(int32_t w, int32_t h) {
    width = w;
    height = h;
    // assign() keeps the allocation unless the new size is larger.
    rgba.assign(size_t(w) * size_t(h) * 4, 0xFF);
}

void VideoPlayer::copySample(VideoSource& source) {
    // A frame that cannot be converted is dropped: the previous one stays in the buffer.
    source.copyFrame(rgba.data(), width, height);
}

bool VideoPlayer::advance(double dt) {
    if (impl->reader) {
        return advanceReader(dt);
    }
    return advanceMpeg(dt);
}

bool VideoPlayer::advanceReader(double dt) {
    Impl& s = *impl;
    s.clock += dt;
    bool shown = false;
    for (;;) {
        if (s.ended) {
            return shown;
        }
        if (!s.pending) {
            const auto start = traceClock(s.trace);
            const VideoRead read = s.reader->next();
            if (read == VideoRead::End || read == VideoRead::Error) {
                break;
            }
            // The buffer takes the new size only when the frame is shown, so the frame on
            // screen until then is not wiped by the read-ahead.
            s.pendingResize = s.pendingResize || read == VideoRead::FormatChange;
            s.pending = true;
            s.sampleTime = s.reader->frameTime();
            if (s.trace) {
                logInfo("video: read {:.3f} s in {:.1f} ms", s.sampleTime, millisecondsSince(start));
            }
        }
        if (s.sampleTime > s.clock + kDueSlack) {
            return shown;
        }
        const auto start = traceClock(s.trace);
        if (s.pendingResize) {
            readFormat(*s.reader);
            s.pendingResize = false;
        }
        copySample(*s.reader);
        if (s.trace) {
            logInfo("video: shown {:.3f} s at {:.3f} s, copied in {:.1f} ms", s.sampleTime, s.clock,
                    millisecondsSince(start));
        }
        s.pending = false;
        shown = true;
    }
    s.pending = false;
    s.ended = true;
    return shown;
}

bool VideoPlayer::openMpeg(const std::filesystem::path& path) {
    auto mpeg = std::make_unique<VideoSource>();
    VideoOpenOptions options;
    options.format = "mpeg";
    options.probeSize = kMpegProbeBytes;
    options.mpeg1Only = true;
    // Frames are counted against the frame rate, so a stream without one cannot be timed.
    if (!mpeg->open(path, options) || mpeg->frameRate() <= 0) {
        logWarn("video: cannot open {}", path.string());
        close();
        return false;
    }
    impl->mpeg = std::move(mpeg);
    impl->duration = impl->mpeg->duration();
    readFormat(*impl->mpeg);
    return true;
}

// Decodes every frame whose start lies before the clock, converting only the last one: frame n
// starts at n / frameRate, so advance(0) right after opening shows nothing.
bool VideoPlayer::advanceMpeg(double dt) {
    Impl& s = *impl;
    if (!s.mpeg) {
        return false;
    }
    s.mpegNewFrame = false;
    s.clock += dt;
    while (!s.ended && double(s.mpegFrames) / s.frameRate < s.clock) {
        const VideoRead read = s.mpeg->next();
        if (read == VideoRead::End || read == VideoRead::Error) {
            s.ended = true;
            break;
        }
        if (read == VideoRead::FormatChange) {
            readFormat(*s.mpeg);
        }
        ++s.mpegFrames;
        s.mpegNewFrame = true;
    }
    if (!s.mpegNewFrame) {
        return false;
    }
    copySample(*s.mpeg);
    return true;
}

bool VideoPlayer::finished() const {
    if (impl->reader) {
        return impl->ended && !impl->pending;
    }
    return !impl->mpeg || impl->ended;
}

double VideoPlayer::duration() const { return impl->duration; }

double VideoPlayer::frameRate() const { return impl->frameRate; }

void VideoPlayer::close() {
    Impl& s = *impl;
    s.mpeg.reset();
    s.reader.reset();
    s.mpegNewFrame = false;
    s.mpegFrames = 0;
    s.pending = false;
    s.pendingResize = false;
    s.ended = false;
    s.sampleTime = 0;
    s.duration = 0;
    s.frameRate = 0;
    s.clock = 0;
}

}  // namespace vexa
