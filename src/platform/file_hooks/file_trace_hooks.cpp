// The C library's file functions as the file-access trace sees them. Defined in the executable,
// and exported from it, so every library of the process binds to these; each forwards to the C
// library's own function (the next definition) and, while the trace is on, records the result.
#undef _FORTIFY_SOURCE

#include "platform/file_trace.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

using vexa::fileTraceOn;
using vexa::fileTraceRecord;
using vexa::kTraceWorkingFolder;

// The fortified entry points that libraries built with _FORTIFY_SOURCE call instead of open.
extern "C" int __open_2(const char* path, int flags);
extern "C" int __open64_2(const char* path, int flags);
extern "C" int __openat_2(int dirFd, const char* path, int flags);
extern "C" int __openat64_2(int dirFd, const char* path, int flags);

namespace {

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);
using Open2Fn = int (*)(const char*, int);
using OpenAt2Fn = int (*)(int, const char*, int);
using FopenFn = FILE* (*)(const char*, const char*);
using StatFn = int (*)(const char*, struct stat*);
using Stat64Fn = int (*)(const char*, struct stat64*);
using StatAtFn = int (*)(int, const char*, struct stat*, int);
using StatAt64Fn = int (*)(int, const char*, struct stat64*, int);
using StatxFn = int (*)(int, const char*, int, unsigned int, struct statx*);
using AccessFn = int (*)(const char*, int);
using AccessAtFn = int (*)(int, const char*, int, int);
using OpendirFn = DIR* (*)(const char*);

// The C library's own definition of name, looked up once.
#define VEXA_NEXT(Type, name) static const Type next = reinterpret_cast<Type>(::dlsym(RTLD_NEXT, name))

// Initialising this constant runs the announcement before main, and the comma operator turns the
// void call into a bool. Without it startFileTrace ends with NotWrapped.
[[maybe_unused]] const bool announced = (vexa::fileTraceWrappersPresent(), true);

// ENOTDIR counts too: a component in the middle of the path is not a folder, so nothing can exist
// at that path. Other failures, such as EACCES, leave no line in the trace.
bool isMissing(int error) { return error == ENOENT || error == ENOTDIR; }

// An open writes when it asks for write access, truncates, or must create a new file.
bool opensForWriting(int flags) {
    // O_RDONLY is zero, so the access mode has to be masked out and compared, not tested as a bit.
    // O_CREAT alone stays a read, since the file may have been there already: O_RDONLY | O_CREAT
    // gives R, while O_RDONLY | O_CREAT | O_EXCL succeeds only by making the file and gives W.
    return (flags & O_ACCMODE) != O_RDONLY || (flags & O_TRUNC) || ((flags & O_CREAT) && (flags & O_EXCL));
}

// fstat is not among the traced functions, so asking here adds no line of its own. A descriptor
// that cannot be queried counts as no FIFO.
bool isFifoDescriptor(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode);
}

// Asks the next fstatat directly, past the wrapper below, so the check leaves no S line. The flags
// of 0 follow a link to its target; a failed lookup or query counts as no FIFO.
bool isFifoPath(int dirFd, const char* path) {
    VEXA_NEXT(StatAtFn, "fstatat");
    struct stat status {};
    return next && next(dirFd, path, &status, 0) == 0 && S_ISFIFO(status.st_mode);
}

void traceOpen(int dirFd, const char* path, int flags, int fd) {
    // Recording makes system calls of its own, which may change errno. It is kept here and put
    // back at the end, so the caller sees the value that the real open left.
    const int error = errno;
    // O_TMPFILE includes the O_DIRECTORY bit, so the first test alone would take an unnamed
    // temporary file for a listing. O_TMPFILE | O_RDWR passes the first test, fails the second and
    // ends as W with the folder's path.
    if ((flags & O_DIRECTORY) && (flags & O_TMPFILE) != O_TMPFILE) {
        // How a listing starts (opendir, and the run-time library's directory iterators through
        // openat and fdopendir): "L", whatever the result, like opendir's own.
        fileTraceRecord('L', dirFd, path);
    } else if (fd >= 0) {
        if (!isFifoDescriptor(fd)) {
            fileTraceRecord(opensForWriting(flags) ? 'W' : 'R', dirFd, path);
        }
    } else if (isMissing(error)) {
        fileTraceRecord('M', dirFd, path);
    }
    errno = error;
}

