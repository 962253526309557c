#include "models/model_json.h"

#include "core/base/whole_file.h"
#include "models/gltf_convert.h"

#include <string_view>

namespace vexa::scene {

namespace {

using nlohmann::json;
using tinygltf::Value;

// Function-local, so that they are made before any use.
const json& nullJson() {
    static const json null;
    return null;
}

const Value& nullValue() {
    static const Value null;
    return null;
}

const std::string& noText() {
    static const std::string empty;
    return empty;
}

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

// The one reading of a mirrored vector for either form; an element of the wrong kind gives zero
// in both, so the value's form never needs the JSON.
template <typename Extras>
Vec3 vec3Mirrored(const Extras& object, const char* key) {
    const auto& v = member(object, key);
    if (arraySize(v) != 3) {
        return {};
    }
    for (size_t k = 0; k < 3; ++k) {
        if (!isNumber(element(v, k))) {
            return {};
        }
    }
    return gltfVec3(jsonNumber(element(v, 0)), jsonNumber(element(v, 1)), jsonNumber(element(v, 2)));
}

// Raises the JSON library's own type error for a value that is not a number, as its conversion
// to a number would (which would otherwise take a bool as one).
void requireNumber(const json& v) {
    if (!v.is_number()) {
        throw json::type_error::create(302, std::string("type must be number, but is ") + v.type_name(), &v);
    }
}

}  // namespace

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

const tinygltf::Value* wholeExtras(const tinygltf::Value& value, const std::string& text) {
    static const tinygltf::Value none{tinygltf::Value::Object()};
    if (text.empty()) {
        return &none;
    }
    // The same test as extrasJson's: where it reads the value, the value is the answer.
    return value.IsObject() && valueIsWhole(text) ? &value : nullptr;
}

const json& member(const json& object, const char* key) {
    if (!object.is_object()) {
        return nullJson();
    }
    const auto it = object.find(key);
    return it == object.end() ? nullJson() : *it;
}

const Value& member(const Value& object, const char* key) {
    if (!object.IsObject()) {
        return nullValue();
    }
    // Extras objects hold a few members: a walk over them makes no std::string of the key,
    // which the map's own find would (an allocation for a key past 15 characters). Names of
    // another length are passed over without comparing their characters.
    const std::string_view wanted(key);
    for (const auto& [name, value] : object.Get<Value::Object>()) {
        if (name == wanted) {
            return value;
        }
    }
    return nullValue();
}

bool isNull(const json& value) { return value.is_null(); }

// The JSON made from a binary value is null too.
bool isNull(const Value& value) { return value.Type() == tinygltf::NULL_TYPE || value.IsBinary(); }

bool isNumber(const json& value) { return value.is_number(); }

bool isNumber(const Value& value) { return value.IsNumber(); }

bool isObject(const json& value) { return value.is_object(); }

bool isObject(const Value& value) { return value.IsObject(); }

bool hasMembers(const json& value) { return value.is_object() && !value.empty(); }

bool hasMembers(const Value& value) { return value.IsObject() && !value.Get<Value::Object>().empty(); }

size_t arraySize(const json& value) { return value.is_array() ? value.size() : 0; }

size_t arraySize(const Value& value) { return value.ArrayLen(); }

const json& element(const json& array, size_t i) {
    return i < arraySize(array) ? array[i] : nullJson();
}

const Value& element(const Value& array, size_t i) {
    return i < arraySize(array) ? array.Get<Value::Array>()[i] : nullValue();
}

const std::string& stringOrEmpty(const json& value) {
    return value.is_string() ? value.get_ref<const std::string&>() : noText();
}

const std::string& stringOrEmpty(const Value& value) {
    return value.IsString() ? value.Get<std::string>() : noText();
}

float jsonNumber(const json& v) {
    requireNumber(v);
    return v.get<float>();
}

// An integer's JSON is a 64-bit integer of the same value, which becomes the same float as the
// double that holds it exactly.
float jsonNumber(const Value& v) {
    if (!v.IsNumber()) {
        throw ValueUnsure();
    }
    return static_cast<float>(v.GetNumberAsDouble());
}

bool boolOr(const json& object, const char* key, bool fallback) {
    const json& v = member(object, key);
    return v.is_null() ? fallback : v.get<bool>();
}

bool boolOr(const Value& object, const char* key, bool fallback) {
    const Value& v = member(object, key);
    if (isNull(v)) {
        return fallback;
    }
    if (!v.IsBool()) {
        throw ValueUnsure();
    }
    return v.Get<bool>();
}

float numberOr(const json& object, const char* key, float fallback) {
    const json& v = member(object, key);
    return v.is_null() ? fallback : jsonNumber(v);
}

float numberOr(const Value& object, const char* key, float fallback) {
    const Value& v = member(object, key);
    return isNull(v) ? fallback : jsonNumber(v);
}

int32_t intOr(const json& object, const char* key, int32_t fallback) {
    const json& v = member(object, key);
    if (v.is_null()) {
        return fallback;
    }
    requireNumber(v);
    return v.get<int32_t>();
}

// The library's integers hold 32 bits, as the JSON's do where the value holds the extras whole;
// a fraction is cut off as the JSON's conversion cuts it.
int32_t intOr(const Value& object, const char* key, int32_t fallback) {
    const Value& v = member(object, key);
    if (isNull(v)) {
        return fallback;
    }
    if (!v.IsNumber()) {
        throw ValueUnsure();
    }
    return v.IsInt() ? v.Get<int>() : static_cast<int32_t>(v.Get<double>());
}

Vec3 jsonVec3Mirrored(const json& object, const char* key) { return vec3Mirrored(object, key); }

Vec3 jsonVec3Mirrored(const Value& object, const char* key) { return vec3Mirrored(object, key); }

}  // namespace vexa::scene
