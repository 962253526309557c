/*
 * Plays loaded sounds and one music track through a mixer whose output is pulled by the playback
 * device or by mixOffline. init builds the mixer and has to come first, since loading and playing
 * fail without it. loadSound puts a sound in the bank, and startVoice ties that bank id to a voice
 * slot and a mixer sound, which later calls address by slot. During a hold, new voices and music
 * are set up but wait for startHeld. shutdown closes the device before it releases the mixer's
 * sounds.
 */
#include "io/audio/audio.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "core/assets/shared_files.h"
#include "io/audio/audio_device.h"
#include "io/audio/audio_units.h"
#include "io/audio/mixer.h"
#include "io/audio/music_stream.h"
#include "io/audio/pcm_cache.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace vexa {

namespace {

constexpr uint32_t engineRate = 48000;  // the mix always runs at this rate, device or not

// Added to by the device thread, never reset.
std::atomic<uint64_t> mixedFrameCount{0};

// A switch holding an integer (leading digits count, as "1 " or "2x"); nothing when unset or not a number.
std::optional<long> envInteger(const char* name) {
    const char* value = std::getenv(name);
    if (!value) {
        return std::nullopt;
    }
    char* end = nullptr;
    const long number = std::strtol(value, &end, 10);
    // strtol leaves end at the start when it found no digits, which tells "abc" from a real "0".
    if (end == value) {
        return std::nullopt;
    }
    return number;
}

// Unset, "0" and text without a leading number all mean off; "1" and "-1" mean on.
bool envIntegerOn(const char* name) {
    const std::optional<long> value = envInteger(name);
    return value && *value != 0;
}

// VEXA_AUDIO_LATENCY_MS in seconds; nothing when unset or not a number.
std::optional<double> readLatencyOverride() {
    const char* value = std::getenv("VEXA_AUDIO_LATENCY_MS");
    if (!value) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double ms = std::strtod(value, &end);
    // strtod also accepts "inf" and "nan", which would be useless as a delay, so they count as
    // unset.
    if (end == value || !std::isfinite(ms)) {
        return std::nullopt;
    }
    return ms / 1000.0;
}

// The sound service's switches, each read at its first use (on the main thread).
struct AudioSwitches {
    std::optional<bool> capture;                  // VEXA_CAPTURE
    // The outer optional says whether the variable has been read, the inner one whether it held a
    // number; an unset variable is thus looked up once and not at every call.
    std::optional<std::optional<double>> latency;  // VEXA_AUDIO_LATENCY_MS
    std::optional<bool> trace;                    // VEXA_TRACE_SOUNDS
};

AudioSwitches& switches() {
    static AudioSwitches read;
    static EnvReread reread;
    // Emptying the struct makes each switch read its variable again at its next use. The object
    // itself stays in place, so the references that callers take remain valid.
    if (reread.due()) {
        read = AudioSwitches{};
    }
    return read;
}

std::optional<double> latencyOverride() {
    std::optional<std::optional<double>>& latency = switches().latency;
    if (!latency) {
        latency = readLatencyOverride();
    }
    return *latency;
}

bool traceSounds() {
    std::optional<bool>& trace = switches().trace;
    if (!trace) {
        trace = envIntegerOn("VEXA_TRACE_SOUNDS");
    }
    return *trace;
}

}  // namespace

struct Audio::Impl {
    std::unique_ptr<Mixer> engine;        // the mixer, while initialised
    std::unique_ptr<AudioDevice> device;  // SDL's playback device; none in capture mode
    bool initialised = false;
    std::vector<SoundEntry> bank;
    std::vector<Voice> voices;
    int music = -1;                       // the mixer's sound of the music, or -1
    float musicGain = 1.0f;
    bool holdNew = false;
    bool musicHeld = false;
    PcmCache pcm;                         // decoded sounds by opened path
    bool recording = false;               // calls are noted (tests)
    std::vector<Call> calls;

    // An id outside the bank gives an empty name, so calls with a bad id can still be noted.
    std::string soundName(int sound) const {
        return sound >= 0 && size_t(sound) < bank.size() ? std::filesystem::path(bank[size_t(sound)].path).filename().string()
                                                         : std::string();
    }
    // Does not ask whether the voice is active: a stopped voice still gives the name of the sound
    // it last played.
    std::string voiceName(int voice) const {
        return voice >= 0 && size_t(voice) < voices.size() ? soundName(voices[size_t(voice)].soundIndex) : std::string();
    }
    // Callers test `recording` first: the call's sound name is a string made for the note only.
    void note(Call call) {
        if (recording) {
            calls.push_back(std::move(call));
        }
    }

