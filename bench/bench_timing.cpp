// The frame limiter's accuracy on this machine: how late it wakes after each due time at a
// 60 fps cap, and how much of one core its wait costs.
#include "core/timing/frame_limiter.h"
#include "core/timing/perf_counter.h"

#include "report.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

void limiterAccuracy(benchmark::State& state) {
    constexpr int kFrames = 600;
    for (auto _ : state) {
        vexa::FrameLimiter limiter;
        const uint64_t freq = vexa::perfFrequency();
        std::vector<double> lateMs;
        lateMs.reserve(kFrames);
        double waitWallMs = 0.0;
        double waitCpuMs = 0.0;
        limiter.wait(60);  // starts the cadence
        for (int i = 0; i < kFrames; ++i) {
            const uint64_t due = limiter.dueTime();
            const uint64_t before = vexa::perfCounter();
            const std::clock_t cpuBefore = std::clock();
            limiter.wait(60);
            const uint64_t woke = vexa::perfCounter();
            waitCpuMs += double(std::clock() - cpuBefore) * 1000.0 / CLOCKS_PER_SEC;
            waitWallMs += vexa::spanMs(before, woke, freq);
            lateMs.push_back(woke >= due ? vexa::spanMs(due, woke, freq) : -vexa::spanMs(woke, due, freq));
        }
        std::sort(lateMs.begin(), lateMs.end());
        vexa::bench::report("limiter wake after due, median", lateMs[lateMs.size() / 2], "ms");
        vexa::bench::report("limiter wake after due, 99th percentile", lateMs[lateMs.size() * 99 / 100], "ms");
        vexa::bench::report("limiter wait CPU use", waitWallMs > 0 ? 100.0 * waitCpuMs / waitWallMs : 0.0,
                            "% of one core");
    }
}

BENCHMARK(limiterAccuracy)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

VEXA_BENCH_MAIN()
