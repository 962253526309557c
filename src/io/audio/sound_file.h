// Sound files read through libsndfile (WAV, FLAC, MP3): a reader for streaming and a whole-file
// decode into PCM that the mixer plays from memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace vexa {

// A decoded sound: float samples, interleaved, mono or stereo (files of more channels keep their
// first two). One frame more than `frames` is stored, a copy of the last one, so that the mixer's
// interpolation may always read the frame after the one it stands on.
struct Pcm {
    uint32_t sampleRate = 0;     // the file's own rate
    int channels = 0;            // 1 or 2
    size_t frames = 0;           // frames of the file, without the guard frame
    std::vector<float> samples;  // (frames + 1) * channels
};

// Decodes a whole file; null when it cannot be opened, is not a sound or holds no frames.
std::shared_ptr<const Pcm> decodeSoundFile(const std::string& path);

// An open sound file read front to back as stereo float frames.
class SoundFile {
public:
    SoundFile() = default;
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    bool open(const std::string& path);
    void close();
    uint32_t sampleRate() const { return rate_; }
    int channels() const { return channels_; }

    // Reads up to frames frames as stereo pairs (mono is doubled); 0 at the end or on an error.
    size_t readStereo(float* out, size_t frames);
    // Reads up to frames frames with the file's own channels (at most two kept).
    size_t readFrames(float* out, size_t frames, int keptChannels);
    bool rewind();

private:
    SNDFILE* file_ = nullptr;
    uint32_t rate_ = 0;
    int channels_ = 0;              // channels in the file
    std::vector<float> wide_;       // frames of a file with more than two channels
};

}  // namespace vexa
