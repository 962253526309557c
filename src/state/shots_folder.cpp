#include "state/shots_folder.h"

#include "core/base/env_switch.h"

#include <fmt/format.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace vexa {
namespace {

// VEXA_SHOTS as read at the first use, and the numbering so far.
struct ShotsFolder {
    std::optional<std::string> folder;  // unset: no numbered shots
    bool folderMade = false;
    int32_t counter = 0;
};

ShotsFolder& shots() {
    static ShotsFolder state;
    static EnvReread reread;
    if (reread.due()) {
        state = ShotsFolder{};
        if (const char* value = std::getenv("VEXA_SHOTS")) {
            state.folder = std::string(value);
        }
    }
    return state;
}

}  // namespace

bool shotsEnabled() {
    return shots().folder.has_value();
}

// Paths are UTF-8 bytes on this platform, so the narrow forms carry them unchanged.
std::string nextShotPath(const std::string& name) {
    ShotsFolder& state = shots();
    if (!state.folder) {
        return {};
    }
    const std::filesystem::path dir = std::filesystem::path(*state.folder);
    if (!state.folderMade) {
        state.folderMade = true;
        std::error_code error;
        std::filesystem::create_directories(dir, error);
    }
    const std::string file = fmt::format("{:03d}_{}.png", state.counter++, name);
    return (dir / file).string();
}

}  // namespace vexa
