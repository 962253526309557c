// The file-access trace's cost: fopen and fclose of one file with the trace off (the wrapped
// build: one relaxed load more per call), against the same loop in a build without the wrappers,
// and with the trace on (every call records, a repeated line is found in the set).
#include "report.h"

#include "core/crash/file_access_trace.h"
#include "platform/file_trace.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

#if defined(VEXA_BENCH_WITHOUT_WRAPPERS)
const char* const kBuild = "without_wrappers";
#else
const char* const kBuild = "wrapped";
#endif

const std::filesystem::path& benchFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "vexa-bench-crash";
        std::filesystem::create_directories(path);
        std::ofstream(path / "file.txt") << "contents";
        return path;
    }();
    return folder;
}

// Nanoseconds per fopen and fclose pair over many pairs, the figure the report shows.
double pairNanoseconds() {
    const std::string path = (benchFolder() / "file.txt").string();
    constexpr int kPairs = 20000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPairs; ++i) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        benchmark::DoNotOptimize(file);
        std::fclose(file);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()) / kPairs;
}

void fopenFclose(benchmark::State& state) {
    const std::string path = (benchFolder() / "file.txt").string();
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        benchmark::DoNotOptimize(file);
        std::fclose(file);
    }
    state.SetLabel(std::string(kBuild) + (vexa::fileTraceOn() ? ", trace on" : ", trace off"));
}

// The file the loops open, made in the bench folder; false (the benchmark failed) when it cannot be.
bool fileReady(benchmark::State& state) {
    const std::filesystem::path path = benchFolder() / "file.txt";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        vexa::bench::setupFailed(state, "cannot open " + path.string());
        return false;
    }
    std::fclose(file);
    return true;
}

void traceOff(benchmark::State& state) {
    if (!fileReady(state)) {
        return;
    }
    fopenFclose(state);
    vexa::bench::report(std::string("fopen_fclose_trace_off_") + kBuild, pairNanoseconds(), "ns");
}

void traceOn(benchmark::State& state) {
    if (!fileReady(state)) {
        return;
    }
    if (!vexa::fileTraceOn()) {
        setenv("VEXA_FILE_TRACE", (benchFolder() / "trace.txt").c_str(), 1);
        vexa::installFileTrace();
    }
    if (!vexa::fileTraceOn()) {
        vexa::bench::setupFailed(state, "the file trace did not start");
        return;
    }
    fopenFclose(state);
    vexa::bench::report("fopen_fclose_trace_on", pairNanoseconds(), "ns");
}

}  // namespace

BENCHMARK(traceOff);
#if !defined(VEXA_BENCH_WITHOUT_WRAPPERS)
BENCHMARK(traceOn);
#endif

VEXA_BENCH_MAIN()
