// The overlay's ui/selection.json: which stage stands behind the hero selection, where the menu's
// scene stands in it, the light factors, the names to hide and the look of the markers.
#pragma once

#include "core/math/mat4.h"
#include "core/math/vec3.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace vexa {
class Assets;
}
namespace vexa::gl {
class Texture;
}

namespace vexa::frontend {

struct MarkerLook {
    float shade = 0.0f;               // 0..1: the shade quad behind each marker
    float tint = 143.0f / 255.0f;     // 0..1: the marker sprite's grey
    float drop = 0.0f;                // pixels of the 640 x 480 frame, downward
    float grow = 1.0f;                // at least 0.5: the shade quad's size
    std::string mask;                 // the shade quad's texture: one cell per player
    float maskPad = 0.0f;             // texels each cell is inset by
    gl::Texture* maskTexture = nullptr;
};

struct SelectionFile {
    std::string stage;
    Vec3 place;
    float yawDegrees = 0.0f;
    float spot = 1.0f;
    float beam = 1.0f;
    std::vector<std::string> hide;
    MarkerLook marker;
};

// The file's path: VEXA_SELECTION_JSON when set and not empty, else <overlay>/ui/selection.json;
// empty without an overlay folder or with VEXA_SELECTION_2001 set.
std::filesystem::path selectionFilePath(const Assets& assets);
// Reads the parsed file; a missing "stage" or "place" or a value of the wrong type throws
// nlohmann::json::exception.
SelectionFile readSelectionFile(const nlohmann::json& root);
// Menu space into the stage's world: the place, turned by the yaw about the vertical axis.
Mat4 selectionPlacement(const Vec3& place, float yawDegrees);

}  // namespace vexa::frontend
