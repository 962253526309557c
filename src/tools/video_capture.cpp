/*
 * Streams window frames through a pipe into an ffmpeg process and writes offline-mixed sound to a
 * WAV file beside the video. The first grabFrame fixes the video size and starts ffmpeg; later
 * frames of another size are scaled to it, while keepWindowSize tries to bring the window back.
 * writeSound does nothing until that start has succeeded. A failure in grabFrame sets failed_ for
 * good, and the destructor completes the WAV header and lets ffmpeg finish.
 */
#include "tools/video_capture.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "core/window/window.h"
#include "gl/window_readback.h"
#include "io/audio/audio.h"
#include "platform/pipe.h"
#include "platform/process.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace vexa {
namespace {

EnvSwitch captureSwitch("VEXA_CAPTURE");
EnvSwitch shrinkSwitch("VEXA_CAPTURE_SHRINK_AT");
EnvSwitch ffmpegSwitch("VEXA_FFMPEG");

// The switch's text, or "" when it is unset.
std::string switchText(EnvSwitch& envSwitch) {
    return envSwitch.value().value_or(std::string());
}

// Stores the lowest byte first whatever the machine's own byte order: 0x1234 in two bytes becomes
// 34 12.
void putLittle(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        at[i] = uint8_t(value >> (8 * i));
    }
}

// One destination axis of the scaling: the two source indices and the weight of the second.
struct Tap {
    int first;
    int second;
    uint32_t weight;  // 0..255 of 256
};

// Both sizes must be at least 1. The taps are worked out once for an axis, so scaleFrame does no
// floating-point work per pixel.
std::vector<Tap> scaleTaps(int sourceSize, int destinationSize) {
    std::vector<Tap> taps(static_cast<size_t>(destinationSize));
    for (int i = 0; i < destinationSize; ++i) {
        // Pixel centres are matched, not edges. Shrinking 4 to 2 puts destination 0 at source 0.5,
        // an even mix of pixels 0 and 1. Enlarging 2 to 4 gives -0.25 for the first pixel, which
        // the clamp brings to 0.
        float f = (float(i) + 0.5f) * float(sourceSize) / float(destinationSize) - 0.5f;
        f = std::clamp(f, 0.0f, float(sourceSize - 1));
        const int first = int(f);
        // At the last source pixel both indices are the same, so nothing is read past the edge.
        taps[size_t(i)] = {first, std::min(first + 1, sourceSize - 1), uint32_t((f - float(first)) * 256.0f)};
    }
    return taps;
}

}  // namespace

// Bilinear scaling of tightly packed four-byte pixels. The destination must hold dw * dh * 4 bytes
// and must not overlap the source, which is read again for later rows.
void scaleFrame(const uint8_t* source, int sw, int sh, uint8_t* destination, int dw, int dh) {
    const std::vector<Tap> columns = scaleTaps(sw, dw);
    const std::vector<Tap> rows = scaleTaps(sh, dh);
    const size_t rowBytes = size_t(sw) * 4;
    for (int y = 0; y < dh; ++y) {
        const Tap& row = rows[size_t(y)];
        const uint8_t* near = source + size_t(row.first) * rowBytes;
        const uint8_t* far = source + size_t(row.second) * rowBytes;
        uint8_t* out = destination + size_t(y) * size_t(dw) * 4;
        for (int x = 0; x < dw; ++x) {
            const Tap& column = columns[size_t(x)];
            const size_t a = size_t(column.first) * 4;
            const size_t b = size_t(column.second) * 4;
            for (size_t c = 0; c < 4; ++c) {
                const uint32_t top = (256 - column.weight) * near[a + c] + column.weight * near[b + c];
                const uint32_t bottom = (256 - column.weight) * far[a + c] + column.weight * far[b + c];
                // The two weight pairs each add up to 256, so the sum is scaled by 65536; adding
                // 32768 rounds to nearest. Four samples of 255 give 16744448, which shifts back to
                // 255 and fits easily in 32 bits.
                out[size_t(x) * 4 + c] = uint8_t(((256 - row.weight) * top + row.weight * bottom + 32768) >> 16);
            }
        }
    }
}

