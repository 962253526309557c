// The game's sound service: a bank of loaded sound files, voices that play them with volume and
// pan in hundredths of a decibel, one streamed music track, the hold of sounds started during a
// load, the offline mix of capture mode and the output-delay estimate. Built on our own mixer
// (mixer.h) and SDL's audio device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vexa {

class Audio {
public:
    // One loaded sound file; a sound id is its place in the bank.
    struct SoundEntry {
        std::string path;         // the file after the shared-file redirection
        uint32_t sampleRate = 0;  // the file's rate, read at load
    };

    // One voice slot; a voice id is its place in the voice table.
    struct Voice {
        int sound = -1;          // the mixer's sound it owns, or -1
        int32_t soundIndex = -1; // the sound id it plays, -1 in a fresh slot
        bool active = false;     // the slot is in use
        bool held = false;       // started while holding, waiting for startHeld
    };

    // One call of the service, as tests read it: the sound named by its file.
    struct Call {
        std::string what;     // "play", "stopVoice", "setVoiceVolume", "setVoicePan", "playMusic",
                              // "setMusicLevel", "setMusicVolume", "stopMusic"
        std::string sound;    // the file name of the sound, voice or music; "" for none
        int value = 0;        // the volume, the pan or the music level
        int pan = 0;          // play's pan
        int frequency = 0;    // play's frequency
        bool loop = false;    // play's and playMusic's loop flag
        int voice = -1;       // the voice the call made or addressed
    };

    Audio();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Starts the mixer and, outside capture mode, the device; false when that fails (logged),
    // and the game runs without sound.
    bool init();
    int loadSound(const std::filesystem::path& path);
    int play(int sound, int volumeMb, int panMb, int frequencyHz, bool loop);
    void stopVoice(int voice);
    void setVoiceVolume(int voice, int volumeMb);
    void setVoicePan(int voice, int panMb);
    void reapVoices();

    bool playMusic(const std::filesystem::path& path, bool loop);
    void stopMusic();
    bool musicPlaying() const;
    uint64_t musicCursor() const;  // in the music file's own frames; 0 without music
    void setMusicLevel(int level);
    void setMusicVolume(float volumeMb);

    void holdSounds();
    void startHeld();

    double outputDelay() const;
    // frames stereo frames (2 floats each) of the mix; silence when not initialised.
    void mixOffline(float* out, size_t frames);
    // VEXA_CAPTURE is set and not empty (read once per run, like VEXA_AUDIO_LATENCY_MS and
    // VEXA_TRACE_SOUNDS, and again after rereadEnvSwitches()).
    static bool captureMode();
    // Frames the playback device has taken from the mix since the program started.
    static uint64_t mixedFrames();

    void shutdown();

    // Keeps a record of the calls above from now on (tests only; off in the game).
    void recordCalls();
    const std::vector<Call>& calls() const;

private:
    int startVoice(int sound, int volumeMb, int panMb, int frequencyHz, bool loop);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vexa
