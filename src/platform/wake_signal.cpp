/*
 * Wraps an eventfd whose counter, once raised, keeps the descriptor readable.
 */
#include "platform/wake_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace vexa {

WakeSignal::WakeSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeSignal::~WakeSignal() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void WakeSignal::signal() {
    if (fd_ >= 0) {
        const uint64_t one = 1;
        // The result can be ignored: a full counter refuses the write, but is readable already.
        [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
    }
}

}  // namespace vexa
