// PerfMonitor: the running performance lines of VEXA_PERF, with stall reports and, with
// VEXA_PERF_SPLIT, the split of slow frames and the GPU's time after the swap began.
#pragma once

#include "core/timing/frame_points.h"
#include "core/timing/gpu_timestamps.h"

#include <array>
#include <cstdint>
#include <string>

namespace vexa {

// The sums and maxima since the last performance line.
struct PerfWindow {
    int32_t n = 0;              // frames measured
    double frameSum = 0.0, frameMax = 0.0;
    double updateSum = 0.0, updateMax = 0.0;
    double renderSum = 0.0, renderMax = 0.0;
    double total = 0.0;         // ms of the window
    int32_t splitCount = 0;     // split records read
    int32_t gpuReads = 0;       // GPU results read
    double pumpSum = 0.0, pumpMax = 0.0;
    double swapSum = 0.0, swapMax = 0.0;
    double gpuSum = 0.0, gpuMax = 0.0;
};

// One frame's split, read back two to seven frames later.
struct SplitRecord {
    int32_t frame = 0;
    double frameMs = 0.0;
    double logMs = 0.0;      // from the previous measurement to the frame start
    double pumpMs = 0.0;
    double tickMs = 0.0;     // after the pump to the start of the update
    double updateMs = 0.0;
    double renderMs = 0.0;
    double shotsMs = 0.0;    // end of the drawing to the GPU time stamp
    double swapMs = 0.0;     // GPU time stamp to the frame end
    double at = 0.0;         // the previous measurement point in seconds
    int64_t gpuStart = 0;    // GPU time at the start of the presentation, ns
    uint32_t query = 0;      // time-stamp query, 0 until made
    bool pending = false;
};

class PerfMonitor {
public:
    // Reads VEXA_PERF, VEXA_PERF_SPLIT (only with VEXA_PERF) and VEXA_PERF_STALL (default 50 ms).
    PerfMonitor();
    PerfMonitor(bool perf, bool split, double stallMs);
    ~PerfMonitor();
    PerfMonitor(const PerfMonitor&) = delete;
    PerfMonitor& operator=(const PerfMonitor&) = delete;

    bool enabled() const { return perf; }
    bool splitEnabled() const { return perf && split; }

    // The GPU side of the split; the run hands it in once the GL context exists (glTimestamps()).
    void setGpu(GpuTimestamps timestamps) { gpu = std::move(timestamps); }

    // The measurement point: after start-up and at every state switch.
    void resetPoint(uint64_t now) { lastPerfPoint = now; }
    // Just before the presentation: the GPU time and a time stamp for this frame's record.
    void stampGpu(int32_t frameCount);
    // After the frame statistics, for a frame without a state switch.
    void onFrame(int32_t frameCount, const FramePoints& points, uint64_t now, uint64_t frequency,
                 const std::string& stateName, int drawableWidth, int drawableHeight);

    const PerfWindow& current() const { return window; }

private:
    void readBack(int32_t frameCount);
    void logWindow(const std::string& stateName, int drawableWidth, int drawableHeight);

    bool perf = false;           // VEXA_PERF
    bool split = false;          // VEXA_PERF_SPLIT
    double stallMs = 50.0;       // VEXA_PERF_STALL
    uint64_t lastPerfPoint = 0;  // counter of the previous measurement
    PerfWindow window;
    std::array<SplitRecord, 8> records;  // by frame number modulo 8
    GpuTimestamps gpu;
};

}  // namespace vexa
