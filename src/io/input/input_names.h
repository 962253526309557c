// Conversions between SDL's key and pad-button numbers and the names the bindings files and
// scripted input use.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace vexa {

// Game-controller triggers, bound as if they were buttons after SDL's 21 buttons.
constexpr int PadLeftTrigger = 21;
constexpr int PadRightTrigger = 22;
constexpr int PadButtonSlots = 23;  // SDL's buttons 0..20 and the two triggers

// 0 gives null; any other scancode SDL's name for it (empty when SDL has none).
nlohmann::json scancodeToJson(int scancode);
// A string gives SDL's scancode of that name (0 when unknown); anything else 0.
int scancodeFromJson(const nlohmann::json& value);
// "lefttrigger" 21, "righttrigger" 22, else SDL's button of that name (-1 when unknown).
int padButtonFromName(const std::string& name);
// The inverse: 21/22 the trigger names, 0..20 SDL's name, anything else "".
std::string padButtonName(int button);

}  // namespace vexa
