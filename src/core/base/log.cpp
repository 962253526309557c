#include "core/base/log.h"

#include "platform/unbuffered_write.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace vexa {
namespace {

struct LoggerState {
    std::mutex mutex;
    FILE* file = nullptr;
    bool started = false;
    bool timed = false;
    bool console = true;
    std::chrono::steady_clock::time_point start;
};

LoggerState& logger() {
    // Never destroyed: threads and the crash handler may log during static destruction.
    static LoggerState* state = new LoggerState;
    return *state;
}

// Flushed per line like the file, so a process that is killed loses no line of its console copy
// (a pipe or a file would otherwise hold them in the buffer).
void writeConsole(int level, std::string_view line) {
    FILE* stream = level > LogInfo ? stderr : stdout;
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

void writeFile(FILE* file, std::string_view line) {
    if (file) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fflush(file);
    }
}

}  // namespace

std::mutex& logMutex() { return logger().mutex; }

const char* logLabel(int level) {
    switch (level) {
    case LogDebug: return "debug";
    case LogInfo: return "info ";
    case LogWarning: return "WARN ";
    default: return "ERROR";
    }
}

void logOpen(const char* path, bool append) {
    LoggerState& state = logger();
    std::lock_guard lock(state.mutex);
    if (state.file) {
        std::fclose(state.file);
        state.file = nullptr;
    }
    state.file = std::fopen(path, append ? "a" : "w");
}

void logRereadSwitches() {
    LoggerState& state = logger();
    std::lock_guard lock(state.mutex);
    state.started = false;
}

void logWrite(int level, std::string_view text) {
    LoggerState& state = logger();
    std::lock_guard lock(state.mutex);
    const auto now = std::chrono::steady_clock::now();
    if (!state.started) {
        state.started = true;
        state.timed = std::getenv("VEXA_LOG_TIME") != nullptr;
        state.start = now;
    }
    // On the stack like the text: a line costs no allocation unless it is a long one.
    fmt::memory_buffer line;
    if (state.timed) {
        const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - state.start).count();
        fmt::format_to(std::back_inserter(line), "[{}] {} @{} ms\n", logLabel(level), text, ns / 1000000);
    } else {
        fmt::format_to(std::back_inserter(line), "[{}] {}\n", logLabel(level), text);
    }
    const std::string_view written(line.data(), line.size());
    if (state.console) {
        writeConsole(level, written);
    }
    writeFile(state.file, written);
}

void logSetConsole(bool on) {
    LoggerState& state = logger();
    std::lock_guard lock(state.mutex);
    state.console = on;
}

void logCrashLine(std::string_view text) {
    LoggerState& state = logger();
    bool locked = false;
    for (int tries = 0; tries < 50; ++tries) {
        if (state.mutex.try_lock()) {
            locked = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A fixed buffer and raw writes: the crash may have hit inside the allocator or a stream.
    char line[2048];
    const auto formatted = fmt::format_to_n(line, sizeof line - 1, "[ERROR] {}", text);
    size_t size = formatted.size < sizeof line - 1 ? formatted.size : sizeof line - 1;
    line[size++] = '\n';
    writeUnbuffered(stderr, line, size);
    if (state.file) {
        writeUnbuffered(state.file, line, size);
    }
    if (locked) {
        state.mutex.unlock();
    }
}

}  // namespace vexa
