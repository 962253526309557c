// Pipes and plain file descriptors: the capture feeds its encoder through one.
#pragma once

#include <cstddef>
#include <filesystem>

namespace vexa {

struct Pipe {
    int readEnd = -1;   // -1 when none
    int writeEnd = -1;
};

// Makes a pipe whose two ends are close-on-exec and asks for a buffer of bufferBytes (the system
// may grant less). Returns 0, or the system's error number.
int makePipe(Pipe& pipe, size_t bufferBytes);

// Creates (or empties) a file for writing, close-on-exec. The descriptor, or -1 (errno set).
int createFileForWriting(const std::filesystem::path& path);

// One write of at most size bytes, resumed when a signal interrupts it before anything was
// written. The bytes written, or -1 with the system's error number in error.
long writeDescriptor(int fd, const void* data, size_t size, int& error);

// Closes fd when it is open and sets it to -1.
void closeDescriptor(int& fd);

// The calling thread's last system error number.
int lastSystemError();

}  // namespace vexa
