// Writing to a stream's file descriptor directly: no buffer, no stream lock, no allocation, so
// the crash-time log lines can be written from a signal handler.
#pragma once

#include <cstddef>
#include <cstdio>

namespace vexa {

// Writes size bytes to the descriptor under stream, resuming after interruptions and partial
// writes. False when a write fails.
bool writeUnbuffered(std::FILE* stream, const char* data, size_t size);

}  // namespace vexa
