#include "report.h"

#include "core/base/log.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace vexa::bench {
namespace {

struct Figure {
    std::string name;
    double value;
    std::string unit;
    std::string goal;  // "" or "(goal ≤ 12)"
};

std::vector<Figure>& figures() {
    static std::vector<Figure> list;
    return list;
}

std::vector<std::string>& failures() {
    static std::vector<std::string> list;
    return list;
}

// Without a sound card SDL's default drivers fail, after printing the sound library's own
// complaints: the benchmarks then measure with the dummy driver, as the tests do.
void chooseAudioDriver() {
    if (std::getenv("SDL_AUDIODRIVER")) {
        return;
    }
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    if (!cards || !std::getline(cards, first) || first.find("no soundcards") != std::string::npos) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
}

void reportFigure(const Figure& figure) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    for (Figure& f : figures()) {
        if (f.name == figure.name) {
            f = figure;
            return;
        }
    }
    figures().push_back(figure);
}

}  // namespace

void report(const std::string& name, double value, const std::string& unit) {
    reportFigure({name, value, unit, ""});
}

void reportAtMost(const std::string& name, double value, const std::string& unit, double goal) {
    reportFigure({name, value, unit, fmt::format("(goal \u2264 {:g})", goal)});
}

void reportAtLeast(const std::string& name, double value, const std::string& unit, double goal) {
    reportFigure({name, value, unit, fmt::format("(goal \u2265 {:g})", goal)});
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
    chooseAudioDriver();
    // The game's own lines stay out of the figures unless VEXA_BENCH_LOG asks for them.
    if (!std::getenv("VEXA_BENCH_LOG")) {
        logSetConsole(false);
    }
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
        if (f.goal.empty()) {
            std::printf("%s: %.4g %s\n", f.name.c_str(), f.value, f.unit.c_str());
        } else {
            std::printf("%s: %.4g %s %s\n", f.name.c_str(), f.value, f.unit.c_str(), f.goal.c_str());
        }
    }
    return 0;
}

}  // namespace vexa::bench
