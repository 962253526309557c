// The video-source layer: demultiplexes one file with libavformat, decodes its video stream with
// libavcodec and converts frames to RGBA with libswscale (loaded when the first video opens,
// ffmpeg_library.h). The video player's two roads sit on it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

namespace vexa {

struct VideoOpenOptions {
    const char* format = nullptr;  // demuxer to force ("mpeg"); null: recognised from the content
    int64_t probeSize = 0;         // bytes read to find the streams; 0: the library's default
    bool mpeg1Only = false;        // refuse a video stream that is not MPEG-1
};

enum class VideoRead {
    Frame,         // a frame is held
    FormatChange,  // a frame is held and its size differs from the one before: re-read width, height
    End,           // no more frames
    Error,         // the file or the decoder failed; no more frames
};

class VideoSource {
public:
    VideoSource();
    ~VideoSource();
    VideoSource(const VideoSource&) = delete;
    VideoSource& operator=(const VideoSource&) = delete;

    // Opens the file's first video stream; false when it has none that can be decoded.
    bool open(const std::filesystem::path& path, const VideoOpenOptions& options);
    void close();
    bool isOpen() const;

    // Decodes the next frame in presentation order and holds it in place of the one before;
    // at the end or on an error the frame held before stays.
    VideoRead next();
    // The held frame's time in seconds from the stream's start.
    double frameTime() const;
    // Converts the held frame into rgba (width x height x 4 bytes, rows top-down, alpha 255);
    // false when no frame is held or its size is not width x height.
    bool copyFrame(uint8_t* rgba, int width, int height);

    int width() const;         // the visible size of the frames, 0 when closed
    int height() const;
    double frameRate() const;  // frames per second, 0 when unknown
    double duration() const;   // seconds, 0 when unknown

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

}  // namespace vexa
