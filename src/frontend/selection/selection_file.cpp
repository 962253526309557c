/*
 * Locates the selection's JSON file, turns its parsed content into a SelectionFile and builds the
 * matrix that sets the menu's scene into the stage. A missing required key throws, a missing
 * optional one falls back to its default, and limited numbers are pulled into their range instead
 * of being rejected.
 */
#include "frontend/selection/selection_file.h"

#include "core/assets/assets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vexa::frontend {
namespace {

using nlohmann::json;

constexpr float kDegrees = 3.14159265f / 180.0f;

// A number when the key is there (a value of another type throws), else the fallback.
float numberOr(const json& object, const char* key, float fallback) {
    const auto found = object.find(key);
    return found == object.end() ? fallback : found->get<float>();
}

MarkerLook readMarker(const json& root) {
    MarkerLook look;
    const auto found = root.find("marker");
    // A marker that is not an object counts as absent and leaves the defaults; a wrong type inside
    // it throws.
    if (found == root.end() || !found->is_object()) return look;
    const json& m = *found;
    look.shade = std::clamp(numberOr(m, "shade", look.shade), 0.0f, 1.0f);
    look.tint = std::clamp(numberOr(m, "tint", look.tint), 0.0f, 1.0f);
    look.drop = numberOr(m, "drop", look.drop);
    look.grow = std::max(numberOr(m, "grow", look.grow), 0.5f);
    if (m.contains("mask")) look.mask = m["mask"].get<std::string>();
    look.maskPad = numberOr(m, "maskPad", look.maskPad);
    return look;
}

}  // namespace

std::filesystem::path selectionFilePath(const Assets& assets) {
    // For this variable presence alone counts, even with an empty value. The overlay is needed for
    // a chosen path too.
    if (assets.overlay().empty() || std::getenv("VEXA_SELECTION_2001") != nullptr) return {};
    const char* chosen = std::getenv("VEXA_SELECTION_JSON");
    if (chosen != nullptr && *chosen != '\0') return std::filesystem::u8path(chosen);
    return assets.overlay() / "ui" / "selection.json";
}

SelectionFile readSelectionFile(const json& root) {
    SelectionFile file;
    file.stage = root.at("stage").get<std::string>();
    const json& place = root.at("place");
    // Checked by hand because indexing a const json array past its end is undefined and does not
    // throw.
    if (!place.is_array() || place.size() != 3) {
        throw json::type_error::create(302, "\"place\" must be an array of 3 numbers", &place);
    }
    file.place = {place[0].get<float>(), place[1].get<float>(), place[2].get<float>()};
    file.yawDegrees = numberOr(root, "yaw", 0.0f);
    file.spot = std::max(numberOr(root, "spot", 1.0f), 0.0f);
    file.beam = std::max(numberOr(root, "beam", 1.0f), 0.0f);
    const auto hide = root.find("hide");
    if (hide != root.end()) {
        // Anything but an array throws here; entries that are not strings are skipped.
        for (const json& name : hide->get<json::array_t>()) {
            if (name.is_string()) file.hide.push_back(name.get<std::string>());
        }
    }
    file.marker = readMarker(root);
    return file;
}

Mat4 selectionPlacement(const Vec3& place, float yawDegrees) {
    const float yaw = yawDegrees * kDegrees;
    Mat4 m;
    // A rotation about y: at a yaw of 90 degrees the menu's x axis points along -z of the stage
    // and its z axis along +x.
    m[0] = std::cos(yaw);
    m[2] = -std::sin(yaw);
    m[8] = std::sin(yaw);
    m[10] = std::cos(yaw);
    m[12] = place.x;
    m[13] = place.y;
    m[14] = place.z;
    return m;
}

}  // namespace vexa::frontend
