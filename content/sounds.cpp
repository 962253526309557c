// The sounds and music of the pack, made from code at 44.1 kHz and written with libsndfile:
// short WAV effects (noise bursts, thuds, swooshes, chimes), a FLAC track and an MP3 melody.
#include "pack.h"

#include <sndfile.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace content {

namespace {

constexpr int rate = 44100;
constexpr double pi = 3.14159265358979323846;

// Interleaved float samples of one sound.
struct Sound {
    int channels = 1;
    std::vector<float> samples;

    Sound(int c, double seconds) : channels(c), samples(size_t(seconds * rate) * size_t(c), 0.0f) {}
    size_t frames() const { return samples.size() / size_t(channels); }
    void add(size_t frame, int channel, double value) { samples[frame * size_t(channels) + size_t(channel)] += float(value); }
};

void writeSound(const std::filesystem::path& path, int format, const Sound& sound) {
    std::filesystem::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = sound.channels;
    info.format = format;
    SNDFILE* file = sf_open(path.string().c_str(), SFM_WRITE, &info);
    if (!file) {
        throw std::runtime_error("cannot write " + path.string() + ": " + sf_strerror(nullptr));
    }
    // Clip rather than wrap a sample beyond full scale when it becomes an integer.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const sf_count_t frames = sf_count_t(sound.frames());
    const sf_count_t written = sf_writef_float(file, sound.samples.data(), frames);
    sf_close(file);
    if (written != frames) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

double envelope(double t, double attack, double decay) {
    return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

// A blow: a noise burst over a falling low thump.
Sound blow(Random& random, double seconds, double thump, double decay) {
    Sound s(1, seconds);
    double phase = 0.0;
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = double(i) / rate;
        const double noise = random.unit() * 2.0 - 1.0;
        phase += 2.0 * pi * thump * (1.0 - 0.5 * t / seconds) / rate;
        s.add(i, 0, envelope(t, 0.002, decay) * (0.45 * noise + 0.5 * std::sin(phase)));
    }
    return s;
}

// A fall: a deep sine that sinks, with a little rumble.
Sound fall(Random& random) {
    Sound s(1, 0.45);
    double phase = 0.0;
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = double(i) / rate;
        phase += 2.0 * pi * (110.0 - 70.0 * t / 0.45) / rate;
        const double rumble = (random.unit() * 2.0 - 1.0) * 0.15;
        s.add(i, 0, envelope(t, 0.004, 0.12) * (0.8 * std::sin(phase) + rumble));
    }
    return s;
}

// A swoosh: noise through a low-pass whose corner rises and falls.
Sound wind(Random& random, double seconds) {
    Sound s(1, seconds);
    double low = 0.0;
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = double(i) / seconds / rate;
        const double corner = 0.02 + 0.25 * std::sin(pi * t);
        low += corner * ((random.unit() * 2.0 - 1.0) - low);
        s.add(i, 0, 1.6 * std::sin(pi * t) * low);
    }
    return s;
}

// Notes of a tone with two overtones, one after another, each with a soft attack and decay.
void addNote(Sound& s, int channel, double start, double length, double hz, double level) {
    const size_t first = size_t(start * rate);
    const size_t count = size_t(length * rate);
    for (size_t i = 0; i < count && first + i < s.frames(); ++i) {
        const double t = double(i) / rate;
        const double w = 2.0 * pi * hz * t;
        const double tone = std::sin(w) + 0.35 * std::sin(2.0 * w) + 0.15 * std::sin(3.0 * w);
        s.add(first + i, channel, level * envelope(t, 0.01, length * 0.4) * tone);
    }
}

double noteHz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

Sound chime(const std::vector<int>& notes, double step) {
    Sound s(1, step * double(notes.size()) + 0.3);
    for (size_t n = 0; n < notes.size(); ++n) {
        addNote(s, 0, step * double(n), 0.3, noteHz(notes[n]), 0.4);
    }
    return s;
}

// A lead on the right over a bass line on the left (one bass note every two beats), both a
// little in the middle.
Sound tune(const std::vector<int>& lead, const std::vector<int>& bass, double beat) {
    Sound s(2, beat * double(lead.size()) + 0.5);
    for (size_t n = 0; n < lead.size(); ++n) {
        addNote(s, 1, beat * double(n), beat * 1.5, noteHz(lead[n]), 0.30);
        addNote(s, 0, beat * double(n), beat * 1.5, noteHz(lead[n]), 0.10);
    }
    for (size_t n = 0; n < bass.size(); ++n) {
        addNote(s, 0, beat * 2.0 * double(n), beat * 2.0, noteHz(bass[n]), 0.35);
        addNote(s, 1, beat * 2.0 * double(n), beat * 2.0, noteHz(bass[n]), 0.12);
    }
    return s;
}

