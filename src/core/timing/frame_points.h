// The performance-counter time points the main loop takes in one drawn frame.
#pragma once

#include <cstdint>

namespace vexa {

struct FramePoints {
    uint64_t start = 0;         // frame start
    uint64_t afterPump = 0;     // after the event pump
    uint64_t beforeUpdate = 0;  // before the state's update
    uint64_t afterUpdate = 0;   // after the state's update
    uint64_t afterRender = 0;   // after the drawing
    uint64_t beforeWait = 0;    // before the cap's wait
    uint64_t afterWait = 0;     // after the cap's wait
    uint64_t gpuStamp = 0;      // when the GPU time stamp was taken (after the wait without one)
    uint64_t end = 0;           // frame end
};

}  // namespace vexa
