#include "models/model_material.h"

#include "core/base/number_text.h"
#include "core/base/whole_file.h"
#include "models/gltf_library.h"
#include "models/model_json.h"

namespace vexa::scene {

namespace {

using nlohmann::json;

struct TechniqueRule {
    const char* name;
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

// Whether the library's value of some extras holds all of them exactly. Its value leaves out
// nulls and empty arrays and objects, and cuts integers to 32 bits; text is its compact dump of
// the same extras, where a "null", "[]" or "{}", or ten digits in a row not after a decimal point,
// may mark such a loss. A look-alike inside a string only sends the text to the slower parse.
bool valueIsWhole(const std::string& text) {
    if (text.find("null") != std::string::npos || text.find("[]") != std::string::npos ||
        text.find("{}") != std::string::npos) {
        return false;
    }
    size_t run = 0;
    bool fraction = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            fraction = run == 0 ? i > 0 && text[i - 1] == '.' : fraction;
            run += 1;
            if (run >= 10 && !fraction) {
                return false;
            }
        } else {
            run = 0;
        }
    }
    return true;
}

// The JSON value the text's parse would give, built from the library's value: integers as the
// parse makes them (unsigned when not negative), keys in the same sorted order.
json valueJson(const tinygltf::Value& value) {
    switch (value.Type()) {
    case tinygltf::BOOL_TYPE: return value.Get<bool>();
    case tinygltf::INT_TYPE: {
        const int i = value.Get<int>();
        return i >= 0 ? json(uint64_t(i)) : json(int64_t(i));
    }
    case tinygltf::REAL_TYPE: return value.Get<double>();
    case tinygltf::STRING_TYPE: return value.Get<std::string>();
    case tinygltf::ARRAY_TYPE: {
        json array = json::array();
        for (const tinygltf::Value& element : value.Get<tinygltf::Value::Array>()) {
            array.push_back(valueJson(element));
        }
        return array;
    }
    case tinygltf::OBJECT_TYPE: {
        json object = json::object();
        for (const auto& [key, member] : value.Get<tinygltf::Value::Object>()) {
            object.emplace(key, valueJson(member));
        }
        return object;
    }
    default: return nullptr;
    }
}

bool boolOr(const json& object, const char* key, bool fallback) {
    const json& v = member(object, key);
    return v.is_null() ? fallback : v.get<bool>();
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

float jsonNumber(const json& v) {
    if (!v.is_number()) {
        throw json::type_error::create(302, std::string("type must be number, but is ") + v.type_name(), &v);
    }
    return v.get<float>();
}

json extrasJson(const std::string& text) {
    if (text.empty()) {
        return json::object();
    }
    try {
        json value = parseJsonStrict(text);
        if (value.is_object()) {
            return value;
        }
    } catch (const json::exception&) {
        // broken extras count as none
    }
    return json::object();
}

json extrasJson(const tinygltf::Value& value, const std::string& text) {
    // Only an object value is taken: any other (an element made by hand with its text only, or
    // extras that are not an object) goes through the text, which settles it either way.
    if (!text.empty() && value.IsObject() && valueIsWhole(text)) {
        return valueJson(value);
    }
    return extrasJson(text);
}

std::array<float, 4> jsonColor(const json& value, const std::array<float, 4>& fallback) {
    if (!value.is_array() || value.size() <= 2) {
        return fallback;
    }
    return {jsonNumber(value[0]), jsonNumber(value[1]), jsonNumber(value[2]), value.size() >= 4 ? jsonNumber(value[3]) : 1.0f};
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
    out = Material();
    out.name = source.name;
    const json x = extrasJson(source.extras, source.extras_json_string);
    static const json noMaterial = json::object();
    const json& d3d = member(x, "d3dMaterial");
    const json& d = d3d.is_object() ? d3d : noMaterial;

    const auto diffuse = jsonColor(member(d, "diffuse"), {1, 1, 1, 1});
    const auto ambient = jsonColor(member(d, "ambient"), diffuse);
    const auto specular = jsonColor(member(d, "specular"), {0, 0, 0, 0});
    const auto emissive = jsonColor(member(d, "emissive"), {0, 0, 0, 0});
    for (int i = 0; i < 4; ++i) {
        out.diffuse[i] = diffuse[i];
        out.ambient[i] = ambient[i];
        out.specular[i] = specular[i];
        out.emissive[i] = emissive[i];
    }
    const json& power = member(d, "power");
    out.power = power.is_null() ? 0.0f : jsonNumber(power);

    out.lighting = boolOr(x, "lighting", true);
    out.fog = boolOr(x, "fog", true);
    out.prelit = boolOr(x, "prelit", false);
    out.ownTexture = boolOr(x, "ownTexture", false);
    out.textureFactor = jsonArgb(member(x, "textureFactor"), 0xFFFFFFFF);

    const json& renderState = member(x, "renderState");
    std::string technique = renderState.is_string() ? renderState.get<std::string>() : std::string();
    if (technique.empty()) {
        technique = "KOVR_1LT";
    }
    out.applyTechnique(technique, boolOr(x, "transparentByName", false));
    if (boolOr(d, "specularEnable", false)) {
        out.specularEnable = true;
    }

    textureName.clear();
    const json& textures = member(x, "textures");
    if (textures.is_array() && !textures.empty() && textures[0].is_string()) {
        textureName = textures[0].get<std::string>();
    }
}

}  // namespace vexa::scene