// The menu melody.
Sound melody() {
    return tune({3, 7, 10, 15, 14, 10, 7, 5, 3, 7, 12, 10, 8, 7, 5, 3}, {-21, -21, -16, -16, -18, -18, -14, -14},
                0.375);
}

// A slow chord track: four chords, each held, spread over both channels.
Sound chords() {
    const std::vector<std::vector<int>> progression = {{-9, -5, -2}, {-7, -4, 0}, {-12, -9, -5}, {-10, -7, -3}};
    const double bar = 1.0;
    Sound s(2, bar * double(progression.size()) + 0.5);
    for (size_t c = 0; c < progression.size(); ++c) {
        for (size_t n = 0; n < progression[c].size(); ++n) {
            addNote(s, int(n % 2), bar * double(c), bar * 1.4, noteHz(progression[c][n]), 0.2);
        }
    }
    return s;
}

}  // namespace

// A voice: a short vowel, a buzz at pitch through two formants, rising or falling.
Sound voice(Random& random, double seconds, double pitch, double glide, double formant1, double formant2) {
    Sound s(1, seconds);
    double phase = 0.0;
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = double(i) / rate;
        phase += 2.0 * pi * pitch * (1.0 + glide * t / seconds) / rate;
        double v = 0.0;
        for (int h = 1; h <= 12; ++h) {
            const double f = h * pitch;
            const double near1 = std::exp(-std::pow((f - formant1) / 250.0, 2));
            const double near2 = std::exp(-std::pow((f - formant2) / 400.0, 2));
            v += (near1 + 0.6 * near2 + 0.05) * std::sin(h * phase) / h;
        }
        const double breath = 0.05 * (random.unit() * 2.0 - 1.0);
        s.add(i, 0, envelope(t, 0.02, seconds * 0.35) * (0.5 * v + breath));
    }
    return s;
}

// An engine's loop: a low firing pulse with its overtones and a rattle, whole cycles in one
// second so that it loops without a click.
Sound engine(double firingHz) {
    Sound s(1, 1.0);
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = double(i) / rate;
        const double w = 2.0 * pi * firingHz * t;
        const double pulse = 0.5 + 0.5 * std::sin(2.0 * pi * 6.0 * t);
        const double tone = std::sin(w) + 0.6 * std::sin(2.0 * w + 0.3) + 0.35 * std::sin(3.0 * w + 0.9);
        const double rattle = 0.12 * std::sin(2.0 * pi * 331.0 * t) * std::sin(2.0 * pi * 17.0 * t);
        s.add(i, 0, 0.3 * (pulse * tone + rattle));
    }
    return s;
}

// The stage 1b helicopter's loop: 12 rotor thumps a second over a turbine whine and wash noise,
// two whole seconds so its end meets its start.
Sound rotorLoop(Random& random) {
    Sound s(1, 2.0);
    for (size_t i = 0; i < s.frames(); ++i) {
        const double t = double(i) / rate;
        const double beat = std::fmod(t * 12.0, 1.0);
        const double thump = std::exp(-beat * 9.0) * std::sin(2.0 * pi * 55.0 * t);
        const double whine = 0.08 * std::sin(2.0 * pi * 880.0 * t);
        const double wash = 0.18 * (random.unit() * 2.0 - 1.0) * (0.6 + 0.4 * std::exp(-beat * 5.0));
        s.add(i, 0, 0.6 * thump + whine + wash);
    }
    return s;
}

