// Small sound files and measures for the audio tests: files written with libsndfile, the RMS of
// a channel of a stereo mix, the pack's sounds.
#pragma once

#include "support/test_support.h"

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vexa::test {

// Writes a 16-bit WAV (or another format) whose sample at frame i of channel c is value(i, c).
inline void writeSoundFile(const std::filesystem::path& path, int rate, int channels, size_t frames,
                           const std::function<double(size_t, int)>& value,
                           int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
    std::vector<float> samples(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            samples[i * size_t(channels) + size_t(c)] = float(value(i, c));
        }
    }
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.string().c_str(), SFM_WRITE, &info);
    if (!file) {
        std::abort();
    }
    sf_writef_float(file, samples.data(), sf_count_t(frames));
    sf_close(file);
}

// A mono 44.1 kHz sine of 441 Hz at half scale.
inline std::filesystem::path writeTone(const TempDir& dir, const std::string& name, double seconds) {
    const std::filesystem::path path = dir / name;
    writeSoundFile(path, 44100, 1, size_t(seconds * 44100), [](size_t i, int) {
        return 0.5 * std::sin(2.0 * 3.14159265358979 * 441.0 * double(i) / 44100.0);
    });
    return path;
}

// A mono 44.1 kHz file that holds 0.5 throughout: its mix is non-zero exactly while it plays.
inline std::filesystem::path writeLevel(const TempDir& dir, const std::string& name, size_t frames) {
    const std::filesystem::path path = dir / name;
    writeSoundFile(path, 44100, 1, frames, [](size_t, int) { return 0.5; });
    return path;
}

inline double channelRms(const std::vector<float>& stereo, int channel) {
    double sum = 0.0;
    const size_t frames = stereo.size() / 2;
    for (size_t i = 0; i < frames; ++i) {
        sum += double(stereo[i * 2 + size_t(channel)]) * stereo[i * 2 + size_t(channel)];
    }
    return frames ? std::sqrt(sum / double(frames)) : 0.0;
}

inline bool allZero(const std::vector<float>& samples) {
    for (float s : samples) {
        if (s != 0.0f) {
            return false;
        }
    }
    return true;
}

inline std::filesystem::path packSound(const std::string& name) { return packAssets() / "audio" / "sfx" / name; }
inline std::filesystem::path packMusic(const std::string& name) { return packAssets() / "audio" / "music" / name; }

}  // namespace vexa::test
