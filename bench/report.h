// Headline figures of a benchmark, printed as "name: value unit" lines after Google Benchmark's table.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace benchmark {
class State;
}

namespace vexa::bench {

void report(const std::string& name, double value, const std::string& unit);
// A figure with its goal, printed "name: value unit (goal ≤ X)" or "(goal ≥ X)".
void reportAtMost(const std::string& name, double value, const std::string& unit, double goal);
void reportAtLeast(const std::string& name, double value, const std::string& unit, double goal);

// A setup step failed (the pack, a GL context, a file): the benchmark is skipped with why, and
// the program prints why and no figure at all, and exits 1, so nothing reads as measured.
void setupFailed(benchmark::State& state, const std::string& why);

// The generated pack's asset folder: under VEXA_TEST_PACK when set, else this build's pack.
std::filesystem::path packAssets();

// The value at fraction p (0.5: the median) of the sorted values; values must not be empty.
double percentile(std::vector<double> values, double p);

// Runs the registered benchmarks, then prints the reported figures; 1 and none after a failed
// setup.
int run(int argc, char** argv);

}  // namespace vexa::bench

#define VEXA_BENCH_MAIN() \
    int main(int argc, char** argv) { return vexa::bench::run(argc, argv); }