// Writes at the file's current position. startEncoder calls it with size 0 to reserve the 44
// bytes, and the destructor calls it again with the real size.
bool writeWavHeader(std::FILE* file, uint32_t dataBytes) {
    uint8_t header[44] = {};
    std::memcpy(header, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 header bytes plus the data.
    putLittle(header + 4, dataBytes + 36, 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    putLittle(header + 16, 16, 4);
    putLittle(header + 20, 3, 2);  // IEEE float
    // Two channels of 4-byte floats make 8 bytes a sample frame, which is the block size below and
    // the factor in the byte rate. Changing the sample format means changing all of these and the
    // 8 in the destructor.
    putLittle(header + 22, 2, 2);
    putLittle(header + 24, uint32_t(VideoCapture::kSoundRate), 4);
    putLittle(header + 28, uint32_t(VideoCapture::kSoundRate) * 8, 4);
    putLittle(header + 32, 8, 2);
    putLittle(header + 34, 32, 2);
    std::memcpy(header + 36, "data", 4);
    putLittle(header + 40, dataBytes, 4);
    return std::fwrite(header, 1, sizeof header, file) == sizeof header;
}

std::vector<std::string> VideoCapture::encoderArguments(const std::string& program, int width, int height,
                                                        const std::string& output) {
    // Raw video has no header, so pixel format, size and rate must stand before "-i", and each
    // frame must be exactly width * height * 4 bytes. "-i -" reads standard input, and vflip turns
    // over rows that arrive bottom first.
    return {program, "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgba",
            "-s", fmt::format("{}x{}", width, height), "-framerate", std::to_string(kFramesPerSecond),
            "-i", "-", "-vf", "vflip", "-c:v", "libx264rgb", "-preset", "veryfast", "-crf", "6",
            "-pix_fmt", "rgb24", output};
}

std::string VideoCapture::commandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        // Only the program and the output path are quoted, and quotes inside them are not escaped.
        // startEncoder uses this text for its log; the process gets the argument list itself.
        const bool quoted = i == 0 || i + 1 == arguments.size();
        line += i == 0 ? "" : " ";
        line += quoted ? "\"" + arguments[i] + "\"" : arguments[i];
    }
    return line;
}

VideoCapture::VideoCapture(std::filesystem::path output, int32_t frameLimit)
    : outputPath_(std::move(output)), frameLimit_(frameLimit) {}

std::unique_ptr<VideoCapture> VideoCapture::create() {
    const std::string output = switchText(captureSwitch);
    if (output.empty()) {
        return nullptr;
    }
    const char* frames = std::getenv("VEXA_CAPTURE_FRAMES");
    // Text that is no number and negative values both become 0, which the log below treats as no
    // limit.
    const int32_t limit = frames != nullptr ? std::max(0, std::atoi(frames)) : 0;
    logInfo("capture: a replay's frames to {} (60 fps, the sound offline at {} Hz){}", output, kSoundRate,
            limit > 0 ? fmt::format(", {} frames", limit) : std::string());
    return std::unique_ptr<VideoCapture>(new VideoCapture(std::filesystem::path(output), limit));
}

VideoCapture::~VideoCapture() {
    // The sound size is known only now, so the header at the start is overwritten. The file may be
    // open even when ffmpeg never started.
    if (wavFile_ != nullptr) {
        std::fseek(wavFile_, 0, SEEK_SET);
        writeWavHeader(wavFile_, uint32_t(soundFrames_) * 8u);
        std::fclose(wavFile_);
    }
    // The pipe must close before the wait: the end of its input is what tells ffmpeg to finish the
    // video. The other way round the wait would just run to its time limit.
    closeDescriptor(pipe_);
    const int exitCode = encoder_ > 0 ? waitForExitCode(encoder_, kEncoderWaitMs) : -1;
    if (framesWritten_ > 0) {
        logInfo("capture: {} frames ({:.2f} s), {} sound samples, ffmpeg exit {}{}{}", framesWritten_,
                framesWritten_ / double(kFramesPerSecond), soundFrames_, exitCode,
                scaledTotal_ > 0 ? fmt::format(", {} frames scaled from another size", scaledTotal_) : std::string(),
                failed_ ? " - FAILED" : "");
    }
}

