/*
 * Sends a block to a stream's descriptor with write; bytes already waiting in the stream's own
 * buffer are not flushed first.
 */
#include "platform/unbuffered_write.h"

#include <cerrno>
#include <unistd.h>

namespace vexa {

bool writeUnbuffered(std::FILE* stream, const char* data, size_t size) {
    if (!stream) {
        return false;
    }
    const int fd = ::fileno(stream);
    if (fd < 0) {
        return false;
    }
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // Zero bytes written counts as failure, otherwise the loop could repeat without progress.
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

}  // namespace vexa
