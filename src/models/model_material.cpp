#include "models/model_material.h"

#include "core/base/number_text.h"
#include "models/gltf_library.h"
#include "models/model_json.h"

#include <array>
#include <string_view>

namespace vexa::scene {

namespace {

using nlohmann::json;

struct TechniqueRule {
    std::string_view name;  // compared by length first
    bool depthWrite;
    uint8_t blend;
    uint8_t colorOp;
    uint8_t alphaSource;
    bool alphaTest;  // set when true; left as it is otherwise
    bool sphereMap;  // set when true
    bool fogOff;     // clears fog when true
};

// Every technique name that changes the defaults (depth writes, opaque, texture x diffuse,
// alpha from the diffuse colour); any other name, "KOVR_1LT" included, keeps them.
const TechniqueRule kTechniques[] = {
    {"KOVR_1L", true, 0, 2, 1, false, false, false},
    {"KOVR_1LAlf", false, 2, 2, 2, false, false, false},
    {"KOVR_1LTSpt", false, 3, 0, 1, false, false, false},
    {"KOVR_1LTAld", false, 2, 0, 1, false, false, false},
    {"KOVR_1LTAtx", false, 2, 0, 0, false, false, false},
    {"KOVR_1LTAlp", true, 2, 0, 0, true, false, false},
    {"KOVR_1LTAlf", false, 2, 0, 2, false, false, false},
    {"KOVR_1LTGen1", true, 0, 0, 1, false, true, false},
    {"KOVR_1LTGen1Alf", false, 2, 0, 2, false, true, false},
    {"KOVR_1LTAtxAlp", false, 2, 0, 3, false, false, false},
    {"KOVR_LightRay", false, 3, 1, 1, false, false, true},
    {"KOVR_1LTAlp2", true, 1, 0, 0, false, false, false},
};

// An array of 3 or more numbers as RGBA (alpha 1 with three), in either form of the extras;
// anything else gives fallback. A non-number element raises the JSON library's type error.
template <typename Extras>
std::array<float, 4> colorOf(const Extras& value, const std::array<float, 4>& fallback) {
    const size_t n = arraySize(value);
    if (n <= 2) {
        return fallback;
    }
    return {jsonNumber(element(value, 0)), jsonNumber(element(value, 1)), jsonNumber(element(value, 2)),
            n >= 4 ? jsonNumber(element(value, 3)) : 1.0f};
}

// The ARGB reading of jsonArgb for either form of the extras: from the library's value, a
// non-negative integer is one that its JSON holds unsigned.
uint32_t argbOf(const tinygltf::Value& value, uint32_t fallback) {
    if (value.IsString()) {
        return stoul32(value.Get<std::string>(), 16);
    }
    if (value.IsInt() && value.Get<int>() >= 0) {
        return static_cast<uint32_t>(value.Get<int>());
    }
    return fallback;
}

uint32_t argbOf(const json& value, uint32_t fallback) {
    return jsonArgb(value, fallback);
}

// The material's extras in either form: the reads in this order, so that the first bad member
// raises its error.
template <typename Extras>
void readMaterialExtras(const Extras& x, Material& out, std::string& textureName) {
    // A d3dMaterial that is not an object has no members: every colour below keeps its default.
    const auto& d = member(x, "d3dMaterial");
    const auto diffuse = colorOf(member(d, "diffuse"), {1, 1, 1, 1});
    const auto ambient = colorOf(member(d, "ambient"), diffuse);
    const auto specular = colorOf(member(d, "specular"), {0, 0, 0, 0});
    const auto emissive = colorOf(member(d, "emissive"), {0, 0, 0, 0});
    for (int i = 0; i < 4; ++i) {
        out.diffuse[i] = diffuse[i];
        out.ambient[i] = ambient[i];
        out.specular[i] = specular[i];
        out.emissive[i] = emissive[i];
    }
    out.power = numberOr(d, "power", 0.0f);

    out.lighting = boolOr(x, "lighting", true);
    out.fog = boolOr(x, "fog", true);
    out.prelit = boolOr(x, "prelit", false);
    out.ownTexture = boolOr(x, "ownTexture", false);
    out.textureFactor = argbOf(member(x, "textureFactor"), 0xFFFFFFFF);

    std::string technique = stringOrEmpty(member(x, "renderState"));
    if (technique.empty()) {
        technique = "KOVR_1LT";
    }
    out.applyTechnique(technique, boolOr(x, "transparentByName", false));
    if (boolOr(d, "specularEnable", false)) {
        out.specularEnable = true;
    }
    textureName = stringOrEmpty(element(member(x, "textures"), 0));
}

}  // namespace

void Material::applyTechnique(const std::string& name, bool transparentByName) {
    technique = name;
    depthWrite = true;
    blend = 0;
    colorOp = 0;
    alphaSource = 1;
    for (const TechniqueRule& rule : kTechniques) {
        if (name == rule.name) {
            depthWrite = rule.depthWrite;
            blend = rule.blend;
            colorOp = rule.colorOp;
            alphaSource = rule.alphaSource;
            alphaTest = alphaTest || rule.alphaTest;
            sphereMap = sphereMap || rule.sphereMap;
            fog = fog && !rule.fogOff;
            break;
        }
    }
    if (transparentByName && blend == 0) {
        blend = 1;
        alphaSource = 0;
    }
}

uint32_t jsonArgb(const json& value, uint32_t fallback) {
    if (value.is_string()) {
        return stoul32(value.get_ref<const std::string&>(), 16);
    }
    if (value.is_number_unsigned()) {
        return static_cast<uint32_t>(value.get<uint64_t>());
    }
    return fallback;
}

void readModelMaterial(const tinygltf::Material& source, Material& out, std::string& textureName) {
    readExtras(source.extras, source.extras_json_string, [&](const auto& x) {
        out = Material();
        out.name = source.name;
        readMaterialExtras(x, out, textureName);
    });
}

}  // namespace vexa::scene