void VideoCapture::keepWindowSize(Window& window) {
    // There is no size to keep until the first frame has set one, and a fullscreen window is left
    // alone.
    if (framesWritten_ <= 0 || failed_ || window.sdlWindow == nullptr || window.fullscreen) {
        return;
    }
    const std::optional<std::string> shrinkAt = shrinkSwitch.value();
    const int shrinkFrame = shrinkAt && !shrinkAt->empty() ? std::atoi(shrinkAt->c_str()) : 0;
    // Shrinks the window once, to try out the scaling and the resizing below. It returns at once
    // so that the repair is left to a later call.
    if (shrinkFrame > 0 && !shrunk_ && framesWritten_ >= shrinkFrame) {
        const DisplaySize points = window.pointSize();
        logInfo("capture: VEXA_CAPTURE_SHRINK_AT: the window halved at frame {} ({}x{} points)", framesWritten_,
                points.width / 2, points.height / 2);
        window.setPointSize(std::max(1, points.width / 2), std::max(1, points.height / 2));
        shrunk_ = true;
        return;
    }
    const int drawnWidth = window.drawableWidth;
    const int drawnHeight = window.drawableHeight;
    const bool other = drawnWidth != width_ || drawnHeight != height_;
    // Attempts are at least 60 frames apart and end after 20, so a window that will not take the
    // size is not resized forever.
    if (!other || drawnWidth <= 0 || drawnHeight <= 0 || framesWritten_ - lastFixFrame_ < 60 || fixCount_ >= 20) {
        return;
    }
    const DisplaySize points = window.pointSize();
    // Converts the video's pixels to window points by the current ratio. For a 1920 wide video
    // drawn at 960 pixels in a 480 point window, 1920 * 480 / 960 asks for 960 points.
    const int newWidth = std::max(1, int(std::lround(double(width_) * points.width / drawnWidth)));
    const int newHeight = std::max(1, int(std::lround(double(height_) * points.height / drawnHeight)));
    logInfo("capture: the window drawn at {}x{}, not {}x{}: resized from {}x{} to {}x{} points", drawnWidth,
            drawnHeight, width_, height_, points.width, points.height, newWidth, newHeight);
    window.setPointSize(newWidth, newHeight);
    lastFixFrame_ = framesWritten_;
    ++fixCount_;
}

bool VideoCapture::grabFrame(int width, int height) {
    if (failed_) {
        return false;
    }
    // A frame count of 0 stands for "not started". A failed start sets failed_, so it is not tried
    // again on the next frame.
    if (framesWritten_ == 0 && !startEncoder(width, height)) {
        failed_ = true;
        return false;
    }
    const bool atSize = width == width_ && height == height_;
    if (atSize) {
        if (scaledRun_ > 0) {
            logInfo("capture: drawn at {}x{} again at frame {} ({} frames scaled)", width, height, framesWritten_,
                    scaledRun_);
            // Frames at the right size reset the run, so the limit below applies to consecutive
            // scaled frames, not to their total.
            scaledRun_ = 0;
        }
        // Reading straight into frameBuffer_ fits only at this size, since startEncoder sized it
        // for width_ by height_.
        gl::readWindowPixels(width, height, frameBuffer_.data());
    } else {
        if (scaledRun_ == 0) {
            logWarn("capture: drawn at {}x{}, not {}x{}, from frame {}: scaled until the window is back", width, height,
                    width_, height_, framesWritten_);
        }
        if (++scaledRun_ > kMostScaledInARow) {
            logError("capture: drawn at {}x{}, not {}x{}, for {} frames (to frame {}): stopped", width, height, width_,
                     height_, kMostScaledInARow, framesWritten_);
            failed_ = true;
            return false;
        }
        ++scaledTotal_;
        // The window may change size between scaled frames, so the buffer is sized anew before
        // each read.
        readBuffer_.resize(size_t(width) * size_t(height) * 4);
        gl::readWindowPixels(width, height, readBuffer_.data());
        scaleFrame(readBuffer_.data(), width, height, frameBuffer_.data(), width_, height_);
    }
    // A failed write may leave part of a frame in the pipe. With no frame marks in raw video,
    // anything sent after it would be out of step, so the capture ends here.
    if (!writeFrame()) {
        failed_ = true;
        return false;
    }
    ++framesWritten_;
    return true;
}

