// The file-access trace: with VEXA_FILE_TRACE naming a file, every file the process opens, asks
// about, lists or misses is written into it, one distinct line each ("R", "W", "M", "S", "L").
#pragma once

#include <filesystem>

namespace vexa {

// Reads VEXA_FILE_TRACE and, when it names a file, starts the trace into it and logs
// "file trace: every file opened or asked for, into {} ({} modules swapped)". Unset or empty:
// nothing at all. Every failure logs its warning and leaves the process untraced.
void installFileTrace();

// Records an "R" line for a file opened by a road the wrapped functions do not see (the video
// player's media source).
void fileTraceOpened(const std::filesystem::path& path);

}  // namespace vexa
