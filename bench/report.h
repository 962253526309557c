// Headline figures of a benchmark, printed as "name: value unit" lines after Google Benchmark's table.
#pragma once

#include <string>
#include <vector>

namespace vexa::bench {

void report(const std::string& name, double value, const std::string& unit);

// The value at fraction p (0.5: the median) of the sorted values; values must not be empty.
double percentile(std::vector<double> values, double p);

// Runs the registered benchmarks, then prints the reported figures.
int run(int argc, char** argv);

}  // namespace vexa::bench

#define VEXA_BENCH_MAIN() \
    int main(int argc, char** argv) { return vexa::bench::run(argc, argv); }
