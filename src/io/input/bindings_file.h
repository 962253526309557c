// The bindings file: a JSON object with the four players' keyboard, pad and raw-joystick
// bindings, read over the bindings in place and written whole.
#pragma once

#include "io/input/player_input.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace vexa {

class Input;

// Applies a parsed bindings file over bindings. A structural error (root not an object, "players"
// of the wrong kind, a player not an object or without a "keyboard" object) raises the JSON
// library's error; the players applied before it stay.
void applyBindingsJson(const nlohmann::json& root, PlayerBindings (&bindings)[4]);

// The document the writer saves for the four players.
nlohmann::json bindingsToJson(const PlayerBindings (&bindings)[4]);

// Reads the player's own input.json into a copy of the bindings: a structural error in the file
// must not stop every start of the game, so on one the bindings stay as they were, the file is
// left alone and a warning names it with the parser's message. True when it was read and applied.
bool readUserBindings(Input& input, const std::filesystem::path& path);

// Reads the game's defaults (gamedata/input_default.json); when they cannot be read, warns
// "input: no default bindings" and returns false. A broken file first gets a warning naming it
// with the parser's message, and the run goes on with what was applied before the error.
bool readDefaultBindings(Input& input, const std::filesystem::path& path);

}  // namespace vexa
