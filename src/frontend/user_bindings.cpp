#include "frontend/user_bindings.h"

#include "core/base/log.h"
#include "state/game_context.h"
#include "io/input/bindings_file.h"
#include "io/input/input.h"

#include <system_error>

namespace vexa::frontend {

void loadUserBindings(GameContext& context) {
    if (context.input == nullptr) {
        return;
    }
    const std::filesystem::path path = context.settingsPath.parent_path() / "input.json";
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        return;
    }
    // A broken file warns and leaves the bindings as they were, so it cannot stop every start.
    if (readUserBindings(*context.input, path)) {
        logInfo("input: user bindings {}", path.string());
    }
}

}  // namespace vexa::frontend
