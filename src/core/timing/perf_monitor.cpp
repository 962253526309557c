/*
 * Measures how long frames and their phases take, logs averages about every five seconds and
 * reports frames above the stall limit. onFrame adds a finished frame's time points to the running
 * window and, with the split on, fills one slot in a ring of eight records. stampGpu has to run
 * earlier in the same frame, as it puts the GPU query into that slot. readBack collects the result
 * some frames later without waiting for the GPU.
 */
#include "core/timing/perf_monitor.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "core/timing/env_number.h"
#include "core/timing/perf_counter.h"

#include <algorithm>
#include <cstdlib>

namespace vexa {

namespace {

void grow(double& sum, double& max, double value) {
    sum += value;
    max = std::max(max, value);
}

}  // namespace

PerfMonitor::PerfMonitor()
    : PerfMonitor(envSet("VEXA_PERF"), envSet("VEXA_PERF_SPLIT"), envNumber("VEXA_PERF_STALL", 50.0)) {}

PerfMonitor::PerfMonitor(bool perf_, bool split_, double stallMs_) : perf(perf_), split(split_), stallMs(stallMs_) {}

PerfMonitor::~PerfMonitor() {
    if (!gpu.deleteQuery) {
        return;
    }
    for (const SplitRecord& r : records) {
        if (r.query != 0) {
            gpu.deleteQuery(r.query);
        }
    }
}

void PerfMonitor::stampGpu(int32_t frameCount) {
    if (!splitEnabled() || !gpu.usable()) {
        return;
    }
    // onFrame picks its slot by the same remainder: frame 13 uses slot 5 in both. The query made
    // on first use is kept and stamped again for frame 21.
    SplitRecord& r = records[static_cast<size_t>(frameCount) % records.size()];
    if (r.query == 0) {
        r.query = gpu.makeQuery();
    }
    r.gpuStart = gpu.gpuTimeNs();
    gpu.stamp(r.query);
}

void PerfMonitor::onFrame(int32_t frameCount, const FramePoints& p, uint64_t now, uint64_t frequency,
                          const std::string& stateName, int drawableWidth, int drawableHeight) {
    if (!perf) {
        return;
    }
    // Counted from the previous measurement point, not from this frame's start, so work done
    // between the two is included.
    const double frame = spanMs(lastPerfPoint, now, frequency);
    const double update = spanMs(p.beforeUpdate, p.afterUpdate, frequency);
    const double render = spanMs(p.afterUpdate, p.afterRender, frequency);
    window.n += 1;
    grow(window.frameSum, window.frameMax, frame);
    grow(window.updateSum, window.updateMax, update);
    grow(window.renderSum, window.renderMax, render);
    window.total += frame;
    if (frame > stallMs) {
        logInfo("perf: frame {} took {:.0f} ms (update {:.0f}, render {:.0f}) in {}", frameCount, frame, update,
                render, stateName);
    }
    if (splitEnabled()) {
        SplitRecord& r = records[static_cast<size_t>(frameCount) % records.size()];
        r.frame = frameCount;
        r.frameMs = frame;
        // lastPerfPoint must still be the previous point here, which is why it moves on only after
        // the split is filled.
        r.logMs = spanMs(lastPerfPoint, p.start, frequency);
        r.pumpMs = spanMs(p.start, p.afterPump, frequency);
        r.tickMs = spanMs(p.afterPump, p.beforeUpdate, frequency);
        r.updateMs = update;
        r.renderMs = render;
        r.shotsMs = spanMs(p.afterRender, p.gpuStamp, frequency);
        r.swapMs = spanMs(p.gpuStamp, p.end, frequency);
        r.at = static_cast<double>(lastPerfPoint) / static_cast<double>(frequency);
        r.pending = true;
        readBack(frameCount);
    }
    lastPerfPoint = now;
    // Measured time closes the window, not a frame count: at a steady 16 ms the sum reaches 5008
    // on frame 313.
    if (window.total >= 5000.0) {
        logWindow(stateName, drawableWidth, drawableHeight);
        window = PerfWindow();
    }
}

// A record of frame 100 is first polled in frame 102. Without a GPU result it stays pending until
// frame 107, which counts it without one, because frame 108 needs the slot.
void PerfMonitor::readBack(int32_t frameCount) {
    for (SplitRecord& r : records) {
        if (!r.pending || r.frame > frameCount - 2) {
            continue;
        }
        const bool available = gpu.usable() && r.query != 0 && gpu.resultAvailable(r.query);
        if (!available && r.frame > frameCount - 7) {
            continue;  // polled again next frame, never waited for
        }
        double gpuDone = -1.0;
        if (available) {
            // Signed, so a stamp lying before gpuStart gives a small negative time and not a huge
            // one. 3500000 ns become 3.5 ms.
            gpuDone = static_cast<double>(static_cast<int64_t>(gpu.result(r.query)) - r.gpuStart) / 1000000.0;
            window.gpuReads += 1;
            grow(window.gpuSum, window.gpuMax, gpuDone);
        }
        window.splitCount += 1;
        grow(window.pumpSum, window.pumpMax, r.pumpMs);
        grow(window.swapSum, window.swapMax, r.swapMs);
        if (r.frameMs > stallMs) {
            logInfo("perf: frame {} split: log {:.1f}, pump {:.1f}, tick {:.1f}, update {:.1f}, render {:.1f}, shots "
                    "{:.1f}, swap {:.1f} ms; gpu done {:.1f} ms after the swap began [at {:.4f}]",
                    r.frame, r.logMs, r.pumpMs, r.tickMs, r.updateMs, r.renderMs, r.shotsMs, r.swapMs, gpuDone, r.at);
        }
        r.pending = false;
    }
}

// window.n is at least 1, since onFrame counts its frame first. The split figures trail: a
// window's last frames are read back in the next one.
void PerfMonitor::logWindow(const std::string& stateName, int drawableWidth, int drawableHeight) {
    const double n = window.n;
    logInfo("perf {} {}x{}: {} frames, frame avg {:.2f} ms max {:.2f} | update avg {:.2f} max {:.2f} | render avg "
            "{:.2f} max {:.2f}",
            stateName, drawableWidth, drawableHeight, window.n, window.frameSum / n, window.frameMax,
            window.updateSum / n, window.updateMax, window.renderSum / n, window.renderMax);
    if (window.splitCount > 0) {
        const double splits = window.splitCount;
        const double gpuAvg = window.gpuReads > 0 ? window.gpuSum / window.gpuReads : -1.0;
        logInfo("perf split {}: pump avg {:.2f} max {:.2f} | swap avg {:.2f} max {:.2f} | gpu done after the swap "
                "began avg {:.2f} max {:.2f} ms ({} of {} frames read)",
                stateName, window.pumpSum / splits, window.pumpMax, window.swapSum / splits, window.swapMax, gpuAvg,
                window.gpuMax, window.gpuReads, window.splitCount);
    }
}

}  // namespace vexa
