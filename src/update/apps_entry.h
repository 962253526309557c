// The game's entry in the list of installed programs: uninstall.json in the user's data folder,
// one member per product with "InstallLocation", "DisplayVersion" and "EstimatedSize" (KiB).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vexa::update {

// Sets the version and the size of product's entry when the list and the entry exist and the
// entry's "InstallLocation" is installDir itself; any other entry is left alone.
void updateAppsEntry(const std::filesystem::path& installDir, const std::string& product, const std::string& version,
                     uint32_t sizeKb);

}  // namespace vexa::update
