// FrameTimer: the frame's time step dt and the step factor k of the 0.0125 s reference step.
#pragma once

#include <cstdint>

namespace vexa {

class FrameTimer {
public:
    // Once per frame: the time since the previous tick, times scale. A step above 0.4 s or not
    // above 0 becomes 0.01 s; VEXA_FRAME_DT above 0 replaces the measured step.
    float tick(float scale);
    // The same with the counter and its frequency given (the main loop's tick reads them).
    float tickAt(uint64_t now, uint64_t frequency, float scale);

    uint64_t last = 0;   // the counter at the previous tick
    float dt = 0.0f;     // the last time step in seconds
    float ticks = 0.0f;  // the last step factor k = dt / 0.0125
};

// VEXA_FRAME_DT as a number, read once per process and again after rereadEnvSwitches(); 0 when
// unset or not a number.
double fixedFrameDt();

}  // namespace vexa
