// Model loading and posing: the biped's parse (file bytes to CPU-ready records) against the glTF
// library's own load of the same bytes with the same options, and 20 characters' poses per step.
// The library's load is timed twice: from the bytes in memory, and from the file, as our parse
// starts from the file. The load from memory makes no system call, while our parse reads the file
// and writes its two log lines; the load from the file reads the file too.
// The heap is tuned first, as the game's window does before any model is parsed.
#include "models/gltf_library.h"
#include "models/model_data.h"
#include "platform/malloc_tuning.h"

#include "report.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::filesystem::path bipedPath() { return vexa::bench::packAssets() / "models" / "characters" / "biped.glb"; }

std::vector<unsigned char> bipedBytes() {
    std::ifstream in(bipedPath(), std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Parses the biped and checks it has the clips the poses play; false (the benchmark failed)
// when it cannot.
bool loadBiped(benchmark::State& state, vexa::scene::Model& model) {
    vexa::scene::ModelStaging staging;
    if (!model.parse(bipedPath(), staging)) {
        vexa::bench::setupFailed(state, "cannot load " + bipedPath().string() + " (VEXA_TEST_PACK?)");
        return false;
    }
    if (model.findAnimation("walk") < 0 || model.findAnimation("idle") < 0) {
        vexa::bench::setupFailed(state, bipedPath().string() + " has no walk or no idle clip");
        return false;
    }
    return true;
}

// The library's bare load of the bytes in memory, and of the file, with the options of our parse.
bool libraryLoad(const std::vector<unsigned char>& bytes) {
    tinygltf::TinyGLTF loader;
    vexa::scene::setParseOptions(loader);
    tinygltf::Model gm;
    std::string err, warn;
    return loader.LoadBinaryFromMemory(&gm, &err, &warn, bytes.data(), unsigned(bytes.size()), "");
}

bool libraryLoad(const std::string& path) {
    tinygltf::TinyGLTF loader;
    vexa::scene::setParseOptions(loader);
    tinygltf::Model gm;
    std::string err, warn;
    return loader.LoadBinaryFromFile(&gm, &err, &warn, path);
}

void gltfLibraryLoad(benchmark::State& state) {
    const std::vector<unsigned char> bytes = bipedBytes();
    if (bytes.empty()) {
        vexa::bench::setupFailed(state, "cannot read " + bipedPath().string() + " (VEXA_TEST_PACK?)");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(libraryLoad(bytes));
    }
}

void ourParse(benchmark::State& state) {
    vexa::scene::Model biped;
    if (!loadBiped(state, biped)) {
        return;
    }
    const std::filesystem::path path = bipedPath();
    for (auto _ : state) {
        vexa::scene::Model model;
        vexa::scene::ModelStaging staging;
        benchmark::DoNotOptimize(model.parse(path, staging));
    }
}

void twentyPoses(benchmark::State& state) {
    vexa::scene::Model model;
    if (!loadBiped(state, model)) {
        return;
    }
    std::vector<vexa::scene::Pose> poses(20, model.restPose());
    const vexa::scene::Animation& walk = model.animations[size_t(model.findAnimation("walk"))];
    const vexa::scene::Animation& idle = model.animations[size_t(model.findAnimation("idle"))];
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.0125f;
        for (size_t i = 0; i < poses.size(); ++i) {
            model.sample(walk, t + float(i) * 0.05f, poses[i]);
            model.blendAnimation(idle, t, 0.3f, poses[i]);
            model.worldMatrices(poses[i], vexa::Mat4());
        }
        benchmark::DoNotOptimize(poses[0].skin.data());
    }
}

// One run of fn in milliseconds.
template <typename Fn>
double timedMs(Fn fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Times one run of fn in milliseconds, as the median of many.
template <typename Fn>
double medianMs(Fn fn, int runs) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        ms.push_back(timedMs(fn));
    }
    return vexa::bench::percentile(ms, 0.5);
}

void headlines(benchmark::State& state) {
    vexa::scene::Model model;
    if (!loadBiped(state, model)) {
        return;
    }
    for (auto _ : state) {
        const std::vector<unsigned char> bytes = bipedBytes();
        // The path is made once: making it is not part of either load.
        const std::filesystem::path biped = bipedPath();
        const std::string path = biped.string();
        // Alternated run by run, so that every side sees the same load of a shared machine.
        std::vector<double> libraryMs;
        std::vector<double> fileMs;
        std::vector<double> oursMs;
        for (int run = 0; run < 400; ++run) {
            libraryMs.push_back(timedMs([&] { libraryLoad(bytes); }));
            fileMs.push_back(timedMs([&] { libraryLoad(path); }));
            oursMs.push_back(timedMs([&] {
                vexa::scene::Model model;
                vexa::scene::ModelStaging staging;
                model.parse(biped, staging);
            }));
        }
        const double library = vexa::bench::percentile(libraryMs, 0.5);
        const double fromFile = vexa::bench::percentile(fileMs, 0.5);
        const double ours = vexa::bench::percentile(oursMs, 0.5);
        std::vector<vexa::scene::Pose> poses(20, model.restPose());
        const auto& walk = model.animations[size_t(model.findAnimation("walk"))];
        const auto& idle = model.animations[size_t(model.findAnimation("idle"))];
        float t = 0.0f;
        const double step = medianMs(
            [&] {
                t += 0.0125f;
                for (auto& pose : poses) {
                    model.sample(walk, t, pose);
                    model.blendAnimation(idle, t, 0.3f, pose);
                    model.worldMatrices(pose, vexa::Mat4());
                }
            },
            2000);
        vexa::bench::report("biped: glTF library load", library, "ms");
        vexa::bench::report("biped: glTF library load from the file", fromFile, "ms");
        vexa::bench::report("biped: our parse", ours, "ms");
        vexa::bench::reportAtMost("biped: parse / library load", ours / library, "x", 1.3);
        vexa::bench::report("biped: parse / library load from the file", ours / fromFile, "x");
        vexa::bench::report("20 poses sampled, blended and matrixed per step", step, "ms");
    }
}

BENCHMARK(gltfLibraryLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(ourParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(twentyPoses)->Unit(benchmark::kMicrosecond);
BENCHMARK(headlines)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    vexa::keepFreedMemory();
    return vexa::bench::run(argc, argv);
}
