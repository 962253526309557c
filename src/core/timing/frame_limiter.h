// FrameLimiter: holds the main loop to a frame-rate cap on a steady cadence of due times.
#pragma once

#include "platform/waitable_timer.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace vexa {

// Where the limiter reads the time and how it sleeps; the default is the performance counter and
// the high-resolution timer (SDL_Delay when there is none). Tests hand in a clock of their own.
struct LimiterClock {
    std::function<uint64_t()> frequency;
    std::function<uint64_t()> counter;
    std::function<void(double ms)> sleep;  // empty: the limiter's own timer
};

class FrameLimiter {
public:
    FrameLimiter();
    explicit FrameLimiter(LimiterClock clock);

    // Blocks until the frame is due (sleeping to half a millisecond before, spinning the rest)
    // and sets the next due time. fps <= 0 clears the due time. Main thread only.
    void wait(int fps);

    uint64_t dueTime() const { return deadline; }

private:
    void sleepMs(double ms);

    uint64_t deadline = 0;                 // next frame's due time in counter ticks; 0 = none
    std::unique_ptr<WaitableTimer> timer;  // null until made, and when it cannot be made
    bool timerTried = false;               // the timer is asked for only once
    LimiterClock clock;
};

}  // namespace vexa
