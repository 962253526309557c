#include "io/audio/music_stream.h"

#include "platform/crash_signals.h"

#include <algorithm>
#include <cstring>

namespace vexa {

std::unique_ptr<MusicStream> MusicStream::open(const std::string& path, bool loop) {
    std::unique_ptr<MusicStream> stream(new MusicStream());
    if (!stream->file_.open(path)) {
        return nullptr;
    }
    stream->rate_ = stream->file_.sampleRate();
    stream->loop_ = loop;
    stream->ring_.assign(capacity_ * 2, 0.0f);
    stream->restarts_.push_back(0);
    // The first fill happens here, before the thread exists, so nothing needs the lock yet.
    std::vector<float> chunk(chunk_ * 2);
    while (stream->written_ + chunk_ <= capacity_ && !stream->fileEnded_) {
        const size_t got = stream->decodeInto(chunk);
        if (got == 0 && stream->written_ == 0) {
            return nullptr;  // nothing to play at all
        }
        stream->append(chunk.data(), got);
    }
    stream->thread_ = std::thread([s = stream.get()] { s->refillLoop(); });
    return stream;
}

MusicStream::~MusicStream() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void MusicStream::setLooping(bool loop) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        loop_ = loop;
    }
    wake_.notify_all();
}

// Decodes the next chunk; at the end of the file it begins the file again when looping (marking
// the restart), or marks the end.
size_t MusicStream::decodeInto(std::vector<float>& chunk) {
    size_t got = file_.readStereo(chunk.data(), chunk_);
    if (got > 0) {
        return got;
    }
    bool loop = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        loop = loop_;
    }
    if (loop && written_ > 0 && file_.rewind()) {
        got = file_.readStereo(chunk.data(), chunk_);
        if (got > 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            restartPending_ = true;
            return got;
        }
    }
    // The end, or a loop that cannot begin again: either way the music ends here, and the
    // refill thread does not try again and again.
    std::lock_guard<std::mutex> lock(mutex_);
    fileEnded_ = true;
    loop_ = false;
    return 0;
}

// Called with the lock held, or from open before the thread exists.
void MusicStream::append(const float* frames, size_t count) {
    if (restartPending_) {
        restarts_.push_back(written_);
        restartPending_ = false;
    }
    for (size_t i = 0; i < count; ++i) {
        const size_t at = size_t((written_ + i) % capacity_) * 2;
        ring_[at] = frames[i * 2];
        ring_[at + 1] = frames[i * 2 + 1];
    }
    written_ += count;
}

void MusicStream::refillLoop() {
    const ThreadCrashStack crashStack;  // a fault while decoding is still reported
    std::vector<float> chunk(chunk_ * 2);
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] {
                if (stop_) {
                    return true;
                }
                if (fileEnded_ && !loop_) {
                    return false;
                }
                return capacity_ - size_t(written_ - taken_) >= chunk_;
            });
            if (stop_) {
                return;
            }
            // Looping was switched on after the end: the file begins again.
            fileEnded_ = false;
        }
        const size_t got = decodeInto(chunk);
        std::lock_guard<std::mutex> lock(mutex_);
        append(chunk.data(), got);
    }
}

size_t MusicStream::read(float* out, size_t frames) {
    size_t count = 0;
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        count = std::min(frames, size_t(written_ - taken_));
        for (size_t i = 0; i < count; ++i) {
            const size_t at = size_t((taken_ + i) % capacity_) * 2;
            out[i * 2] = ring_[at];
            out[i * 2 + 1] = ring_[at + 1];
        }
        taken_ += count;
        wake = capacity_ - size_t(written_ - taken_) >= chunk_;
    }
    if (wake) {
        wake_.notify_one();
    }
    return count;
}

bool MusicStream::drained() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fileEnded_ && !loop_ && written_ == taken_;
}

uint64_t MusicStream::filePosition(uint64_t taken) {
    std::lock_guard<std::mutex> lock(mutex_);
    while (restarts_.size() > 1 && restarts_[1] <= taken) {
        restarts_.pop_front();
    }
    return taken - restarts_.front();
}

}  // namespace vexa
