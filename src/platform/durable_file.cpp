/*
 * Replaces and moves files so that a sudden stop leaves either the old or the new state under a
 * name, not a half-written file. Replacement writes a temporary file beside the target, syncs it,
 * renames it over the target and then syncs the folder, in that order. Moves refuse an existing
 * destination and fall back to a hard link plus unlink where the rename flag is not supported.
 * Both call the change hook between steps, and the hook and the link-only switch are process-wide
 * atomics.
 */
#include "platform/durable_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>

namespace vexa {

namespace {

std::atomic<FileChangeHook> changeHook{nullptr};
std::atomic<bool> linkMovesOnly{false};

bool syncFolder(const std::filesystem::path& folder) {
    const int dirFd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) {
        return false;
    }
    const bool synced = ::fsync(dirFd) == 0;
    ::close(dirFd);
    return synced;
}

// Follows a chain of symbolic links to the file that is really replaced.
std::filesystem::path resolveLinks(const std::filesystem::path& path) {
    std::filesystem::path target = path;
    std::error_code ec;
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(target, ec); ++hops) {
        std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec) {
            break;
        }
        // A relative link counts from the folder that holds it: /a/b pointing to c/d becomes
        // /a/c/d.
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            // An interrupted call wrote nothing, so the same bytes are sent again.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A write may take only part: if 4 of 10 bytes went out, the next round sends the other 6.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string reason(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

bool replaceFileDurably(const std::filesystem::path& path, std::string_view bytes, std::string& error,
                        LinkMode links) {
    const std::filesystem::path target = links == LinkMode::Follow ? resolveLinks(path) : path;
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    // A rename would put a regular file in the place of a device, a FIFO or a folder. A link that
    // is not followed is replaced like a missing file.
    struct stat old {};
    const bool found = (links == LinkMode::Follow ? ::stat(target.c_str(), &old) : ::lstat(target.c_str(), &old)) == 0;
    const bool hadFile = found && !S_ISLNK(old.st_mode);
    if (hadFile && !S_ISREG(old.st_mode)) {
        error = "not a regular file";
        return false;
    }
    // The temporary file shares the target's folder because a rename cannot cross file systems;
    // mkstemp fills in the X's in place.
    std::string temp = (folder / (target.filename().string() + ".tmp-XXXXXX")).string();

    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = reason("create");
        return false;
    }
    // Keep the old file's permissions; a new file gets the usual ones under the umask.
    if (hadFile) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        // With a umask of 022 a new file gets 0666 & ~022 = 0644; mkstemp alone would leave it at
        // 0600.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    bool ok = writeAll(fd, bytes);
    noteFileChange();
    if (!ok) {
        error = reason("write");
    } else if (::fsync(fd) != 0) {
        ok = false;
        error = reason("fsync");
    }
    noteFileChange();
    // The descriptor is closed in either case, but an earlier error keeps its message.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = reason("close");
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = reason("rename");
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The new file is already in place here, so a failed folder sync does not turn the result into
    // false.
    syncFolder(folder);
    noteFileChange();
    return true;
}

int moveFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    // The same pair cut off between link and unlink before: that move starts again.
    forgetHalfMove(from, to);
    const bool renamed = !linkMovesOnly.load() &&
                         ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
    if (!renamed) {
        if (!linkMovesOnly.load() && errno != EINVAL && errno != ENOSYS) {
            return errno;
        }
        // File systems without the flag: a hard link refuses an existing name just the same.
        if (::link(from.c_str(), to.c_str()) != 0) {
            return errno;
        }
        // The new name reaches the disk before the old one goes, so a power cut between the two
        // cannot lose both.
        syncFolder(to.parent_path());
        noteFileChange();
        if (::unlink(from.c_str()) != 0) {
            // Saved first, since the unlink that takes the new name back may overwrite errno.
            const int failure = errno;
            ::unlink(to.c_str());
            return failure;
        }
    }
    syncFolder(to.parent_path());
    // A move between folders changes two directories, and each needs its own sync.
    if (from.parent_path() != to.parent_path()) {
        syncFolder(from.parent_path());
    }
    noteFileChange();
    return 0;
}

bool forgetHalfMove(const std::filesystem::path& from, const std::filesystem::path& to) {
    struct stat source {};
    struct stat target {};
    // Equal device and inode numbers mean both names are one file, so dropping the destination
    // name keeps the data under the source.
    if (::lstat(from.c_str(), &source) != 0 || ::lstat(to.c_str(), &target) != 0 ||
        source.st_dev != target.st_dev || source.st_ino != target.st_ino || ::unlink(to.c_str()) != 0) {
        return false;
    }
    syncFolder(to.parent_path());
    noteFileChange();
    return true;
}

void setLinkMovesOnly(bool on) {
    linkMovesOnly.store(on);
}

bool flushFileToDisk(std::FILE* file) {
    // fflush must come first: fsync does not see bytes still in the stdio buffer.
    return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
}

bool flushFolderToDisk(const std::filesystem::path& folder) {
    return syncFolder(folder);
}

bool freeDiskSpace(const std::filesystem::path& path, uint64_t& bytes) {
    struct statvfs volume {};
    if (::statvfs(path.c_str(), &volume) != 0) {
        return false;
    }
    // Widened before multiplying; 1000 free blocks of 4096 bytes give 4096000.
    bytes = uint64_t(volume.f_bavail) * uint64_t(volume.f_frsize);
    return true;
}

void setFileChangeHook(FileChangeHook hook) {
    changeHook.store(hook);
}

void noteFileChange() {
    // Loaded once, so the pointer tested is the one called even if another thread changes the
    // hook.
    if (const FileChangeHook hook = changeHook.load()) {
        hook();
    }
}

}  // namespace vexa
