// The player's own input bindings: "input.json" beside the settings file.
#pragma once

#include <filesystem>

namespace vexa {
struct GameContext;
}

namespace vexa::frontend {

// The folder of the settings file joined with "input.json".
std::filesystem::path userBindingsPath(const GameContext& context);
// Reads the file into the input bindings when it is there, and logs its path on success;
// nothing happens when it is missing.
void loadUserBindings(GameContext& context);
// Writes the bindings in force, making the folder when it is missing. The file is read back:
// a binding that did not reach it is named in a warning, and stays in force for this run.
void saveUserBindings(GameContext& context);

}  // namespace vexa::frontend
