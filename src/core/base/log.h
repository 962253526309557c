// Logging: one process-wide logger for the console, the log file and the crash handler.
#pragma once

#include <fmt/format.h>

#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace vexa {

enum LogLevel : int {
    LogDebug = 0,
    LogInfo = 1,
    LogWarning = 2,
    LogError = 3,
};

// Closes the open log file, if any, and opens path (appending or truncating). When the file
// cannot be opened the console lines go on without it.
void logOpen(const char* path, bool append);

// Writes "[label] text\n" under the log mutex: warnings and errors to stderr, the others to
// stdout, and every line to the log file, flushed.
void logWrite(int level, std::string_view text);

// Whether lines reach standard output and standard error (on by default); the log file gets every
// line either way. The benchmarks turn it off to keep their figures readable.
void logSetConsole(bool on);

// The crash-time writer: "[ERROR] text\n" to stderr and the log file. It tries the log mutex for
// about 100 ms and then writes without it, since the holder may be the thread that crashed.
void logCrashLine(std::string_view text);

// VEXA_LOG_TIME is read at the first line of the process; this forgets it, so the next line reads
// it again and its times count from there (for tests that run many cases in one process).
void logRereadSwitches();

// The one log mutex. Held by every line; exposed so tests can hold it the way a crashing
// thread might.
std::mutex& logMutex();

// The five-character label of a level ("debug", "info ", "WARN ", "ERROR").
const char* logLabel(int level);

template <typename... Args>
std::string formatString(fmt::format_string<Args...> format, Args&&... args) {
    return fmt::format(format, std::forward<Args>(args)...);
}

// Formats into a buffer on the stack (the heap only for a text longer than it), so that a line
// logged during a step costs no allocation.
template <typename... Args>
void logFormatted(int level, fmt::format_string<Args...> format, Args&&... args) {
    fmt::memory_buffer text;
    fmt::format_to(std::back_inserter(text), format, std::forward<Args>(args)...);
    logWrite(level, std::string_view(text.data(), text.size()));
}

template <typename... Args>
void logDebug(fmt::format_string<Args...> format, Args&&... args) {
    logFormatted(LogDebug, format, std::forward<Args>(args)...);
}

template <typename... Args>
void logInfo(fmt::format_string<Args...> format, Args&&... args) {
    logFormatted(LogInfo, format, std::forward<Args>(args)...);
}

template <typename... Args>
void logWarn(fmt::format_string<Args...> format, Args&&... args) {
    logFormatted(LogWarning, format, std::forward<Args>(args)...);
}

template <typename... Args>
void logError(fmt::format_string<Args...> format, Args&&... args) {
    logFormatted(LogError, format, std::forward<Args>(args)...);
}

}  // namespace vexa
