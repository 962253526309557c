// The planes overlay: a small file beside a stage that corrects its description (checkpoint
// walls, floors, props, exits, camera boxes and enemies; new props; prop tops and hit boxes; the
// heroes' start) without editing the stage file.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace vexa::gameplay {

// Applies overlay to description in place and returns the one-line summary of what changed.
// A numeric key without a leading number raises "invalid stoi argument" (or "stoi argument out
// of range"); a wrong shape met while writing raises the JSON library's error. Edits made before
// an error stay in the description.
std::string mergePlanesOverlay(nlohmann::json& description, const nlohmann::json& overlay);

}  // namespace vexa::gameplay
