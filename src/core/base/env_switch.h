// Developer switches: a VEXA_ variable counts as set when it is present in the environment,
// whatever its value (an empty value too).
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace vexa {

bool envSet(const char* name);

// A switch read at its first use and kept, so hot paths never touch the environment.
// rereadEnvSwitches() makes every switch read the environment again at its next use: tests that
// change a switch call it, so one test process can run them all. Safe on any thread.
class EnvSwitch {
public:
    explicit EnvSwitch(const char* name) : name_(name) {}
    EnvSwitch(const EnvSwitch&) = delete;
    EnvSwitch& operator=(const EnvSwitch&) = delete;

    bool set();                          // present in the environment
    std::optional<std::string> value();  // its text; nothing when unset

private:
    void refresh();

    const char* name_;
    std::mutex lock_;
    std::atomic<unsigned> readAt_{0};  // the generation of the last read; 0 never read
    std::atomic<bool> present_{false};
    std::string text_;
};

void rereadEnvSwitches();

// For a module that keeps several switches in a record of its own: due() is true at the first
// call and once after each rereadEnvSwitches(), when the module reads its record again.
class EnvReread {
public:
    bool due();

private:
    std::atomic<unsigned> readAt_{0};
};

}  // namespace vexa
