// The player's own input bindings: "input.json" beside the settings file.
#pragma once

namespace vexa {
struct GameContext;
}

namespace vexa::frontend {

// Reads the file into the input bindings when it is there, and logs its path on success;
// nothing happens when it is missing.
void loadUserBindings(GameContext& context);

}  // namespace vexa::frontend