    bool validVoice(int voice) const {
        return voice >= 0 && size_t(voice) < voices.size() && voices[size_t(voice)].active;
    }
    // Clears the held flag too, so a later startHeld does not try to start music that is gone.
    // Since shutdown calls this before dropping the mixer, music >= 0 implies that the mixer
    // exists.
    void releaseMusic() {
        if (music >= 0 && engine) {
            engine->release(music);
        }
        music = -1;
        musicHeld = false;
    }
};

Audio::Audio() : impl_(std::make_unique<Impl>()) {}

Audio::~Audio() {
    if (impl_->initialised) {
        shutdown();
    }
}

bool Audio::captureMode() {
    std::optional<bool>& capture = switches().capture;
    if (!capture) {
        const char* value = std::getenv("VEXA_CAPTURE");
        capture = value && *value;
    }
    return *capture;
}

// Relaxed order is enough, because the count is read on its own and guards no other data.
uint64_t Audio::mixedFrames() { return mixedFrameCount.load(std::memory_order_relaxed); }

bool Audio::init() {
    Impl& d = *impl_;
    if (d.initialised) {
        return true;
    }
    d.engine = std::make_unique<Mixer>(engineRate);
    if (!captureMode()) {
        d.device = std::make_unique<AudioDevice>();
        std::string error;
        if (!d.device->open(*d.engine, mixedFrameCount, error)) {
            logError("audio: SDL engine init failed (continuing without sound)");
            // The device was opened on a reference to the mixer, so it goes first. initialised
            // stays false, which turns later loads and plays into harmless failures and lets init
            // be tried again.
            d.device.reset();
            d.engine.reset();
            return false;
        }
    }
    d.initialised = true;
    d.voices.reserve(Mixer::kReservedSlots);  // as the mixer's slots: no growth during a step
    logInfo("audio: SDL {} Hz{}", d.engine->sampleRate(),
            captureMode() ? ", no device: mixed offline (VEXA_CAPTURE)" : "");
    // Muting sets only the master gain, so voices and music still advance and end as usual.
    // Capture mode ignores the switch and keeps its sound.
    if (envIntegerOn("VEXA_MUTE") && !captureMode()) {
        d.engine->setMasterGain(0.0f);
        logInfo("audio: muted (VEXA_MUTE)");
    }
    return true;
}

int Audio::loadSound(const std::filesystem::path& path) {
    Impl& d = *impl_;
    if (!d.initialised) {
        return -1;
    }
    const std::string opened = resolveShared(path).string();
    // The decoded sound is looked up by the redirected path, and startVoice later uses that same
    // path from the bank entry.
    const std::shared_ptr<const Pcm> pcm = d.pcm.get(opened);
    if (!pcm) {
        logWarn("audio: cannot load {}", path.string());
        return -1;
    }
    if (traceSounds()) {
        logInfo("audio: loaded {}", path.string());
    }
    // Each successful call adds an entry, even for a file loaded before. Entries are never
    // removed, so an id stays valid, also across shutdown and a new init.
    d.bank.push_back(SoundEntry{opened, pcm->sampleRate});
    return int(d.bank.size() - 1);
}

int Audio::play(int sound, int volumeMb, int panMb, int frequencyHz, bool loop) {
    const int voice = startVoice(sound, volumeMb, panMb, frequencyHz, loop);
    // Noted after the start, unlike the other calls, because the note includes the voice id that
    // startVoice returned.
    if (impl_->recording) impl_->note({"play", impl_->soundName(sound), volumeMb, panMb, frequencyHz, loop, voice});
    return voice;
}

