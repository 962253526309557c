// A high-resolution timer for short, precise sleeps (the frame limiter's wait).
#pragma once

#include <cstdint>

namespace vexa {

// Sleeps on the monotonic clock for a relative time; a signal does not cut the sleep short.
class WaitableTimer {
public:
    // Whether this system offers the timer; the limiter asks once and falls back otherwise.
    bool open();
    // Sleeps for nanoseconds (0 or less returns at once). False when the timer cannot be used.
    bool sleepFor(int64_t nanoseconds) const;

private:
    bool opened = false;  // open() succeeded
};

}  // namespace vexa
