// A descriptor that any thread can make readable, so that a wait on sockets ends at once.
#pragma once

namespace vexa {

class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // The descriptor to wait on for reading; -1 when none could be made.
    int fd() const { return fd_; }
    // Makes the descriptor readable for good. Safe from any thread, any number of times.
    void signal();

private:
    int fd_ = -1;  // an eventfd, never read, so it stays readable once signalled
};

}  // namespace vexa
