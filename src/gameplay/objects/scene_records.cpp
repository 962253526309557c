/*
 * Turns technique names and description colours into the values a material holds. The scene load
 * first copies a material, may recolour it through jsonColor, and then lets withTechnique set its
 * states.
 */
#include "gameplay/objects/scene_records.h"

#include "gameplay/stage/stage_json.h"

namespace vexa::gameplay {

// Works on its own copy. An unlisted name changes only the name, and states a branch does not
// mention keep their earlier values.
scene::Material withTechnique(scene::Material m, const std::string& technique) {
    m.technique = technique;
    if (technique == "KOVR_LightRay") {
        m.depthWrite = false;
        m.blend = 3;
        m.colorOp = 1;
        m.lighting = false;
        m.fog = false;
    } else if (technique == "KOVR_1LTAlp") {
        m.depthWrite = true;
        m.blend = 2;
        m.alphaTest = true;
        m.alphaSource = 0;
    } else if (technique == "KOVR_1LTAld") {
        m.depthWrite = false;
        m.blend = 2;
        m.alphaSource = 1;
    } else if (technique == "KOVR_1LTAtx") {
        m.depthWrite = false;
        m.blend = 2;
        m.alphaSource = 0;
    }
    return m;
}

std::array<float, 4> jsonColor(const nlohmann::json& object, const char* key, const std::array<float, 4>& fallback) {
    const nlohmann::json* value = memberOf(object, key);
    if (!value) {
        return fallback;
    }
    std::array<float, 4> colour{0.0f, 0.0f, 0.0f, 1.0f};
    // Three numbers leave alpha at 1; any other size reads four, so a shorter array throws in
    // at().
    const size_t count = value->size() == 3 ? 3 : 4;
    for (size_t i = 0; i < count; ++i) {
        colour[i] = jsonFloat(value->at(i));
    }
    return colour;
}

}  // namespace vexa::gameplay
