/*
 * Starts the file trace from an environment variable and turns the returned status into one log
 * line, and passes single paths to the trace as "R" records.
 */
#include "core/crash/file_access_trace.h"

#include "core/base/log.h"
#include "platform/file_trace.h"

#include <cstdlib>

namespace vexa {

void installFileTrace() {
    const char* value = std::getenv("VEXA_FILE_TRACE");
    if (!value || !value[0]) {
        return;
    }
    const FileTraceStart start = startFileTrace(value);
    switch (start.status) {
    case FileTraceStatus::Started:
        logInfo("file trace: every file opened or asked for, into {} ({} modules swapped)", value, start.modules);
        break;
    // The one status that logs nothing; a new status needs its own case here, or it passes
    // silently too.
    case FileTraceStatus::AlreadyOn: break;
    case FileTraceStatus::NoCLibrary: logWarn("file trace: no libc.so.6 - not traced"); break;
    case FileTraceStatus::MissingFunction: logWarn("file trace: libc.so.6 has no {} - not traced", start.function); break;
    case FileTraceStatus::NotWrapped: logWarn("file trace: this program does not wrap {} - not traced", start.function); break;
    case FileTraceStatus::CannotWrite: logWarn("file trace: cannot write {}", value); break;
    }
}

void fileTraceOpened(const std::filesystem::path& path) { fileTraceWrite('R', path.c_str()); }

}  // namespace vexa
