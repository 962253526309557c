// Replacing a file so that a crash or a full disk leaves either the old or the new contents.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vexa {

// Writes bytes to a temporary file beside path (beside its target when path is a symbolic
// link), flushes it to disk, renames it over the old file and flushes the folder. On failure
// the old file is untouched, the temporary file removed, and error holds the reason.
bool replaceFileDurably(const std::filesystem::path& path, std::string_view bytes, std::string& error);

}  // namespace vexa
