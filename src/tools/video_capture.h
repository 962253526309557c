// VideoCapture: records a run to a video file through an external encoder when VEXA_CAPTURE
// asks for it. This build has no encoder hand-off yet, so no capture is ever made.
#pragma once

#include <cstdint>
#include <memory>

namespace vexa {

class Window;
class Audio;

class VideoCapture {
public:
    // None unless a capture is configured; this build configures none.
    static std::unique_ptr<VideoCapture> create();
    ~VideoCapture();

    // Keeps the window drawing at the capture's size.
    void keepWindowSize(Window& window);
    // Sends the drawn frame to the encoder; false when the capture has failed.
    bool grabFrame(int width, int height);
    // Mixes one frame's worth of sound into the capture's sound file.
    void writeSound(Audio& audio);

    int64_t frameLimit() const { return frameLimit_; }
    int64_t frameCount() const { return frameCount_; }

private:
    VideoCapture() = default;

    int64_t frameLimit_ = 0;  // VEXA_CAPTURE_FRAMES, 0 = none
    int64_t frameCount_ = 0;  // frames captured so far
};

}  // namespace vexa
