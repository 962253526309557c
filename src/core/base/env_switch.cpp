/*
 * Caches environment variables behind a shared generation counter: rereadEnvSwitches only raises
 * it, and an EnvSwitch or EnvReread whose own readAt_ differs takes that as its cue to read again.
 */
#include "core/base/env_switch.h"

#include <cstdlib>

namespace vexa {

namespace {

// Starts at 1, so a readAt_ of 0 counts as stale.
std::atomic<unsigned> generation{1};

}  // namespace

bool envSet(const char* name) { return std::getenv(name) != nullptr; }

void EnvSwitch::refresh() {
    const unsigned now = generation.load(std::memory_order_acquire);
    if (readAt_.load(std::memory_order_acquire) == now) {
        return;
    }
    std::lock_guard<std::mutex> hold(lock_);
    if (readAt_.load(std::memory_order_relaxed) == now) {
        return;
    }
    const char* value = std::getenv(name_);
    text_ = value ? value : "";
    present_.store(value != nullptr, std::memory_order_relaxed);
    // Stored last with release: a thread that sees this generation also sees present_.
    readAt_.store(now, std::memory_order_release);
}

bool EnvSwitch::set() {
    refresh();
    return present_.load(std::memory_order_relaxed);
}

std::optional<std::string> EnvSwitch::value() {
    refresh();
    std::lock_guard<std::mutex> hold(lock_);
    if (!present_.load(std::memory_order_relaxed)) {
        return std::nullopt;
    }
    return text_;
}

void rereadEnvSwitches() { generation.fetch_add(1, std::memory_order_acq_rel); }

bool EnvReread::due() {
    const unsigned now = generation.load(std::memory_order_acquire);
    if (readAt_.load(std::memory_order_acquire) == now) {
        return false;  // the common case, on hot paths: a read, no write
    }
    // Of several threads arriving together, the exchange gives true to one.
    return readAt_.exchange(now, std::memory_order_acq_rel) != now;
}

}  // namespace vexa
