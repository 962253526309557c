// The playback device: SDL's audio device at the mixer's rate, stereo float, pulling the mix
// on SDL's own thread and counting the frames it took.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace vexa {

class Mixer;

class AudioDevice {
public:
    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Starts SDL's audio, opens the default device and starts pulling from mixer; every callback
    // adds its frame count to mixedFrames. False (with SDL's reason in error) when that fails.
    bool open(Mixer& mixer, std::atomic<uint64_t>& mixedFrames, std::string& error);
    // Stops the device thread and SDL's audio; the mixer is not touched afterwards.
    void close();
    bool isOpen() const { return device_ != 0; }

    // The number of SDL's audio driver in use (its place in SDL's driver list), -1 when none.
    int driverNumber() const;

private:
    static void pull(void* self, uint8_t* stream, int bytes);

    uint32_t device_ = 0;                          // SDL's device id, 0 when closed
    Mixer* mixer_ = nullptr;
    std::atomic<uint64_t>* mixedFrames_ = nullptr;
    bool sdlAudioStarted_ = false;                 // this object started SDL's audio subsystem
};

}  // namespace vexa
