/*
 * Reads sound files through libsndfile as interleaved floats, for two uses. MusicStream keeps a
 * SoundFile open and pulls stereo chunks from it, rewinding to loop, while decodeSoundFile reads a
 * whole file into one Pcm in memory. Both go through readFrames, which fits the file's channels to
 * the count asked for.
 */
#include "io/audio/sound_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace vexa {

SoundFile::~SoundFile() { close(); }

bool SoundFile::open(const std::string& path) {
    close();
    SF_INFO info{};
    file_ = sf_open(path.c_str(), SFM_READ, &info);
    if (!file_) {
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        close();
        return false;
    }
    rate_ = uint32_t(info.samplerate);
    channels_ = info.channels;
    return true;
}

void SoundFile::close() {
    if (file_) {
        sf_close(file_);
        file_ = nullptr;
    }
    rate_ = 0;
    channels_ = 0;
}

size_t SoundFile::readFrames(float* out, size_t frames, int keptChannels) {
    if (!file_ || frames == 0) {
        return 0;
    }
    if (channels_ == keptChannels) {
        const sf_count_t got = sf_readf_float(file_, out, sf_count_t(frames));
        return got > 0 ? size_t(got) : 0;
    }
    // Another channel count: read the file's own frames, then keep or double channels.
    wide_.resize(frames * size_t(channels_));
    const sf_count_t got = sf_readf_float(file_, wide_.data(), sf_count_t(frames));
    if (got <= 0) {
        return 0;
    }
    for (size_t i = 0; i < size_t(got); ++i) {
        const float* from = &wide_[i * size_t(channels_)];
        for (int c = 0; c < keptChannels; ++c) {
            // A mono file gives its one sample to both outputs, as min(1, 0) is 0; a six-channel
            // file keeps its first two.
            out[i * size_t(keptChannels) + size_t(c)] = from[std::min(c, channels_ - 1)];
        }
    }
    return size_t(got);
}

size_t SoundFile::readStereo(float* out, size_t frames) { return readFrames(out, frames, 2); }

bool SoundFile::rewind() { return file_ && sf_seek(file_, 0, SEEK_SET) == 0; }

std::shared_ptr<const Pcm> decodeSoundFile(const std::string& path) {
    SoundFile file;
    if (!file.open(path)) {
        return nullptr;
    }
    auto pcm = std::make_shared<Pcm>();
    pcm->sampleRate = file.sampleRate();
    pcm->channels = file.channels() == 1 ? 1 : 2;
    const size_t chunk = 16384;
    const size_t channels = size_t(pcm->channels);
    size_t frames = 0;
    for (;;) {
        // Room for a whole chunk is made before each read; a short read just moves the next start,
        // and only a read of 0 ends the loop.
        pcm->samples.resize((frames + chunk) * channels);
        const size_t got = file.readFrames(&pcm->samples[frames * channels], chunk, pcm->channels);
        frames += got;
        if (got == 0) {
            break;
        }
    }
    if (frames == 0) {
        return nullptr;
    }
    pcm->frames = frames;
    // Drops the unused tail but keeps one guard frame, a copy of the last: the mixer interpolates
    // towards the next frame, so from frame frames - 1 it also reads index frames.
    pcm->samples.resize((frames + 1) * channels);
    std::memcpy(&pcm->samples[frames * channels], &pcm->samples[(frames - 1) * channels], channels * sizeof(float));
    pcm->samples.shrink_to_fit();
    return pcm;
}

}  // namespace vexa
