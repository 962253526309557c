// Replacing a file so that a crash or a full disk leaves either the old or the new contents.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace vexa {

// What replaceFileDurably does when path is a symbolic link.
enum class LinkMode {
    Follow,   // replaces the file the link leads to (the settings rely on it)
    Replace,  // replaces the link itself: nothing outside path's folder is written
};

// Writes bytes to a temporary file beside path (beside its target when path is a symbolic link
// that is followed), flushes it to disk, renames it over the old file and flushes the folder. On
// failure the old file is untouched, the temporary file removed, and error holds the reason. A
// target that exists and is not a regular file (a device, a FIFO, a folder) is refused untouched.
bool replaceFileDurably(const std::filesystem::path& path, std::string_view bytes, std::string& error,
                        LinkMode links = LinkMode::Follow);

// Moves from to to without replacing: an existing destination fails with EEXIST. Both folders are
// flushed afterwards. Returns 0, or the system's error number. Where the file system lacks a move
// that refuses to replace, a hard link followed by the removal of the old name does it; a move cut
// off between the two leaves one file under both names, which forgetHalfMove undoes and which a
// new move of the same pair completes.
int moveFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// When from and to are one file under two names (same device and inode: a move cut off between
// its link and its unlink), the move counts as not done: to is removed. True when it was.
bool forgetHalfMove(const std::filesystem::path& from, const std::filesystem::path& to);

// Makes moveFileNoReplace take its link-and-unlink road everywhere; only the tests of that road
// set it.
void setLinkMovesOnly(bool on);

// Flushes an open file's written bytes to the disk; false when the flush fails.
bool flushFileToDisk(std::FILE* file);

// Flushes a folder's entries (files renamed or made in it) to the disk; a link is not followed.
bool flushFolderToDisk(const std::filesystem::path& folder);

// The bytes the user may still write on the volume holding path; false when it cannot be read.
bool freeDiskSpace(const std::filesystem::path& path, uint64_t& bytes);

// Called after each change that these functions make to the file system (a file written, flushed,
// renamed, linked or moved) and after each noteFileChange. Only the install tests set it, to cut
// an install short at every step; null by default.
using FileChangeHook = void (*)();
void setFileChangeHook(FileChangeHook hook);
void noteFileChange();

}  // namespace vexa