void traceFopen(const char* path, const char* mode, FILE* file) {
    const int error = errno;
    if (file) {
        // Only an r mode without a plus counts as a read: "rb" gives R, while "r+", "w" and "a"
        // give W.
        const bool writes = mode && (mode[0] != 'r' || std::strchr(mode, '+'));
        if (!isFifoDescriptor(::fileno(file))) {
            fileTraceRecord(writes ? 'W' : 'R', kTraceWorkingFolder, path);
        }
    } else if (isMissing(error)) {
        fileTraceRecord('M', kTraceWorkingFolder, path);
    }
    errno = error;
}

// A query: "S" when it succeeded (a FIFO left out), "M" when the file is not there.
void traceQuery(int dirFd, const char* path, int result, bool fifo) {
    const int error = errno;
    if (result == 0) {
        if (!fifo) {
            fileTraceRecord('S', dirFd, path);
        }
    } else if (isMissing(error)) {
        fileTraceRecord('M', dirFd, path);
    }
    errno = error;
}

// The mode argument is passed only with these flags, and reading a variadic argument that was not
// passed is undefined. O_TMPFILE is compared whole because it shares a bit with O_DIRECTORY: a
// plain folder open carries no mode.
bool needsMode(int flags) { return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE; }

}  // namespace

extern "C" {

// The pattern of the open wrappers: fetch the mode if there is one, call the next definition, then
// record from its result. The real call comes first because the letter depends on whether it
// succeeded.
int open(const char* path, int flags, ...) {
    VEXA_NEXT(OpenFn, "open");
    mode_t mode = 0;
    if (needsMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    const int fd = next(path, flags, mode);
    if (fileTraceOn()) {
        traceOpen(kTraceWorkingFolder, path, flags, fd);
    }
    return fd;
}

int open64(const char* path, int flags, ...) {
    VEXA_NEXT(OpenFn, "open64");
    mode_t mode = 0;
    if (needsMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    const int fd = next(path, flags, mode);
    if (fileTraceOn()) {
        traceOpen(kTraceWorkingFolder, path, flags, fd);
    }
    return fd;
}

int openat(int dirFd, const char* path, int flags, ...) {
    VEXA_NEXT(OpenAtFn, "openat");
    mode_t mode = 0;
    if (needsMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    const int fd = next(dirFd, path, flags, mode);
    if (fileTraceOn()) {
        // dirFd goes along so that a relative path is recorded under that folder. The trace reads
        // the folder's path from the descriptor, so it must still be open here.
        traceOpen(dirFd, path, flags, fd);
    }
    return fd;
}

int openat64(int dirFd, const char* path, int flags, ...) {
    VEXA_NEXT(OpenAtFn, "openat64");
    mode_t mode = 0;
    if (needsMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    const int fd = next(dirFd, path, flags, mode);
    if (fileTraceOn()) {
        traceOpen(dirFd, path, flags, fd);
    }
    return fd;
}

// Takes no mode: the fortified entry point serves calls that pass only a path and flags, so
// needsMode has no part here.
int __open_2(const char* path, int flags) {
    VEXA_NEXT(Open2Fn, "__open_2");
    const int fd = next(path, flags);
    if (fileTraceOn()) {
        traceOpen(kTraceWorkingFolder, path, flags, fd);
    }
    return fd;
}

int __open64_2(const char* path, int flags) {
    VEXA_NEXT(Open2Fn, "__open64_2");
    const int fd = next(path, flags);
    if (fileTraceOn()) {
        traceOpen(kTraceWorkingFolder, path, flags, fd);
    }
    return fd;
}

int __openat_2(int dirFd, const char* path, int flags) {
    VEXA_NEXT(OpenAt2Fn, "__openat_2");
    const int fd = next(dirFd, path, flags);
    if (fileTraceOn()) {
        traceOpen(dirFd, path, flags, fd);
    }
    return fd;
}

int __openat64_2(int dirFd, const char* path, int flags) {
    VEXA_NEXT(OpenAt2Fn, "__openat64_2");
    const int fd = next(dirFd, path, flags);
    if (fileTraceOn()) {
        traceOpen(dirFd, path, flags, fd);
    }
    return fd;
}

FILE* fopen(const char* path, const char* mode) {
    VEXA_NEXT(FopenFn, "fopen");
    FILE* file = next(path, mode);
    if (fileTraceOn()) {
        traceFopen(path, mode, file);
    }
    return file;
}

FILE* fopen64(const char* path, const char* mode) {
    VEXA_NEXT(FopenFn, "fopen64");
    FILE* file = next(path, mode);
    if (fileTraceOn()) {
        traceFopen(path, mode, file);
    }
    return file;
}

int stat(const char* path, struct stat* status) noexcept {
    VEXA_NEXT(StatFn, "stat");
    const int result = next(path, status);
    if (fileTraceOn()) {
        // status is filled in only on success, so result is tested before the type is read.
        traceQuery(kTraceWorkingFolder, path, result, result == 0 && S_ISFIFO(status->st_mode));
    }
    return result;
}

int stat64(const char* path, struct stat64* status) noexcept {
    VEXA_NEXT(Stat64Fn, "stat64");
    const int result = next(path, status);
    if (fileTraceOn()) {
        traceQuery(kTraceWorkingFolder, path, result, result == 0 && S_ISFIFO(status->st_mode));
    }
    return result;
}

int lstat(const char* path, struct stat* status) noexcept {
    VEXA_NEXT(StatFn, "lstat");
    const int result = next(path, status);
    if (fileTraceOn()) {
        // lstat describes a link itself, so a link that leads to a FIFO is recorded here as S,
        // where stat leaves it out.
        traceQuery(kTraceWorkingFolder, path, result, result == 0 && S_ISFIFO(status->st_mode));
    }
    return result;
}

int lstat64(const char* path, struct stat64* status) noexcept {
    VEXA_NEXT(Stat64Fn, "lstat64");
    const int result = next(path, status);
    if (fileTraceOn()) {
        traceQuery(kTraceWorkingFolder, path, result, result == 0 && S_ISFIFO(status->st_mode));
    }
    return result;
}

int fstatat(int dirFd, const char* path, struct stat* status, int flags) noexcept {
    VEXA_NEXT(StatAtFn, "fstatat");
    const int result = next(dirFd, path, status, flags);
    if (fileTraceOn()) {
        traceQuery(dirFd, path, result, result == 0 && S_ISFIFO(status->st_mode));
    }
    return result;
}

int fstatat64(int dirFd, const char* path, struct stat64* status, int flags) noexcept {
    VEXA_NEXT(StatAt64Fn, "fstatat64");
    const int result = next(dirFd, path, status, flags);
    if (fileTraceOn()) {
        traceQuery(dirFd, path, result, result == 0 && S_ISFIFO(status->st_mode));
    }
    return result;
}

int statx(int dirFd, const char* path, int flags, unsigned int mask, struct statx* status) noexcept {
    VEXA_NEXT(StatxFn, "statx");
    const int result = next(dirFd, path, flags, mask, status);
    if (fileTraceOn()) {
        // stx_mask says which fields the system filled in. When the type is not among them,
        // stx_mode proves nothing and the query is recorded like that of an ordinary file.
        const bool fifo = result == 0 && (status->stx_mask & STATX_TYPE) && S_ISFIFO(status->stx_mode);
        traceQuery(dirFd, path, result, fifo);
    }
    return result;
}

int access(const char* path, int mode) noexcept {
    VEXA_NEXT(AccessFn, "access");
    const int result = next(path, mode);
    if (fileTraceOn()) {
        // access reports no file type, so a successful call needs a second query to leave FIFOs
        // out. The && spares that query after a failure.
        traceQuery(kTraceWorkingFolder, path, result, result == 0 && isFifoPath(AT_FDCWD, path));
    }
    return result;
}

int faccessat(int dirFd, const char* path, int mode, int flags) noexcept {
    VEXA_NEXT(AccessAtFn, "faccessat");
    const int result = next(dirFd, path, mode, flags);
    if (fileTraceOn()) {
        traceQuery(dirFd, path, result, result == 0 && isFifoPath(dirFd, path));
    }
    return result;
}

DIR* opendir(const char* path) {
    VEXA_NEXT(OpendirFn, "opendir");
    DIR* dir = next(path);
    if (fileTraceOn()) {
        // A null dir is explained by errno, so recording must not disturb it. dir itself is not
        // consulted: a folder that is missing gives L here, not M.
        const int error = errno;
        fileTraceRecord('L', kTraceWorkingFolder, path);
        errno = error;
    }
    return dir;
}

}  // extern "C"
