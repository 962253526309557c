#include "platform/file_read.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexa {

namespace {

// Reads until bytes is full or the file ends (a shorter file than its size said: it changed).
bool readAll(int fd, std::vector<unsigned char>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += size_t(got);
    }
    return true;
}

}  // namespace

bool readRegularFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes, size_t maxSize) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        bytes.clear();
        return false;
    }
    // The size comes from the open file, which costs no second walk of the path.
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
              uintmax_t(info.st_size) <= maxSize;
    if (ok) {
        // Resized in place: a buffer kept from an earlier read is not zeroed for the read to
        // overwrite; only a part it grows by is.
        bytes.resize(size_t(info.st_size));
        ok = readAll(fd, bytes);
    }
    ::close(fd);
    if (!ok) {
        bytes.clear();
    }
    return ok;
}

}  // namespace vexa