void writeSounds(const Pack& pack) {
    const int wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    Random random;
    random.state = 1802;
    const std::filesystem::path sfx = pack.asset("audio/sfx");
    writeSound(sfx / "hblow1.wav", wav, blow(random, 0.18, 140.0, 0.04));
    writeSound(sfx / "hblow2.wav", wav, blow(random, 0.22, 110.0, 0.05));
    writeSound(sfx / "hblow3.wav", wav, blow(random, 0.26, 90.0, 0.06));
    writeSound(sfx / "hblow4.wav", wav, blow(random, 0.30, 70.0, 0.08));
    writeSound(sfx / "hfall1.wav", wav, fall(random));
    writeSound(sfx / "hwind1.wav", wav, wind(random, 0.25));
    writeSound(sfx / "hwind2.wav", wav, wind(random, 0.35));
    writeSound(sfx / "hpoints1.wav", wav, chime({12, 19}, 0.08));
    writeSound(sfx / "hlifeup.wav", wav, chime({3, 7, 10, 15}, 0.09));
    // The menu's choice and move clicks.
    writeSound(sfx / "hosel1.wav", wav, chime({7, 14}, 0.05));
    writeSound(sfx / "hosel2.wav", wav, chime({19}, 0.03));
    // The heroes' lines under their intro videos.
    writeSound(sfx / "maxintro.wav", wav, chime({-5, 0, 4, 7, 12}, 0.25));
    writeSound(sfx / "alfredintro.wav", wav, chime({-8, -3, 1, 4, 9}, 0.25));
    writeSound(sfx / "bruceintro.wav", wav, chime({-12, -7, -3, 0, 5}, 0.25));
    writeSound(sfx / "lisaintro.wav", wav, chime({0, 4, 7, 11, 16}, 0.25));
    // The fighters' voices.
    writeSound(sfx / "max_hey.wav", wav, voice(random, 0.35, 130.0, 0.3, 700.0, 1200.0));
    writeSound(sfx / "max_hah.wav", wav, voice(random, 0.25, 120.0, -0.2, 800.0, 1300.0));
    // Max's kick shouts and his last cry, on a generator of their own so the sounds after them
    // stay as they were.
    Random shouts;
    shouts.state = 4712;
    writeSound(sfx / "max_hiyah.wav", wav, voice(shouts, 0.3, 140.0, 0.5, 750.0, 1250.0));
    writeSound(sfx / "max_hup.wav", wav, voice(shouts, 0.2, 125.0, 0.1, 650.0, 1150.0));
    writeSound(sfx / "max_death.wav", wav, voice(shouts, 0.9, 115.0, -0.6, 600.0, 1000.0));
    writeSound(sfx / "alfred_hmm.wav", wav, voice(random, 0.4, 105.0, -0.1, 300.0, 900.0));
    writeSound(sfx / "thug_grunt.wav", wav, voice(random, 0.3, 90.0, -0.3, 500.0, 1000.0));
    writeSound(sfx / "thug_oof.wav", wav, voice(random, 0.3, 100.0, -0.4, 450.0, 800.0));
    // Blows on props: a hollow knock and a duller crate thud.
    writeSound(sfx / "hoblow1.wav", wav, blow(random, 0.16, 220.0, 0.03));
    writeSound(sfx / "hoblow2.wav", wav, blow(random, 0.24, 160.0, 0.05));
    // The heroes' two lines when a player locks them in the hero selection.
    const struct {
        const char* hero;
        double pitch;
    } heroes[] = {{"max", 130.0}, {"alfred", 105.0}, {"bruce", 95.0}, {"lisa", 210.0}};
    for (const auto& h : heroes) {
        writeSound(sfx / ("h" + std::string(h.hero) + "v3.wav"), wav, voice(random, 0.5, h.pitch, 0.25, 700.0, 1200.0));
        writeSound(sfx / ("h" + std::string(h.hero) + "v4.wav"), wav, voice(random, 0.6, h.pitch, -0.2, 600.0, 1100.0));
    }

    const std::filesystem::path music = pack.asset("audio/music");
    writeSound(music / "optiongate.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, melody());
    writeSound(music / "theme.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, chords());
    // The last chapter's farewell, the maker's jingle and the intro's story theme.
    const int mp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    writeSound(music / "pigi.mp3", mp3, tune({12, 10, 7, 5, 7, 3, 5, 0, 3, 5, 7, 10, 7, 5, 3, 3}, {-9, -14, -12, -9, -14, -12, -16, -9}, 0.5));
    writeSound(music / "zelkogames.mp3", mp3, tune({0, 4, 7, 12, 16, 19, 24, 24}, {-24, -17, -12, -24}, 0.3));
    writeSound(music / "no_gates.mp3", mp3, tune({-2, 1, 5, 8, 6, 5, 1, -2, -4, 1, 5, 6, 5, 1, -2, -4}, {-26, -26, -21, -21, -23, -23, -19, -19}, 0.45));
    // The stage's explosion, blood, metal and last-life sounds, stage1's rain and its street tune.
    writeSound(sfx / "hexplosion1.wav", wav, blow(random, 0.6, 55.0, 0.2));
    writeSound(sfx / "hblood1.wav", wav, blow(random, 0.2, 180.0, 0.04));
    writeSound(sfx / "hmetal1.wav", wav, chime({22, 27}, 0.03));
    writeSound(sfx / "honelife.wav", wav, chime({15, 10, 3}, 0.1));
    writeSound(sfx / "hrain1.wav", wav, wind(random, 1.5));
    writeSound(music / "stage1.mp3", mp3, tune({0, 3, 7, 10, 7, 3, 5, 2, 0, 3, 7, 12, 10, 7, 5, 3}, {-24, -24, -19, -19, -21, -21, -17, -17}, 0.4));
    // The boss sections' tune: faster, in a darker minor.
    writeSound(music / "io.mp3", mp3, tune({0, 1, 0, 6, 5, 1, 0, -2, 0, 1, 3, 6, 7, 6, 3, 1}, {-24, -24, -23, -23, -18, -18, -19, -19}, 0.28));
    // Every other stage's tune: a lead and a bass line of its own, at its own pace.
    struct StageTune {
        const char* file;
        std::vector<int> lead, bass;
        double beat;
    };
    const StageTune stageTunes[] = {
        {"stage2.mp3", {2, 5, 9, 5, 7, 4, 2, 0, 2, 5, 9, 12, 10, 9, 7, 5}, {-22, -22, -17, -17, -19, -19, -15, -15}, 0.42},
        {"stage2b.mp3", {0, 0, 7, 0, 10, 0, 7, 12, 0, 0, 7, 0, 3, 5, 7, 10}, {-24, -24, -24, -24, -20, -20, -17, -17}, 0.25},
        {"stage3.mp3", {-3, 0, 4, 7, 4, 0, 2, -1, -3, 0, 4, 9, 7, 4, 2, 0}, {-27, -27, -22, -22, -24, -24, -20, -20}, 0.36},
        {"stage3b.mp3", {5, 8, 12, 8, 10, 7, 5, 3, 5, 8, 12, 15, 13, 12, 10, 8}, {-19, -19, -14, -14, -16, -16, -12, -12}, 0.33},
        {"stage3c.mp3", {0, 0, 3, 0, 6, 5, 3, 0, 0, 0, 3, 0, 7, 6, 5, 3}, {-24, -24, -21, -21, -18, -18, -19, -19}, 0.3},
        {"stage4.mp3", {7, 5, 4, 2, 4, 5, 7, 9, 7, 5, 4, 2, 0, 2, 4, 0}, {-17, -17, -22, -22, -20, -20, -24, -24}, 0.38},
        {"stage4b.mp3", {0, 2, 3, 5, 7, 5, 3, 2, 0, 2, 3, 7, 8, 7, 5, 3}, {-24, -24, -21, -21, -17, -17, -19, -19}, 0.34},
        {"stage4c.mp3", {0, 7, 0, 7, 3, 10, 3, 10, 5, 12, 5, 12, 7, 3, 5, 2}, {-24, -24, -21, -21, -19, -19, -17, -17}, 0.3},
        {"stage5.mp3", {-5, -2, 2, 5, 2, -2, 0, -3, -5, -2, 2, 7, 5, 2, 0, -2}, {-29, -29, -24, -24, -26, -26, -22, -22}, 0.4},
        {"stage5b.mp3", {12, 10, 7, 10, 12, 15, 14, 10, 12, 10, 7, 5, 3, 5, 7, 3}, {-24, -24, -17, -17, -19, -19, -21, -21}, 0.32},
        {"stage6.mp3", {-2, 1, 5, 1, 3, 0, -2, -4, -2, 1, 5, 8, 6, 5, 3, 1}, {-26, -26, -21, -21, -23, -23, -19, -19}, 0.44},
        {"stage6b.mp3", {0, 3, 7, 3, 8, 7, 3, 0, 0, 3, 7, 12, 11, 8, 7, 3}, {-24, -24, -16, -16, -19, -19, -13, -13}, 0.28},
    };
    for (const StageTune& t : stageTunes) {
        writeSound(music / t.file, mp3, tune(t.lead, t.bass, t.beat));
    }
    // The sandbox's slow waiting tune.
    writeSound(music / "waiting.mp3", mp3, tune({0, 7, 5, 3, 0, -2, 0, 3}, {-24, -24, -29, -29}, 0.6));
    // Stage 4c's bulldozer engine.
    writeSound(sfx / "ha1stage4c.wav", wav, engine(38.0));
    // Shots: the missile's rush, the gun's crack, two ricochet pings and the bomb's bounce.
    Random shots;
    shots.state = 5150;
    writeSound(sfx / "hbullet1.wav", wav, wind(shots, 0.45));
    writeSound(sfx / "hbullet2.wav", wav, blow(shots, 0.1, 320.0, 0.015));
    writeSound(sfx / "hbulletwall1.wav", wav, chime({26, 31}, 0.02));
    writeSound(sfx / "hbulletwall2.wav", wav, chime({28, 35}, 0.02));
    writeSound(sfx / "hbulletwall3.wav", wav, blow(shots, 0.14, 200.0, 0.03));
    // Roger's shout and death groan, and the helicopter that brings him, on a generator of their own.
    Random boss;
    boss.state = 75;
    writeSound(sfx / "roger_shout.wav", wav, voice(boss, 0.45, 85.0, 0.35, 600.0, 1100.0));
    writeSound(sfx / "roger_groan.wav", wav, voice(boss, 0.8, 80.0, -0.5, 400.0, 850.0));
    writeSound(sfx / "ha1stage1b.wav", wav, rotorLoop(boss));
}

}  // namespace content
