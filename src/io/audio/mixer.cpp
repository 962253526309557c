#include "io/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vexa {

namespace {

constexpr size_t blockFrames = 1024;      // the mix runs in blocks of at most this many frames
constexpr double fixedOne = 4294967296.0;  // positions are 32.32 fixed point frame numbers

// The fraction of a 32.32 position as a float in [0, 1): its top 31 bits, so that the
// conversion is a signed 32-bit one that SSE2 does four at a time.
inline float fractionOf(uint64_t position) {
    return float(int32_t(uint32_t(position) >> 1)) * (1.0f / 2147483648.0f);
}

// Adds count frames of src (1 or 2 channels), resampled by linear interpolation from position by
// step, to the stereo frames of out. src must hold the frame after every index reached. The
// vector loops compute exactly what the plain loops do, lane by lane (no fused operations), so
// the mix is the same whichever path ran; they keep the fractions' bits in a vector of their
// own, as the low 32 bits of a position advance on their own modulo 2^32.
void addFrames(const float* src, int channels, uint64_t& position, uint64_t step, float left, float right,
               float* out, size_t count) {
    uint64_t pos = position;
    size_t k = 0;
    if (channels == 1) {
#if defined(__SSE2__)
        const __m128 leftGain = _mm_set1_ps(left);
        const __m128 rightGain = _mm_set1_ps(right);
        const __m128 toFraction = _mm_set1_ps(1.0f / 2147483648.0f);
        __m128i low = _mm_setr_epi32(int32_t(uint32_t(pos)), int32_t(uint32_t(pos + step)),
                                     int32_t(uint32_t(pos + 2 * step)), int32_t(uint32_t(pos + 3 * step)));
        const __m128i lowStep = _mm_set1_epi32(int32_t(uint32_t(4 * step)));
        for (; k + 4 <= count; k += 4) {
            // Each frame and the one after it, as one 64-bit load (memcpy: floats need not be 8-byte aligned).
            const auto pair = [&](uint64_t p) {
                double both;
                std::memcpy(&both, src + (p >> 32), sizeof both);
                return _mm_set_sd(both);
            };
            const __m128 first = _mm_castpd_ps(_mm_unpacklo_pd(pair(pos), pair(pos + step)));
            const __m128 second = _mm_castpd_ps(_mm_unpacklo_pd(pair(pos + 2 * step), pair(pos + 3 * step)));
            const __m128 x = _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0));
            const __m128 y = _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1));
            const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(low, 1)), toFraction);
            const __m128 s = _mm_add_ps(x, _mm_mul_ps(_mm_sub_ps(y, x), f));
            const __m128 l = _mm_mul_ps(s, leftGain);
            const __m128 r = _mm_mul_ps(s, rightGain);
            float* o = out + 2 * k;
            _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_unpacklo_ps(l, r)));
            _mm_storeu_ps(o + 4, _mm_add_ps(_mm_loadu_ps(o + 4), _mm_unpackhi_ps(l, r)));
            low = _mm_add_epi32(low, lowStep);
            pos += 4 * step;
        }
#endif
        for (; k < count; ++k) {
            const float* a = src + (pos >> 32);
            const float s = a[0] + (a[1] - a[0]) * fractionOf(pos);
            out[2 * k] += s * left;
            out[2 * k + 1] += s * right;
            pos += step;
        }
    } else {
#if defined(__SSE2__)
        const __m128 gains = _mm_setr_ps(left, right, left, right);
        const __m128 toFraction = _mm_set1_ps(1.0f / 2147483648.0f);
        __m128i low = _mm_setr_epi32(int32_t(uint32_t(pos)), int32_t(uint32_t(pos)), int32_t(uint32_t(pos + step)),
                                     int32_t(uint32_t(pos + step)));
        const __m128i lowStep = _mm_set1_epi32(int32_t(uint32_t(2 * step)));
        for (; k + 2 <= count; k += 2) {
            // Each load holds a frame and the one after it: left, right, next left, next right.
            const __m128 a = _mm_loadu_ps(src + (pos >> 32) * 2);
            const __m128 b = _mm_loadu_ps(src + ((pos + step) >> 32) * 2);
            const __m128 x = _mm_movelh_ps(a, b);
            const __m128 y = _mm_movehl_ps(b, a);
            const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(low, 1)), toFraction);
            const __m128 s = _mm_add_ps(x, _mm_mul_ps(_mm_sub_ps(y, x), f));
            float* o = out + 2 * k;
            _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_mul_ps(s, gains)));
            low = _mm_add_epi32(low, lowStep);
            pos += 2 * step;
        }
