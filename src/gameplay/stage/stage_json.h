// The stage core's small readers of description JSON: points, numbers with fallbacks and the
// typed member reads of the stage description, whose wrong types raise the JSON library's errors.
#pragma once

#include "core/math/vec3.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace vexa::gameplay {

// The member's value as float when object is an object holding key as a number (integer,
// unsigned or floating); fallback otherwise, a boolean included.
float numberOr(const nlohmann::json& object, const char* key, float fallback);

// A list of three or more elements as its first three read as numbers; anything else (0, 0, 0).
Vec3 jsonVec3(const nlohmann::json& value);

// A list's first three elements read as numbers: a colour or a point the description must give
// whole, so a shorter list or another kind raises the library's errors.
Vec3 jsonVec3Strict(const nlohmann::json& list);

// A number or a boolean (1 or 0) as float; any other kind raises the library's type error.
float jsonFloat(const nlohmann::json& value);

// The same as int32: a floating value is cut toward zero and saturates beyond the range.
int32_t jsonInt(const nlohmann::json& value);

// The typed reads of an entry's member: the default when the key is missing, the library's type
// error when the entry is not an object or the value has the wrong type.
const nlohmann::json* memberOf(const nlohmann::json& entry, const char* key);
float floatOr(const nlohmann::json& entry, const char* key, float fallback);
int32_t intOr(const nlohmann::json& entry, const char* key, int32_t fallback);
bool boolOr(const nlohmann::json& entry, const char* key, bool fallback);
std::string stringOr(const nlohmann::json& entry, const char* key, const std::string& fallback);

// The member as a list: an empty list when missing, the library's type error when it is another
// kind of value.
const nlohmann::json& listOr(const nlohmann::json& entry, const char* key);

// Reads the first count elements of a list of numbers into out when the list holds at least
// that many; a shorter list leaves out as it was. Another kind of value raises the type error.
void readFloats(const nlohmann::json& list, float* out, size_t count);

}  // namespace vexa::gameplay
