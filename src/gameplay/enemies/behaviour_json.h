// Readers of the enemy's description values: tolerant ones, which fall back on a value of the
// wrong kind, and the airborne profile built from them.
#pragma once

#include "core/math/vec3.h"
#include "gameplay/characters/character.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace vexa::gameplay {

float readNumber(const nlohmann::json& block, const char* key, float fallback);
// A number in degrees as radians (x 3.1416 / 180); the fallback, in radians, otherwise.
float readDegrees(const nlohmann::json& block, const char* key, float fallback);
const nlohmann::json& readChildObject(const nlohmann::json& block, const char* key);
bool readBool(const nlohmann::json& block, const char* key, bool fallback);
int32_t readInt(const nlohmann::json& block, const char* key, int32_t fallback);
std::string readText(const nlohmann::json& block, const char* key, const std::string& fallback);
Vec3 readVec3(const nlohmann::json& block, const char* key, const Vec3& fallback);
std::vector<std::string> readTextList(const nlohmann::json& block, const char* key);
// "any" sets any; an array appends its elements as ints (a non-number raises the type error).
void readTypeList(const nlohmann::json& block, const char* key, std::vector<int32_t>& list, bool& any);
// A number or boolean element as an int; anything else raises the library's type error.
int32_t typeNumber(const nlohmann::json& value);
AirborneProfile readAirborneProfile(const nlohmann::json& value);
// Raises the library's "cannot use value() with" error when value is no object.
void requireObject(const nlohmann::json& value);
// Three numbers of an array as a vector; a short array or a non-number raises.
Vec3 checkedVec3(const nlohmann::json& value);

}  // namespace vexa::gameplay