#endif
        for (; k < count; ++k) {
            const float* a = src + (pos >> 32) * 2;
            const float f = fractionOf(pos);
            out[2 * k] += (a[0] + (a[2] - a[0]) * f) * left;
            out[2 * k + 1] += (a[1] + (a[3] - a[1]) * f) * right;
            pos += step;
        }
    }
    position = pos;
}

// Output frames that can be mixed from position before it reaches limit (both fixed point).
size_t framesBefore(uint64_t position, uint64_t limit, uint64_t step, size_t wanted) {
    if (position >= limit) {
        return 0;
    }
    return size_t(std::min<uint64_t>(wanted, (limit - position + step - 1) / step));
}

}  // namespace

struct Mixer::Slot {
    bool inUse = false;
    bool playing = false;
    bool atEnd = false;
    bool loop = false;
    float gain = 1.0f;
    float balance = 0.0f;
    float pitch = 1.0f;
    std::shared_ptr<const Pcm> pcm;       // a sound in memory, or
    std::unique_ptr<MusicStream> stream;  // music streamed from its file
    uint64_t position = 0;                // fixed point: in the file (pcm) or in `window` (stream)
    uint64_t passed = 0;                  // stream frames the mix has moved past
    std::vector<float> window;            // stream frames taken from the ring and not yet passed
    bool streamEnded = false;             // the stream ran dry: `window` ends with a guard frame

    uint32_t fileRate() const { return pcm ? pcm->sampleRate : stream->sampleRate(); }
};

// Room for a busy fight's sounds from the start, so that starting one during a step does not
// grow the list (an allocation under the mixer's lock).
Mixer::Mixer(uint32_t sampleRate) : rate_(sampleRate) { slots_.reserve(kReservedSlots); }

Mixer::~Mixer() = default;

Mixer::Slot* Mixer::find(int sound) {
    if (sound < 0 || size_t(sound) >= slots_.size() || !slots_[size_t(sound)].inUse) {
        return nullptr;
    }
    return &slots_[size_t(sound)];
}

const Mixer::Slot* Mixer::find(int sound) const { return const_cast<Mixer*>(this)->find(sound); }

int Mixer::addSlot(Slot&& slot) {
    slot.inUse = true;
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].inUse) {
            slots_[i] = std::move(slot);
            return int(i);
        }
    }
    slots_.push_back(std::move(slot));
    return int(slots_.size() - 1);
}

int Mixer::addSound(std::shared_ptr<const Pcm> pcm) {
    if (!pcm || pcm->frames == 0) {
        return -1;
    }
    Slot slot;
    slot.pcm = std::move(pcm);
    return addSlot(std::move(slot));
}

int Mixer::addStream(std::unique_ptr<MusicStream> stream) {
    if (!stream) {
        return -1;
    }
    Slot slot;
    slot.stream = std::move(stream);
    return addSlot(std::move(slot));
}

void Mixer::release(int sound) {
    Slot old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Slot* slot = find(sound);
        if (!slot) {
            return;
        }
        old = std::move(*slot);
        *slot = Slot();
    }
    // `old` goes here, outside the lock: a stream's thread may take a moment to join.
}

void Mixer::start(int sound) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Slot* slot = find(sound)) {
        slot->playing = !slot->atEnd;
    }
}

void Mixer::stop(int sound) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Slot* slot = find(sound)) {
        slot->playing = false;
    }
}

void Mixer::setGain(int sound, float gain) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Slot* slot = find(sound)) {
        slot->gain = gain;
    }
}

void Mixer::setBalance(int sound, float balance) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Slot* slot = find(sound)) {
        slot->balance = std::clamp(balance, -1.0f, 1.0f);
    }
}

void Mixer::setPitch(int sound, float pitch) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Slot* slot = find(sound)) {
        slot->pitch = pitch > 0.0f ? pitch : 1.0f;
    }
}

void Mixer::setLooping(int sound, bool loop) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Slot* slot = find(sound)) {
        slot->loop = loop;
        if (slot->stream) {
            slot->stream->setLooping(loop);
        }
    }
}

