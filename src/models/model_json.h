// The reading of glTF elements' extras that the model and material readers share, and its member
// reads. Each read comes in two forms: over the JSON parsed from a glTF element's extras, and over the glTF library's own
// value of those extras, read straight where it holds them whole (see wholeExtras), which builds
// no JSON. Both forms give the same answers. Where the JSON form raises a type error (a member of
// the wrong kind), the value's form throws ValueUnsure instead: the caller then reads the JSON,
// which raises that very error.
#pragma once

#include "core/math/vec3.h"
#include "models/gltf_library.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace vexa::scene {

// Thrown by a read of the library's value where the JSON read would raise a type error.
struct ValueUnsure {};

// The extras' original JSON text as an object; anything else (no text, broken text, another kind
// of value) gives an empty object.
nlohmann::json extrasJson(const std::string& text);
// The same object for a glTF element's extras, given as the library holds them: its value and its
// original text. Read from the value when it is an object that holds the extras whole (the
// library drops nulls and empty arrays and objects and cuts integers to 32 bits), which saves
// lexing the text a second time; from the text otherwise.
nlohmann::json extrasJson(const tinygltf::Value& value, const std::string& text);

// The library's value of a glTF element's extras where it holds them whole, for the reads
// below: an empty object when there is no extras text; null when only the JSON of the text
// can tell what the extras hold.
const tinygltf::Value* wholeExtras(const tinygltf::Value& value, const std::string& text);

// read(extras) on an element's extras, with the same answer as on extrasJson(value, text): on the
// library's value where it holds them whole, which builds no JSON; on the JSON where it does not,
// or where the value's read threw ValueUnsure (the JSON's read then raises the type error). read
// may so run twice: it must start afresh each time.
template <typename Read>
auto readExtras(const tinygltf::Value& value, const std::string& text, const Read& read) {
    if (const tinygltf::Value* whole = wholeExtras(value, text)) {
        try {
            return read(*whole);
        } catch (const ValueUnsure&) {
            // read again below, on the JSON
        }
    }
    return read(extrasJson(value, text));
}

// The member key of object; a null value when object is not an object or has no such member.
const nlohmann::json& member(const nlohmann::json& object, const char* key);
const tinygltf::Value& member(const tinygltf::Value& object, const char* key);

bool isNull(const nlohmann::json& value);
bool isNull(const tinygltf::Value& value);
bool isObject(const nlohmann::json& value);
bool isObject(const tinygltf::Value& value);
// Whether value is an object with at least one member.
bool hasMembers(const nlohmann::json& value);
bool hasMembers(const tinygltf::Value& value);

// The element count of an array; 0 for any other kind.
size_t arraySize(const nlohmann::json& value);
size_t arraySize(const tinygltf::Value& value);
// Element i of an array; a null value past its end or when value is not an array.
const nlohmann::json& element(const nlohmann::json& array, size_t i);
const tinygltf::Value& element(const tinygltf::Value& array, size_t i);

bool isNumber(const nlohmann::json& value);
bool isNumber(const tinygltf::Value& value);

// The text of a string; an empty text for any other kind.
const std::string& stringOrEmpty(const nlohmann::json& value);
const std::string& stringOrEmpty(const tinygltf::Value& value);

// A JSON number as float; any other kind (a bool included) raises the library's type error.
float jsonNumber(const nlohmann::json& value);
float jsonNumber(const tinygltf::Value& value);

// Member key of object as a bool or a float; fallback when it is missing. Another kind raises the
// JSON library's type error.
bool boolOr(const nlohmann::json& object, const char* key, bool fallback);
bool boolOr(const tinygltf::Value& object, const char* key, bool fallback);
float numberOr(const nlohmann::json& object, const char* key, float fallback);
float numberOr(const tinygltf::Value& object, const char* key, float fallback);
// Member key of object as a 32-bit integer (a fraction cut off); fallback when it is missing.
// Another kind raises the JSON library's type error.
int32_t intOr(const nlohmann::json& object, const char* key, int32_t fallback);
int32_t intOr(const tinygltf::Value& object, const char* key, int32_t fallback);

// Member key of object when it is an array of exactly 3 numbers, through gltfVec3; else (0, 0, 0).
Vec3 jsonVec3Mirrored(const nlohmann::json& object, const char* key);
Vec3 jsonVec3Mirrored(const tinygltf::Value& object, const char* key);

}  // namespace vexa::scene
