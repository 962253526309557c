#include "core/timing/frame_timer.h"

#include "core/base/env_switch.h"
#include "core/timing/env_number.h"
#include "core/timing/perf_counter.h"


namespace vexa {

// Read on the main thread only, at the first frame.
double fixedFrameDt() {
    static double value = 0.0;
    static EnvReread reread;
    if (reread.due()) {
        value = envNumber("VEXA_FRAME_DT", 0.0);
    }
    return value;
}

float FrameTimer::tick(float scale) {
    return tickAt(perfCounter(), perfFrequency(), scale);
}

float FrameTimer::tickAt(uint64_t now, uint64_t frequency, float scale) {
    float step = static_cast<float>(now - last) / static_cast<float>(frequency);
    last = now;
    // Compared as floats: 0.4 s of counter ticks gives 0.4f, which is just above the double 0.4.
    if (step > 0.4f || step <= 0.0f) {
        step = 0.01f;
    }
    const double fixed = fixedFrameDt();
    if (fixed > 0.0) {
        step = static_cast<float>(fixed);
    }
    step *= scale;
    dt = step;
    ticks = step / 0.0125f;
    return step;
}

}  // namespace vexa
