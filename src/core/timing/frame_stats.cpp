/*
 * Adds up each kept frame's spans in milliseconds and files its CPU time in a histogram, so the
 * averages and the 95th percentile need no list of frames. Sums, bins and the frame count grow
 * together in add; the summary divides by that count and walks the bins.
 */
#include "core/timing/frame_stats.h"

#include "core/base/log.h"
#include "core/timing/perf_counter.h"

#include <algorithm>
#include <cmath>

namespace vexa {

FrameStats::FrameStats() : histogram(kBins, 0) {}

void FrameStats::add(const FramePoints& p, uint64_t frequency) {
    const double total = spanMs(p.start, p.end, frequency);
    if (total > 400.0) {
        return;  // loads and key waits
    }
    const double cpu = spanMs(p.start, p.beforeWait, frequency);
    // 12.34 ms goes to bin 123; the clamp keeps the index within the array, so 250 ms lands in the
    // last bin.
    const double bin = std::clamp(std::trunc(cpu * 10.0), 0.0, double(kBins - 1));
    histogram[static_cast<size_t>(bin)] += 1;
    frames += 1;
    cpuSum += cpu;
    cpuMax = std::max(cpuMax, cpu);
    frameSum += total;
    updateSum += spanMs(p.beforeUpdate, p.afterUpdate, frequency);
    renderSum += spanMs(p.afterUpdate, p.afterRender, frequency);
    waitSum += spanMs(p.beforeWait, p.afterWait, frequency);
    swapSum += spanMs(p.afterWait, p.end, frequency);
}

double FrameStats::percentile95() const {
    // The rank is rounded up: 10 frames give 9.5, so the tenth. It is at least 1, or the first
    // empty bin would already meet it.
    const uint64_t target = std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(double(frames) * 0.95)));
    uint64_t sum = 0;
    for (int i = 0; i < kBins; ++i) {
        sum += histogram[i];
        if (sum >= target) {
            // Gives the bin's upper edge, 12.4 for bin 123, capped at the longest time; the last
            // bin is open-ended, so it gives the maximum.
            return i == kBins - 1 ? cpuMax : std::min(cpuMax, (i + 1) * 0.1);
        }
    }
    return cpuMax;
}

std::string FrameStats::summary(int32_t frameRateCap) const {
    if (frames == 0) {
        return {};
    }
    const double n = static_cast<double>(frames);
    const std::string capText = frameRateCap > 0 ? formatString(" (capped at {} fps)", frameRateCap) : std::string();
    return formatString(
        "frame time: {} frames, {:.1f} ms a frame{}: the game's work on the CPU {:.1f} ms (update {:.1f}, "
        "render {:.1f}; 95 % of frames under {:.1f} ms, the longest {:.0f}), the cap's wait {:.1f} ms, the swap "
        "{:.1f} ms (frames over 0.4 s left out: loads, a key awaited)",
        frames, frameSum / n, capText, cpuSum / n, updateSum / n, renderSum / n, percentile95(), cpuMax,
        waitSum / n, swapSum / n);
}

void FrameStats::logSummary(int32_t frameRateCap) const {
    const std::string line = summary(frameRateCap);
    if (!line.empty()) {
        logWrite(LogInfo, line);
    }
}

}  // namespace vexa