int Audio::startVoice(int sound, int volumeMb, int panMb, int frequencyHz, bool loop) {
    Impl& d = *impl_;
    if (!d.initialised || sound < 0 || size_t(sound) >= d.bank.size()) {
        return -1;
    }
    // Frees the slots of sounds that have played out, so the search below can reuse them before
    // the table grows.
    reapVoices();
    size_t slot = 0;
    // Takes the lowest free slot: with voices 0 and 2 active, the new sound becomes voice 1. An id
    // can therefore name a different sound once its old one has ended.
    while (slot < d.voices.size() && d.voices[slot].active) {
        ++slot;
    }
    if (slot == d.voices.size()) {
        d.voices.push_back(Voice{});
    }
    // Taken only after the possible push_back, which could have moved the table and left the
    // reference dangling.
    Voice& voice = d.voices[slot];
    // A stopped or finished voice keeps its mixer sound until its slot is used again; it is
    // released here.
    if (voice.sound >= 0) {
        d.engine->release(voice.sound);
        voice.sound = -1;
    }
    const SoundEntry& entry = d.bank[size_t(sound)];
    voice.sound = d.engine->addSound(d.pcm.get(entry.path));
    // The slot is not yet marked active, so after a failure it is free for the next call.
    if (voice.sound < 0) {
        return -1;
    }
    voice.soundIndex = sound;
    voice.active = true;
    // Loop, gain, balance and pitch are set before the start, so the device thread cannot mix the
    // sound with other settings first.
    d.engine->setLooping(voice.sound, loop);
    d.engine->setGain(voice.sound, volumeToGain(volumeMb));
    d.engine->setBalance(voice.sound, panToBalance(panMb));
    d.engine->setPitch(voice.sound, frequencyToPitch(frequencyHz, entry.sampleRate));
    voice.held = d.holdNew;
    if (!voice.held) {
        d.engine->start(voice.sound);
    }
    return int(slot);
}

void Audio::stopVoice(int voice) {
    Impl& d = *impl_;
    // Noted before the validity check, so the record also shows calls that address a dead voice.
    if (d.recording) d.note({"stopVoice", d.voiceName(voice), 0, 0, 0, false, voice});
    if (!d.validVoice(voice)) {
        return;
    }
    Voice& v = d.voices[size_t(voice)];
    if (v.sound >= 0) {
        d.engine->stop(v.sound);
    }
    // Only the slot is freed, while the mixer sound stays owned by it. Clearing held keeps
    // startHeld from starting a voice that was stopped during the hold.
    v.active = false;
    v.held = false;
}

void Audio::setVoiceVolume(int voice, int volumeMb) {
    Impl& d = *impl_;
    if (d.recording) d.note({"setVoiceVolume", d.voiceName(voice), volumeMb, 0, 0, false, voice});
    if (d.validVoice(voice) && d.voices[size_t(voice)].sound >= 0) {
        d.engine->setGain(d.voices[size_t(voice)].sound, volumeToGain(volumeMb));
    }
}

void Audio::setVoicePan(int voice, int panMb) {
    Impl& d = *impl_;
    if (d.recording) d.note({"setVoicePan", d.voiceName(voice), panMb, 0, 0, false, voice});
    if (d.validVoice(voice) && d.voices[size_t(voice)].sound >= 0) {
        d.engine->setBalance(d.voices[size_t(voice)].sound, panToBalance(panMb));
    }
}

// A held voice was never started and a looping one never ends, so neither is reclaimed here.
void Audio::reapVoices() {
    Impl& d = *impl_;
    if (!d.engine) {
        return;
    }
    for (Voice& voice : d.voices) {
        // Not playing is not enough, since a held voice is not playing either; the sound must also
        // have reached its end.
        if (voice.active && voice.sound >= 0 && !d.engine->playing(voice.sound) && d.engine->atEnd(voice.sound)) {
            voice.active = false;
        }
    }
}

bool Audio::playMusic(const std::filesystem::path& path, bool loop) {
    Impl& d = *impl_;
    if (d.recording) d.note({"playMusic", path.filename().string(), 0, 0, 0, loop, -1});
    if (!d.initialised) {
        return false;
    }
    // The old music goes before the new file is opened, so a failed open leaves no music at all.
    d.releaseMusic();
    const std::string opened = resolveShared(path).string();
    // Capture mode decodes the whole file up front; otherwise the music is streamed.
    if (captureMode()) {
        d.music = d.engine->addSound(decodeSoundFile(opened));
    } else {
        d.music = d.engine->addStream(MusicStream::open(opened, loop));
    }
    if (d.music < 0) {
        logWarn("audio: cannot stream {}", path.string());
        return false;
    }
    d.engine->setLooping(d.music, loop);
    // A level set before any music played was kept in musicGain and takes effect here.
    d.engine->setGain(d.music, d.musicGain);
    d.musicHeld = d.holdNew;
    if (!d.musicHeld) {
        d.engine->start(d.music);
    }
    return true;
}

