/*
 * Checks once that the monotonic clock exists, then sleeps on it; sleepFor refuses until open has
 * succeeded.
 */
#include "platform/waitable_timer.h"

#include <cerrno>
#include <time.h>

namespace vexa {

bool WaitableTimer::open() {
    timespec res{};
    opened = ::clock_getres(CLOCK_MONOTONIC, &res) == 0;
    return opened;
}

bool WaitableTimer::sleepFor(int64_t nanoseconds) const {
    if (!opened) {
        return false;
    }
    if (nanoseconds <= 0) {
        return true;
    }
    // 1500000000 ns becomes 1 s and 500000000 ns.
    timespec left{static_cast<time_t>(nanoseconds / 1000000000), static_cast<long>(nanoseconds % 1000000000)};
    for (;;) {
        timespec remain{};
        const int rc = ::clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &remain);
        if (rc == 0) {
            return true;
        }
        // clock_nanosleep returns its error number and does not set errno.
        if (rc != EINTR) {
            return false;
        }
        left = remain;
    }
}

}  // namespace vexa
