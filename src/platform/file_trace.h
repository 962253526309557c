// The file-access trace's record: while the trace is on, one line per distinct file event of the
// process ("R", "W", "M", "S" or "L", a blank, the full path) in the trace file. The wrappers of
// the C library's file functions (file_hooks/) report here.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace vexa {

// The folder a relative path is taken against: the working folder (AT_FDCWD).
constexpr int kTraceWorkingFolder = -100;

// The wrapped C library functions, in the order they are checked at the start.
extern const char* const kTracedFunctions[];
extern const int kTracedFunctionCount;

enum class FileTraceStatus {
    Started,
    AlreadyOn,        // the trace file is already open: nothing done
    NoCLibrary,       // the C library is not loaded
    MissingFunction,  // the C library lacks one of the traced functions
    NotWrapped,       // this executable was built without the wrappers
    CannotWrite,      // the trace file cannot be opened
};

struct FileTraceStart {
    FileTraceStatus status = FileTraceStatus::Started;
    const char* function = nullptr;  // the function missing or not wrapped
    int modules = 0;                 // objects loaded when the trace started
};

// Opens the trace file (truncated) and turns the trace on.
FileTraceStart startFileTrace(const char* path);

extern std::atomic<bool> fileTraceActive;
// Whether the trace is on: one relaxed load, all a wrapper costs while it is off.
inline bool fileTraceOn() { return fileTraceActive.load(std::memory_order_relaxed); }

// Records the line "letter path" once; path is made absolute against the folder of dirFd
// (kTraceWorkingFolder for the working folder) and lexically normal. Empty paths, /dev and
// /proc are left out, and nothing is recorded from inside a trace write.
void fileTraceRecord(char letter, int dirFd, const char* path);
// fileTraceRecord against the working folder.
void fileTraceWrite(char letter, const char* path);

// The calling thread's file calls are not recorded from now on (the crash report's own).
void fileTraceMuteThread();

// The wrappers, linked into the executable, announce themselves before main.
void fileTraceWrappersPresent();

// path made absolute against base (an absolute folder) and lexically normal: no "." or ".."
// components, no repeated or trailing slashes. Links are not followed.
std::string normalTracePath(std::string_view path, std::string_view base);

}  // namespace vexa
