#include "report.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace vexa::bench {
namespace {

struct Figure {
    std::string name;
    double value;
    std::string unit;
};

std::vector<Figure>& figures() {
    static std::vector<Figure> list;
    return list;
}

std::vector<std::string>& failures() {
    static std::vector<std::string> list;
    return list;
}

}  // namespace

void report(const std::string& name, double value, const std::string& unit) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    for (Figure& f : figures()) {
        if (f.name == name) {
            f.value = value;
            f.unit = unit;
            return;
        }
    }
    figures().push_back({name, value, unit});
}

void setupFailed(benchmark::State& state, const std::string& why) {
    state.SkipWithError(why.c_str());
    failures().push_back(why);
}

std::filesystem::path packAssets() {
    const char* pack = std::getenv("VEXA_TEST_PACK");
    return std::filesystem::path(pack ? pack : VEXA_PACK_DIR) / "TheVexa" / "assets";
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const size_t i = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[i];
}

int run(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        // A setup that raises (a pack file missing or unreadable) is a failed setup, not a crash.
        failures().push_back(e.what());
    }
    benchmark::Shutdown();
    if (!failures().empty()) {
        for (const std::string& why : failures()) {
            std::fprintf(stderr, "setup failed: %s\n", why.c_str());
        }
        return 1;
    }
    for (const Figure& f : figures()) {
        std::printf("%s: %.4g %s\n", f.name.c_str(), f.value, f.unit.c_str());
    }
    return 0;
}

}  // namespace vexa::bench