bool Mixer::playing(int sound) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Slot* slot = find(sound);
    return slot && slot->playing;
}

bool Mixer::atEnd(int sound) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Slot* slot = find(sound);
    return slot && slot->atEnd;
}

uint64_t Mixer::cursor(int sound) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Slot* slot = find(sound);
    if (!slot) {
        return 0;
    }
    if (slot->pcm) {
        return std::min<uint64_t>(slot->position >> 32, slot->pcm->frames);
    }
    return slot->stream->filePosition(slot->passed + (slot->position >> 32));
}

void Mixer::setMasterGain(float gain) {
    std::lock_guard<std::mutex> lock(mutex_);
    masterGain_ = gain;
}

void Mixer::mix(float* out, size_t frames) {
    std::memset(out, 0, frames * 2 * sizeof(float));
    std::lock_guard<std::mutex> lock(mutex_);
    for (Slot& slot : slots_) {
        if (!slot.inUse || !slot.playing) {
            continue;
        }
        for (size_t done = 0; done < frames && slot.playing; done += blockFrames) {
            mixSound(slot, out + done * 2, std::min(blockFrames, frames - done));
        }
    }
}

void Mixer::mixSound(Slot& slot, float* out, size_t frames) {
    const float gain = slot.gain * masterGain_;
    const float left = gain * (slot.balance > 0.0f ? 1.0f - slot.balance : 1.0f);
    const float right = gain * (slot.balance < 0.0f ? 1.0f + slot.balance : 1.0f);
    const double ratio = double(slot.pitch) * slot.fileRate() / rate_;
    const uint64_t step = std::max<uint64_t>(1, uint64_t(std::llround(ratio * fixedOne)));
    if (slot.pcm) {
        mixPcm(slot, step, left, right, out, frames);
    } else {
        mixStream(slot, step, left, right, out, frames);
    }
}

void Mixer::mixPcm(Slot& slot, uint64_t step, float left, float right, float* out, size_t frames) {
    const Pcm& pcm = *slot.pcm;
    const uint64_t end = uint64_t(pcm.frames) << 32;
    size_t done = 0;
    while (done < frames) {
        if (slot.position >= end) {
            if (!slot.loop) {
                slot.atEnd = true;
                slot.playing = false;
                return;
            }
            slot.position %= end;
        }
        const size_t count = framesBefore(slot.position, end, step, frames - done);
        addFrames(pcm.samples.data(), pcm.channels, slot.position, step, left, right, out + done * 2, count);
        done += count;
    }
    if (slot.position >= end && !slot.loop) {
        slot.atEnd = true;
        slot.playing = false;
    }
}

// The stream's frames arrive in order: the slot takes from the ring only the frames this block
// reaches, mixes them from its window and drops the ones it has passed. A ring that is empty
// for a moment (the refill is late) leaves the rest of the block silent without ending the music.
void Mixer::mixStream(Slot& slot, uint64_t step, float left, float right, float* out, size_t frames) {
    size_t have = slot.window.size() / 2;
    const size_t need = size_t((slot.position + (frames - 1) * step) >> 32) + 2;
    if (have < need && !slot.streamEnded) {
        slot.window.resize(need * 2);
        have += slot.stream->read(&slot.window[have * 2], need - have);
        slot.window.resize(have * 2);
        if (have < need && slot.stream->drained()) {
            slot.streamEnded = true;
            const float last[2] = {have ? slot.window[have * 2 - 2] : 0.0f, have ? slot.window[have * 2 - 1] : 0.0f};
            slot.window.insert(slot.window.end(), last, last + 2);
            ++have;
        }
    }
    // Frames the mix may stand on: every frame but the last, which only serves the interpolation.
    const size_t usable = have > 0 ? have - 1 : 0;
    const size_t count = framesBefore(slot.position, uint64_t(usable) << 32, step, frames);
    addFrames(slot.window.data(), 2, slot.position, step, left, right, out, count);

    const size_t passed = std::min<size_t>(size_t(slot.position >> 32), usable);
    slot.window.erase(slot.window.begin(), slot.window.begin() + ptrdiff_t(passed * 2));
    slot.position -= uint64_t(passed) << 32;
    slot.passed += passed;
    if (slot.streamEnded && slot.position >> 32 >= usable - passed) {
        slot.atEnd = true;
        slot.playing = false;
    }
}

}  // namespace vexa
