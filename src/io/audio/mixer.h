// The mixing engine: a table of sounds (decoded PCM in memory, or a music stream) mixed into
// stereo float frames at a fixed engine rate, with gain, balance, pitch and looping per sound.
// The device thread and the offline capture call the same mix; every call takes the engine's
// lock, so a change from the main thread never meets half a mix.
#pragma once

#include "io/audio/music_stream.h"
#include "io/audio/sound_file.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vexa {

class Mixer {
public:
    static constexpr size_t kReservedSlots = 256;  // sounds held without growing the list
    explicit Mixer(uint32_t sampleRate);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    uint32_t sampleRate() const { return rate_; }

    // A new sound, stopped at its first frame, at gain 1, centred, pitch 1, not looping; returns
    // its handle (handles of released sounds are reused).
    int addSound(std::shared_ptr<const Pcm> pcm);
    int addStream(std::unique_ptr<MusicStream> stream);
    // Takes the sound out of the mix and frees it; a stream's refill thread is joined outside the lock.
    void release(int sound);

    // The operations below ignore a handle that names no sound.
    void start(int sound);
    void stop(int sound);
    void setGain(int sound, float gain);
    void setBalance(int sound, float balance);  // < 0 scales the right channel by 1 + b, > 0 the left by 1 - b
    void setPitch(int sound, float pitch);
    void setLooping(int sound, bool loop);
    bool playing(int sound) const;
    bool atEnd(int sound) const;               // ended by itself (never while looping)
    uint64_t cursor(int sound) const;          // in the file's own frames
    void setMasterGain(float gain);

    // Writes frames stereo frames of the mix into out (2 floats a frame); every playing sound
    // advances by them.
    void mix(float* out, size_t frames);

private:
    struct Slot;
    Slot* find(int sound);
    const Slot* find(int sound) const;
    int addSlot(Slot&& slot);
    void mixSound(Slot& slot, float* out, size_t frames);
    void mixPcm(Slot& slot, uint64_t step, float left, float right, float* out, size_t frames);
    void mixStream(Slot& slot, uint64_t step, float left, float right, float* out, size_t frames);

    uint32_t rate_;                 // frames per second of the mix
    float masterGain_ = 1.0f;
    std::vector<Slot> slots_;
    mutable std::mutex mutex_;
};

}  // namespace vexa
