// The crash dump: a small text file of our own beside the log, with the signal, the address,
// the registers, the bytes at the top of the stack and the loaded modules.
#pragma once

#include "platform/crash_signals.h"

namespace vexa {

enum class CrashDumpResult {
    NotCreated,  // the file could not be created: nothing written
    Failed,      // created, but a write failed
    Written,
};

// Writes the dump of fault (or, without one, of the calling thread) into path, created anew.
// Safe in a signal handler: no allocation, no stream, and the file trace does not see it.
CrashDumpResult writeCrashDump(const char* path, const CrashFault* fault);

}  // namespace vexa
