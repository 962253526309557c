#include "io/audio/audio_device.h"

#include "io/audio/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace vexa {

namespace {

constexpr int deviceFrames = 512;  // frames per device callback: about 11 ms at 48 kHz

}  // namespace

AudioDevice::~AudioDevice() { close(); }

bool AudioDevice::open(Mixer& mixer, std::atomic<uint64_t>& mixedFrames, std::string& error) {
    close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    sdlAudioStarted_ = true;
    mixer_ = &mixer;
    mixedFrames_ = &mixedFrames;

    SDL_AudioSpec wanted{};
    wanted.freq = int(mixer.sampleRate());
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = deviceFrames;
    wanted.callback = &AudioDevice::pull;
    wanted.userdata = this;
    SDL_AudioSpec got{};
    // No changes allowed: SDL converts to what the hardware takes, so the mix always runs at its own rate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (device_ == 0) {
        error = SDL_GetError();
        close();
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioDevice::close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // waits for a running callback to return
        device_ = 0;
    }
    if (sdlAudioStarted_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudioStarted_ = false;
    }
    mixer_ = nullptr;
    mixedFrames_ = nullptr;
}

// On SDL's device thread. Samples beyond full scale are clipped here, as a device would anyway;
// the offline mix keeps them.
void AudioDevice::pull(void* self, uint8_t* stream, int bytes) {
    auto* device = static_cast<AudioDevice*>(self);
    const size_t frames = size_t(bytes) / (2 * sizeof(float));
    float* out = reinterpret_cast<float*>(stream);
    device->mixer_->mix(out, frames);
    for (size_t i = 0; i < frames * 2; ++i) {
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
    device->mixedFrames_->fetch_add(frames, std::memory_order_relaxed);
}

int AudioDevice::driverNumber() const {
    const char* current = SDL_GetCurrentAudioDriver();
    if (device_ == 0 || !current) {
        return -1;
    }
    const int count = SDL_GetNumAudioDrivers();
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDriver(i);
        if (name && std::strcmp(name, current) == 0) {
            return i;
        }
    }
    return -1;
}

}  // namespace vexa
