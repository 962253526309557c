// VideoCapture: turns a replayed run into a video. Every frame drawn while a stage plays a replay
// is read back from the window and piped, as raw RGBA rows bottom first, into an external encoder
// (ffmpeg) declared at 60 frames a second; each captured frame's sound, 800 stereo frames mixed
// offline, is appended to a float WAV file beside the video. Made only when VEXA_CAPTURE names
// the video file. The window is held at the first captured frame's size; frames drawn at
// another size are scaled.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vexa {

class Window;
class Audio;

class VideoCapture {
public:
    // The capture VEXA_CAPTURE asks for, or none when it is unset or empty.
    static std::unique_ptr<VideoCapture> create();
    // Finishes the WAV file, ends the encoder's input, waits for it and logs the summary.
    ~VideoCapture();
    VideoCapture(const VideoCapture&) = delete;
    VideoCapture& operator=(const VideoCapture&) = delete;

    // Every frame after the events: the test shrink of VEXA_CAPTURE_SHRINK_AT and the resize
    // that brings a window drawn at another size back to the capture size.
    void keepWindowSize(Window& window);
    // Reads the drawn frame (before the swap) and hands it to the encoder, which the first frame
    // starts. False: the capture has stopped for good.
    bool grabFrame(int width, int height);
    // After the swap of a grabbed frame: appends that frame's sound.
    void writeSound(Audio& audio);

    int32_t frameLimit() const { return frameLimit_; }
    int32_t frameCount() const { return framesWritten_; }
    bool failed() const { return failed_; }
    int32_t scaledTotal() const { return scaledTotal_; }

    // The encoder's arguments (the program first), one element each, never through a shell.
    static std::vector<std::string> encoderArguments(const std::string& program, int width, int height,
                                                     const std::string& output);
    // The same as one line for the log, the program and the output in double quotes.
    static std::string commandLine(const std::vector<std::string>& arguments);

    static constexpr int kFramesPerSecond = 60;
    static constexpr int kSoundRate = 48000;
    static constexpr int kSoundFramesPerFrame = kSoundRate / kFramesPerSecond;  // 800
    static constexpr int kMostScaledInARow = 300;
    static constexpr size_t kMostBytesAWrite = 16u << 20;
    static constexpr size_t kPipeBytes = 8u << 20;
    static constexpr int kEncoderWaitMs = 300000;

private:
    explicit VideoCapture(std::filesystem::path output, int32_t frameLimit);

    bool startEncoder(int width, int height);
    bool writeFrame();

    std::filesystem::path outputPath_;  // the video file (VEXA_CAPTURE)
    int32_t frameLimit_ = 0;            // frames before the game quits; 0 = no limit
    int32_t width_ = 0;                 // the capture size, fixed by the first frame
    int32_t height_ = 0;
    int32_t framesWritten_ = 0;         // frames handed to the encoder
    bool failed_ = false;               // stopped for good
    int32_t scaledRun_ = 0;             // frames scaled in the current run at another size
    int32_t scaledTotal_ = 0;           // all frames scaled
    int32_t lastFixFrame_ = -1000;      // framesWritten_ at the last window resize
    int32_t fixCount_ = 0;              // window resizes done
    bool shrunk_ = false;               // the test shrink was done
    std::vector<uint8_t> frameBuffer_;  // one frame at the capture size
    std::vector<uint8_t> readBuffer_;   // a frame read at another size, before scaling
    std::vector<float> soundBuffer_;    // 800 stereo frames
    std::FILE* wavFile_ = nullptr;      // open from the first frame to the end
    int32_t soundFrames_ = 0;           // stereo frames written to the WAV file
    int pipe_ = -1;                     // the writing end of the encoder's input
    int encoder_ = -1;                  // the encoder's process id; -1 none
};

// Bilinear scaling with 8-bit weights of a sw x sh RGBA picture into a dw x dh one; rows keep
// their order.
void scaleFrame(const uint8_t* source, int sw, int sh, uint8_t* destination, int dw, int dh);

// The 44-byte header of a 48000 Hz stereo 32-bit float WAV file with dataBytes of samples,
// written at the stream's position.
bool writeWavHeader(std::FILE* file, uint32_t dataBytes);

}  // namespace vexa