void Audio::stopMusic() {
    if (impl_->recording) impl_->note({"stopMusic", "", 0, 0, 0, false, -1});
    impl_->releaseMusic();
}

bool Audio::musicPlaying() const {
    const Impl& d = *impl_;
    return d.music >= 0 && d.engine->playing(d.music);
}

uint64_t Audio::musicCursor() const {
    const Impl& d = *impl_;
    return d.music >= 0 ? d.engine->cursor(d.music) : 0;
}

void Audio::setMusicLevel(int level) {
    Impl& d = *impl_;
    if (d.recording) d.note({"setMusicLevel", "", level, 0, 0, false, -1});
    d.musicGain = volumeToGain(musicLevelToVolume(level));
    if (d.music >= 0) {
        d.engine->setGain(d.music, d.musicGain);
    }
}

void Audio::setMusicVolume(float volumeMb) {
    Impl& d = *impl_;
    // Truncated toward zero; kept inside int range first (and a NaN is silence).
    const float bounded = std::isnan(volumeMb) ? -10000.0f : std::fmax(-1.0e6f, std::fmin(volumeMb, 1.0e6f));
    if (d.recording) d.note({"setMusicVolume", "", int(bounded), 0, 0, false, -1});
    d.musicGain = volumeToGain(int(bounded));
    if (d.music >= 0) {
        d.engine->setGain(d.music, d.musicGain);
    }
}

// Affects only what is started from now on; voices and music already playing carry on.
void Audio::holdSounds() { impl_->holdNew = true; }

void Audio::startHeld() {
    Impl& d = *impl_;
    if (!d.holdNew) {
        return;
    }
    // Cleared first, so sounds played after this call start at once and a second call returns
    // early.
    d.holdNew = false;
    int started = 0;
    for (Voice& voice : d.voices) {
        if (voice.active && voice.held) {
            d.engine->start(voice.sound);
            voice.held = false;
            ++started;
        }
    }
    // Read before the music starts, because from then on the device thread may move the cursor.
    const uint64_t cursor = musicCursor();
    const bool musicStarts = d.music >= 0 && d.musicHeld;
    if (musicStarts) {
        d.engine->start(d.music);
    }
    d.musicHeld = false;
    logInfo("audio: the load is over, {} sounds start, {}", started,
            musicStarts ? formatString("the music from frame {}", cursor) : std::string("no music"));
}

// SDL does not tell how far behind the mix the speakers are, so this takes the road of a device
// that cannot be measured: the delay is unknown and 0 is returned.
double Audio::outputDelay() const {
    const Impl& d = *impl_;
    const std::optional<double> forced = latencyOverride();
    // A negative override is ignored, as if the variable were unset; 0 is accepted and also skips
    // the log line.
    if (forced && *forced >= 0.0) {
        return *forced;
    }
    if (!d.initialised) {
        return 0.0;
    }
    logInfo("audio: output delay unknown (backend {}, client {})", d.device ? d.device->driverNumber() : -1, "no");
    return 0.0;
}

void Audio::mixOffline(float* out, size_t frames) {
    Impl& d = *impl_;
    if (!d.initialised) {
        // A frame is one left and one right float, so 480 frames clear 960 floats.
        std::fill(out, out + frames * 2, 0.0f);
        return;
    }
    d.engine->mix(out, frames);
}

void Audio::shutdown() {
    Impl& d = *impl_;
    if (!d.initialised) {
        return;
    }
    // The device's callback pulls from the mixer on its own thread, so it has to end before any
    // sound or the mixer is freed.
    if (d.device) {
        d.device->close();  // no callback runs after this
        d.device.reset();
    }
    d.releaseMusic();
    for (Voice& voice : d.voices) {
        if (voice.sound >= 0) {
            d.engine->release(voice.sound);
        }
    }
    // All voice ids become invalid here, while the bank, the decoded sounds and the music gain are
    // kept for a later init.
    d.voices.clear();
    d.engine.reset();
    d.initialised = false;
}

void Audio::recordCalls() { impl_->recording = true; }

const std::vector<Audio::Call>& Audio::calls() const { return impl_->calls; }

}  // namespace vexa
