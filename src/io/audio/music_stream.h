// Music streamed from its file: a refill thread decodes ahead into a ring of stereo frames that
// the mix takes from, so the device thread never decodes.
#pragma once

#include "io/audio/sound_file.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vexa {

class MusicStream {
public:
    // Opens the file and fills the ring before it returns, so the music starts without a gap;
    // null when the file cannot be read or holds no frames.
    static std::unique_ptr<MusicStream> open(const std::string& path, bool loop);
    ~MusicStream();  // stops and joins the refill thread
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    uint32_t sampleRate() const { return rate_; }
    void setLooping(bool loop);

    // The mix's side: takes up to frames stereo frames out of the ring; returns how many.
    size_t read(float* out, size_t frames);
    // The file ended without looping and every decoded frame has been taken.
    bool drained() const;
    // Where in the file the stream frame number `taken` lies, counting restarts of a loop.
    uint64_t filePosition(uint64_t taken);

private:
    MusicStream() = default;
    void refillLoop();
    size_t decodeInto(std::vector<float>& chunk);  // on the refill thread only
    void append(const float* frames, size_t count);

    static constexpr size_t capacity_ = 32768;  // ring size in frames
    static constexpr size_t chunk_ = 4096;      // frames decoded per refill step

    SoundFile file_;                 // touched by the refill thread only (and by open)
    uint32_t rate_ = 0;
    std::vector<float> ring_;        // capacity_ stereo frames
    uint64_t written_ = 0;           // frames ever put into the ring
    uint64_t taken_ = 0;             // frames ever taken out
    std::deque<uint64_t> restarts_;  // stream frame numbers where the file began again
    bool fileEnded_ = false;         // the file ended and no loop follows
    bool loop_ = false;
    bool stop_ = false;
    bool restartPending_ = false;    // the next frame written begins the file again
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

}  // namespace vexa
