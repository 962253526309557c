/*
 * Exchanges two folders' names with one system call, or else by three renames through a .swap name
 * beside old, trying to undo the first if the second fails.
 */
#include "platform/folder_swap.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace vexa {

int swapFolders(const std::filesystem::path& fresh, const std::filesystem::path& old) {
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, old.c_str(), RENAME_EXCHANGE) == 0) {
        return 0;
    }
    // These two errors can mean that the exchange is not supported; after any other, neither name
    // has changed.
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    const std::filesystem::path aside = old.string() + ".swap";
    std::error_code ignored;
    std::filesystem::remove_all(aside, ignored);
    if (::rename(old.c_str(), aside.c_str()) != 0) {
        return errno;
    }
    if (::rename(fresh.c_str(), old.c_str()) != 0) {
        const int failure = errno;
        ::rename(aside.c_str(), old.c_str());
        return failure;
    }
    // The old folder now stands under the fresh one's name, as after an exchange.
    return ::rename(aside.c_str(), fresh.c_str()) == 0 ? 0 : errno;
}

}  // namespace vexa
