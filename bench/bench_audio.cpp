// The mixer's cost: 32 voices with their own pitch, pan and gain mixed at 48 kHz, in the
// capture's blocks of 800 frames; the headline is the time one core spends per second of audio.
#include "io/audio/audio_units.h"
#include "io/audio/mixer.h"
#include "io/audio/sound_file.h"
#include "report.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr size_t voices = 32;
constexpr size_t secondFrames = 48000;
constexpr size_t block = 800;

// The pack's effects (mono, 44.1 kHz) and its stereo music, played looping by 32 voices; false
// with the file in missing when one of them does not decode.
bool addVoices(vexa::Mixer& mixer, std::string& missing) {
    const char* names[] = {"sfx/hblow1.wav", "sfx/hblow4.wav", "sfx/hfall1.wav", "sfx/hwind2.wav",
                           "sfx/hpoints1.wav", "sfx/hlifeup.wav", "music/theme.flac", "music/optiongate.mp3"};
    std::vector<std::shared_ptr<const vexa::Pcm>> sounds;
    for (const char* name : names) {
        const std::filesystem::path path = vexa::bench::packAssets() / "audio" / name;
        auto pcm = vexa::decodeSoundFile(path.string());
        if (!pcm) {
            missing = path.string();
            return false;
        }
        sounds.push_back(pcm);
    }
    for (size_t i = 0; i < voices; ++i) {
        const int id = mixer.addSound(sounds[i % sounds.size()]);
        const int frequency = 22050 + int(i) * 2100;  // pitches from 0.5 to about 2
        mixer.setPitch(id, vexa::frequencyToPitch(frequency, 44100));
        mixer.setBalance(id, vexa::panToBalance(int(i % 9) * 500 - 2000));
        mixer.setGain(id, vexa::volumeToGain(-int(i % 7) * 300));
        mixer.setLooping(id, true);
        mixer.start(id);
    }
    return true;
}

void mixSecond(benchmark::State& state) {
    vexa::Mixer mixer(48000);
    std::string missing;
    if (!addVoices(mixer, missing)) {
        vexa::bench::setupFailed(state, "the pack's sound " + missing + " does not decode (VEXA_TEST_PACK?)");
        return;
    }
    std::vector<float> out(block * 2);
    double seconds = 0.0;
    double fastest = 1e9;  // the least disturbed round: other work on the machine only adds
    size_t rounds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (size_t done = 0; done < secondFrames; done += block) {
            mixer.mix(out.data(), block);
            benchmark::DoNotOptimize(out.data());
        }
        const double round = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        seconds += round;
        fastest = std::min(fastest, round);
        ++rounds;
    }
    vexa::bench::report("mix of 32 voices at 48 kHz, mean", seconds / double(rounds) * 1000.0, "ms per second of audio");
    vexa::bench::report("mix of 32 voices at 48 kHz, best", fastest * 1000.0, "ms per second of audio");
    vexa::bench::report("mix load of one core, best", fastest * 100.0, "%");
}
BENCHMARK(mixSecond)->Unit(benchmark::kMillisecond);

}  // namespace

VEXA_BENCH_MAIN()
