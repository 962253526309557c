// Putting a freshly written folder in the place of an old one in one step.
#pragma once

#include <filesystem>

namespace vexa {

// Exchanges the two folders' names in one rename, so a reader opening a path under either name
// finds the whole old folder or the whole new one, never a mixture. Where the file system cannot
// exchange names, the old folder is renamed aside first (a reader may then briefly find neither).
// Returns 0, or the system's error number.
int swapFolders(const std::filesystem::path& fresh, const std::filesystem::path& old);

}  // namespace vexa
