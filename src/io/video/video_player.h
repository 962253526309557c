// The intro video player: decodes one video file at a time into an RGBA frame buffer that the
// intro uploads to a texture whenever advance() says a new frame arrived.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace vexa {

class VideoSource;

class VideoPlayer {
public:
    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Closes what is open, then opens the file: a ".mp4" (exactly so, case-sensitive) on the
    // general road, falling back to the ".mpg" of the same name; anything else as MPEG-1.
    bool open(const std::filesystem::path& path);
    // Moves playback on by dt seconds; true when rgba now holds a new frame.
    bool advance(double dt);
    bool finished() const;
    double duration() const;   // seconds, 0 when nothing is open
    double frameRate() const;  // frames per second, 0 when nothing is open
    // Releases the decoder; the frame buffer and its size stay.
    void close();

    std::vector<uint8_t> rgba;  // the current frame, width x height x 4 bytes, rows top-down
    int32_t width = 0;          // visible frame width in pixels
    int32_t height = 0;         // visible frame height in pixels

private:
    struct Impl;

    // The ".mp4" road: the container is recognised from its content and any video codec that
    // libavcodec decodes is played, one frame read ahead against the clock. (Named after the
    // system media reader this road stands in for.)
    bool openMediaFoundation(const std::filesystem::path& path);
    bool createReader(const std::filesystem::path& path);
    void readFormat(const VideoSource& source);
    void copySample(VideoSource& source);
    bool advanceReader(double dt);
    // The MPEG-1 road: program streams only, decoded frame by frame as the clock passes them.
    bool openMpeg(const std::filesystem::path& path);
    bool advanceMpeg(double dt);
    // Sets the frame size and refills the buffer with opaque white.
    void setFrameSize(int32_t w, int32_t h);

    std::unique_ptr<Impl> impl;  // decoder state
};

}  // namespace vexa
