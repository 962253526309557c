// FrameStats: the cost of every frame of a run, for one summary line at shutdown.
#pragma once

#include "core/timing/frame_points.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vexa {

class FrameStats {
public:
    static constexpr int kBins = 2000;  // 0.1 ms each; the last also takes everything longer

    FrameStats();

    // Counts one frame without a state switch; a frame over 400 ms is left out.
    void add(const FramePoints& points, uint64_t frequency);
    // The 95th percentile of the CPU work in ms, resolved to the histogram's 0.1 ms.
    double percentile95() const;
    // The summary text; empty when no frame was counted. frameRateCap: the settings' cap.
    std::string summary(int32_t frameRateCap) const;
    // Logs the summary at info when there is one.
    void logSummary(int32_t frameRateCap) const;

    std::vector<uint32_t> histogram;  // kBins counts of the CPU work
    uint64_t frames = 0;              // counted frames
    double cpuSum = 0.0;              // ms from the frame start to the cap's wait
    double cpuMax = 0.0;
    double frameSum = 0.0;            // ms of whole frames
    double updateSum = 0.0;           // ms of the state's update
    double renderSum = 0.0;           // ms from the end of the update to the end of the drawing
    double waitSum = 0.0;             // ms of the cap's wait
    double swapSum = 0.0;             // ms from the end of the wait to the frame end
};

}  // namespace vexa
