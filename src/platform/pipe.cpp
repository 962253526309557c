#include "platform/pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vexa {

int makePipe(Pipe& pipe, size_t bufferBytes) {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return errno;
    }
    // The size asked for is a wish: an unprivileged process may be capped lower, which is fine.
    ::fcntl(ends[1], F_SETPIPE_SZ, int(bufferBytes));
    pipe.readEnd = ends[0];
    pipe.writeEnd = ends[1];
    return 0;
}

int createFileForWriting(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

long writeDescriptor(int fd, const void* data, size_t size, int& error) {
    ssize_t written = 0;
    do {
        written = ::write(fd, data, size);
    } while (written < 0 && errno == EINTR);
    error = written < 0 ? errno : 0;
    return long(written);
}

void closeDescriptor(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

int lastSystemError() {
    return errno;
}

}  // namespace vexa