bool VideoCapture::writeFrame() {
    const uint8_t* at = frameBuffer_.data();
    size_t left = frameBuffer_.size();
    while (left > 0) {
        int error = 0;
        // A pipe may take fewer bytes than offered, so the loop goes on from where the last write
        // stopped. Zero counts as a failure too, or the loop might never end.
        const long written = writeDescriptor(pipe_, at, std::min(left, kMostBytesAWrite), error);
        if (written <= 0) {
            logError("capture: ffmpeg stopped taking frames at frame {} ({})", framesWritten_, error);
            return false;
        }
        at += written;
        left -= size_t(written);
    }
    return true;
}

// Each failure closes the descriptors opened so far, but leaves the WAV file to the destructor.
// pipe_, encoder_ and the buffers are set only after ffmpeg has started.
bool VideoCapture::startEncoder(int width, int height) {
    width_ = width;
    height_ = height;
    std::error_code ignored;
    if (outputPath_.has_parent_path()) {
        // The error is dropped because a directory that could not be made shows up when the WAV
        // file is opened.
        std::filesystem::create_directories(outputPath_.parent_path(), ignored);
    }
    const std::string wavPath = outputPath_.string() + ".wav";
    wavFile_ = std::fopen(wavPath.c_str(), "wb");
    if (wavFile_ == nullptr) {
        logError("capture: cannot write {}", wavPath);
        return false;
    }
    writeWavHeader(wavFile_, 0);

    std::string program = switchText(ffmpegSwitch);
    if (program.empty()) {
        program = "ffmpeg";
    }
    const std::vector<std::string> arguments = encoderArguments(program, width, height, outputPath_.string());
    const std::string line = commandLine(arguments);
    ignoreBrokenPipes();  // a dead encoder gives a write error, not the end of the game
    Pipe pipe;
    if (const int error = makePipe(pipe, kPipeBytes); error != 0) {
        logError("capture: no pipe ({})", error);
        return false;
    }
    const std::string textPath = outputPath_.string() + ".ffmpeg.txt";
    int text = createFileForWriting(textPath);
    if (text < 0) {
        logError("capture: cannot write {}", textPath);
        closeDescriptor(pipe.readEnd);
        closeDescriptor(pipe.writeEnd);
        return false;
    }
    int pid = -1;
    const int error = startFedProcess(arguments, pipe.readEnd, text, pid);
    // The child has its own ends by now. Keeping the read end open here would hide ffmpeg's death,
    // as writes fail only once no reader is left. Both are closed before the error test, so either
    // outcome releases them.
    closeDescriptor(pipe.readEnd);
    closeDescriptor(text);
    if (error != 0) {
        logError("capture: ffmpeg did not start ({}): {}", error, line);
        closeDescriptor(pipe.writeEnd);
        return false;
    }
    pipe_ = pipe.writeEnd;
    encoder_ = pid;
    frameBuffer_.assign(size_t(width) * size_t(height) * 4, 0);
    // Two floats for each sample frame. A filled buffer is also writeSound's sign that the start
    // succeeded.
    soundBuffer_.assign(size_t(kSoundFramesPerFrame) * 2, 0.0f);
    logInfo("capture: {}x{} from here on: {}", width, height, line);
    return true;
}

// Adds the sound of one video frame. Picture and sound keep the same length only if it is called
// once for each frame grabbed.
void VideoCapture::writeSound(Audio& audio) {
    if (wavFile_ == nullptr || soundBuffer_.empty()) {
        return;
    }
    audio.mixOffline(soundBuffer_.data(), size_t(kSoundFramesPerFrame));
    std::fwrite(soundBuffer_.data(), sizeof(float), soundBuffer_.size(), wavFile_);
    // The destructor derives the WAV data size from this count.
    soundFrames_ += kSoundFramesPerFrame;
}

}  // namespace vexa
