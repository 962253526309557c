/*
 * Turns file events into lines of a trace file, each distinct line once. startFileTrace first
 * checks that the C library, the traced functions and the wrappers are there, then opens the file
 * and only at the end sets fileTraceActive. From then on fileTraceRecord makes each path absolute
 * and normal, drops device paths and adds the line under lineLock. A flag for each thread keeps
 * the record's own file calls from being recorded in turn.
 */
#include "platform/file_trace.h"

#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace vexa {

static_assert(kTraceWorkingFolder == AT_FDCWD);

const char* const kTracedFunctions[] = {
    "open", "open64", "openat", "openat64", "__open_2", "__open64_2", "__openat_2", "__openat64_2",
    "fopen", "fopen64", "stat", "stat64", "lstat", "lstat64", "fstatat", "fstatat64", "statx",
    "access", "faccessat", "opendir",
};
const int kTracedFunctionCount = int(sizeof kTracedFunctions / sizeof kTracedFunctions[0]);

std::atomic<bool> fileTraceActive{false};

namespace {

struct TraceState {
    std::mutex lineLock;             // guards lines and the writes to file
    std::FILE* file = nullptr;       // the trace file; never closed, flushed after every line
    std::set<std::string> lines;     // every line written
};

// Never destroyed: wrapped calls keep coming while the process ends.
TraceState& traceState() {
    static TraceState* state = new TraceState;
    return *state;
}

// Constant-initialised, so an announcement made by another file's initialiser is not overwritten
// when this file's own initialisers run.
std::atomic<bool> wrappersPresent{false};
thread_local bool insideTrace = false;  // the trace's own calls come back through the wrappers

// The character after the prefix must end the component: with /dev, /dev/null matches, while
// /device has an i at index 4 and does not.
bool underFolder(const std::string& path, std::string_view folder) {
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

// /dev and /proc are this system's devices.
bool isDevicePath(const std::string& path) { return underFolder(path, "/dev") || underFolder(path, "/proc"); }

std::string folderOf(int dirFd) {
    char buffer[PATH_MAX];
    if (dirFd == AT_FDCWD) {
        return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
    }
    const std::string link = "/proc/self/fd/" + std::to_string(dirFd);
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string("/");
}

int countModule(dl_phdr_info*, size_t, void* data) {
    ++*static_cast<int*>(data);
    return 0;
}

}  // namespace

// For example, ../b//c/ against /x/y joins to /x/y/../b//c/; the .. drops y, the empty parts are
// skipped, and the result is /x/b/c.
std::string normalTracePath(std::string_view path, std::string_view base) {
    std::string joined;
    if (path.empty() || path[0] != '/') {
        joined.assign(base);
        joined += '/';
    }
    joined += path;
    std::vector<std::string_view> parts;
    const std::string_view all(joined);
    size_t at = 0;
    while (at <= all.size()) {
        size_t end = all.find('/', at);
        if (end == std::string_view::npos) {
            end = all.size();
        }
        const std::string_view part = all.substr(at, end - at);
        if (part == "..") {
            // At the root there is nothing to drop, so /../a becomes /a.
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string normal;
    for (const std::string_view part : parts) {
        normal += '/';
        normal += part;
    }
    return normal.empty() ? std::string("/") : normal;
}

FileTraceStart startFileTrace(const char* path) {
    FileTraceStart start;
    TraceState& state = traceState();
    if (fileTraceOn()) {
        start.status = FileTraceStatus::AlreadyOn;
        return start;
    }
    void* library = ::dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) {
        start.status = FileTraceStatus::NoCLibrary;
        return start;
    }
    ::dlclose(library);
    for (int i = 0; i < kTracedFunctionCount; ++i) {
        // RTLD_NEXT looks past this executable, so its own wrappers cannot answer for a function
        // that the libraries after it lack.
        if (!::dlsym(RTLD_NEXT, kTracedFunctions[i])) {
            start.status = FileTraceStatus::MissingFunction;
            start.function = kTracedFunctions[i];
            return start;
        }
    }
    if (!wrappersPresent.load()) {
        start.status = FileTraceStatus::NotWrapped;
        start.function = kTracedFunctions[0];
        return start;
    }
    // This call may pass through the fopen wrapper, but the trace is still off, so its own file is
    // not recorded.
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        start.status = FileTraceStatus::CannotWrite;
        return start;
    }
    {
        std::lock_guard lock(state.lineLock);  // other threads read it under the lock
        state.file = file;
    }
    ::dl_iterate_phdr(countModule, &start.modules);
    fileTraceActive.store(true, std::memory_order_release);
    return start;
}

void fileTraceRecord(char letter, int dirFd, const char* path) {
    if (!fileTraceOn() || !path || !path[0] || insideTrace) {
        return;
    }
    insideTrace = true;
    const std::string full = path[0] == '/' ? normalTracePath(path, "/") : normalTracePath(path, folderOf(dirFd));
    if (!isDevicePath(full)) {
        std::string line(1, letter);
        line += ' ';
        line += full;
        TraceState& state = traceState();
        std::lock_guard lock(state.lineLock);
        // A second read of /a builds the same R /a, which insert refuses, so nothing is written; a
        // query of it still adds S /a.
        if (state.file && state.lines.insert(line).second) {
            line += '\n';
            std::fputs(line.c_str(), state.file);
            std::fflush(state.file);
        }
    }
    insideTrace = false;
}

void fileTraceWrite(char letter, const char* path) { fileTraceRecord(letter, kTraceWorkingFolder, path); }

// Nothing clears the flag again: fileTraceRecord returns at its first test, before the line that
// resets it.
void fileTraceMuteThread() { insideTrace = true; }

void fileTraceWrappersPresent() { wrappersPresent.store(true); }

}  // namespace vexa
