#include "core/timing/frame_limiter.h"

#include "core/timing/perf_counter.h"

#include <SDL.h>

namespace vexa {

FrameLimiter::FrameLimiter() : FrameLimiter(LimiterClock{perfFrequency, perfCounter, {}}) {}

FrameLimiter::FrameLimiter(LimiterClock clock_) : clock(std::move(clock_)) {}

void FrameLimiter::wait(int fps) {
    if (fps <= 0) {
        deadline = 0;
        return;
    }
    const uint64_t freq = clock.frequency();
    uint64_t now = clock.counter();
    const uint64_t period = freq / static_cast<uint64_t>(fps);
    if (deadline != 0 && now <= deadline + period) {
        while (now < deadline) {
            const double ms = static_cast<double>(deadline - now) * 1000.0 / static_cast<double>(freq);
            if (ms > 1.0) {
                sleepMs(ms - 0.5);  // aimed half a millisecond early, the rest is spun
            }
            now = clock.counter();
        }
        deadline += period;  // the cadence goes on, also after a frame that came a little late
    } else {
        deadline = now + period;  // a longer stall drops the missed slots
    }
}

void FrameLimiter::sleepMs(double ms) {
    if (clock.sleep) {
        clock.sleep(ms);
        return;
    }
    if (!timerTried) {
        timerTried = true;
        auto made = std::make_unique<WaitableTimer>();
        if (made->open()) {
            timer = std::move(made);
        }
    }
    // The due time in 100-nanosecond units, truncated the same way for either sleep.
    const int64_t hundredNs = static_cast<int64_t>(ms * 10000.0);
    if (timer && timer->sleepFor(hundredNs * 100)) {
        return;
    }
    SDL_Delay(static_cast<Uint32>(ms));
}

}  // namespace vexa
