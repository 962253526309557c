// The shared-files table: SHARED.txt lists files of the asset tree that are stored only once,
// each with the file that holds its content. Loaded once at start-up, then only read.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vexa {

// Empties the table and fills it from folder/SHARED.txt (a missing file leaves it empty).
// Called on the main thread before any loader thread exists.
void loadSharedFiles(const std::filesystem::path& folder);

// The stored file of p when p is listed, else null.
const std::filesystem::path* findShared(const std::filesystem::path& p);

// p is listed, or exists on disk (a file-system error counts as absent).
bool assetExists(const std::filesystem::path& p);

// The stored file of p when listed, else p itself. Image and sound loaders open files through it.
std::filesystem::path resolveShared(const std::filesystem::path& p);

// The lookup key: absolute, lexically normal, "/" as the only separator, lower-cased.
std::wstring sharedKey(const std::filesystem::path& p);

// A path made from UTF-8 text.
std::filesystem::path pathFromUtf8(std::string_view text);

}  // namespace vexa
