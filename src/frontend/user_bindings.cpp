#include "frontend/user_bindings.h"

#include "core/base/log.h"
#include "state/game_context.h"
#include "io/input/bindings_file.h"
#include "io/input/input.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <fstream>
#include <system_error>

namespace vexa::frontend {
namespace {

// The file holds exactly the bindings in force: read into a copy that starts from values the
// writer never produces, so a file missing any entry differs.
bool fileHolds(const std::filesystem::path& path, const PlayerBindings (&bindings)[4]) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    PlayerBindings copy[4];
    std::memset(copy, 0x7f, sizeof copy);
    try {
        applyBindingsJson(nlohmann::json::parse(in), copy);
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    return std::memcmp(copy, bindings, sizeof copy) == 0;
}

}  // namespace

std::filesystem::path userBindingsPath(const GameContext& context) {
    return context.settingsPath.parent_path() / "input.json";
}

void loadUserBindings(GameContext& context) {
    if (context.input == nullptr) {
        return;
    }
    const std::filesystem::path path = userBindingsPath(context);
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        return;
    }
    // A broken file warns and leaves the bindings as they were, so it cannot stop every start.
    if (readUserBindings(*context.input, path)) {
        logInfo("input: user bindings {}", path.string());
    }
}

void saveUserBindings(GameContext& context) {
    if (context.input == nullptr) {
        return;
    }
    const std::filesystem::path path = userBindingsPath(context);
    std::error_code error;
    if (!path.parent_path().empty()) {
        std::filesystem::create_directories(path.parent_path(), error);
    }
    // The writer answers true whatever happens, so the file itself tells whether it was saved.
    context.input->writeBindings(path);
    if (!fileHolds(path, context.input->bindings)) {
        logWarn("input: bindings not saved to {}", path.string());
    }
}

}  // namespace vexa::frontend
