#include "state/shots_folder.h"

#include <fmt/format.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace vexa {
namespace {

const std::optional<std::string>& shotsFolder() {
    static const std::optional<std::string> folder = []() -> std::optional<std::string> {
        const char* value = std::getenv("VEXA_SHOTS");
        if (value == nullptr) {
            return std::nullopt;
        }
        return std::string(value);
    }();
    return folder;
}

}  // namespace

bool shotsEnabled() {
    return shotsFolder().has_value();
}

// Paths are UTF-8 bytes on this platform, so the narrow forms carry them unchanged.
std::string nextShotPath(const std::string& name) {
    static bool folderMade = false;
    static int32_t counter = 0;
    const auto& folder = shotsFolder();
    if (!folder) {
        return {};
    }
    const std::filesystem::path dir = std::filesystem::path(*folder);
    if (!folderMade) {
        folderMade = true;
        std::error_code error;
        std::filesystem::create_directories(dir, error);
    }
    const std::string file = fmt::format("{:03d}_{}.png", counter++, name);
    return (dir / file).string();
}

}  // namespace vexa
