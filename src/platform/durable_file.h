// Replacing a file so that a crash or a full disk leaves either the old or the new contents.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vexa {

// Writes bytes to a temporary file beside path (beside its target when path is a symbolic
// link), flushes it to disk, renames it over the old file and flushes the folder. On failure
// the old file is untouched, the temporary file removed, and error holds the reason. A target
// that exists and is not a regular file (a device, a FIFO, a folder) is refused untouched.
bool replaceFileDurably(const std::filesystem::path& path, std::string_view bytes, std::string& error);

// Moves from to to without replacing: an existing destination fails with EEXIST. Both folders are
// flushed afterwards. Returns 0, or the system's error number.
int moveFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// The bytes the user may still write on the volume holding path; false when it cannot be read.
bool freeDiskSpace(const std::filesystem::path& path, uint64_t& bytes);

// Called after each change that these functions make to the file system (a file written, flushed,
// renamed or moved) and after each noteFileChange. Only the install tests set it, to cut an install
// short at every step; null by default.
using FileChangeHook = void (*)();
void setFileChangeHook(FileChangeHook hook);
void noteFileChange();

}  // namespace vexa
