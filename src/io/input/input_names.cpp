/*
 * Translates between the stored numbers and SDL's names, adding the two triggers that SDL counts
 * as axes rather than buttons.
 */
#include "io/input/input_names.h"

#include "io/input/player_input.h"

#include <SDL2/SDL.h>

namespace vexa {

// Both tables are indexed by binding number and serve as JSON keys: reordering entries swaps
// bindings, and renaming one makes existing files lose it.
const char* const keyBindingNames[KeyBindingCount] = {"up",    "down", "right", "left",     "superBlow",
                                                      "punch", "kick", "jump",  "backJump", "run"};
const char* const padBindingNames[PadBindingCount] = {"superBlow", "punch",    "kick", "jump",
                                                      "backJump",  "run", "pause"};

namespace {
const char* const leftTriggerName = "lefttrigger";
const char* const rightTriggerName = "righttrigger";
}  // namespace

nlohmann::json scancodeToJson(int scancode) {
    if (scancode == 0) return nullptr;
    const char* name = SDL_GetScancodeName(SDL_Scancode(scancode));
    // A key without an SDL name is saved as "" and comes back as 0, unbound.
    return std::string(name ? name : "");
}

int scancodeFromJson(const nlohmann::json& value) {
    if (!value.is_string()) return 0;
    return int(SDL_GetScancodeFromName(value.get_ref<const std::string&>().c_str()));
}

int padButtonFromName(const std::string& name) {
    if (name == leftTriggerName) return PadLeftTrigger;
    if (name == rightTriggerName) return PadRightTrigger;
    return int(SDL_GameControllerGetButtonFromString(name.c_str()));
}

std::string padButtonName(int button) {
    if (button == PadLeftTrigger) return leftTriggerName;
    if (button == PadRightTrigger) return rightTriggerName;
    // An unbound -1 gives "", which bindingsToJson() writes as null and the reader turns back into
    // -1.
    if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return "";
    const char* name = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(button));
    return name ? name : "";
}

}  // namespace vexa
