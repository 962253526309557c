// Materials from the fixed-function description in glTF material extras, and the JSON reading of
// extras the whole loader shares.
#pragma once

#include "models/material.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <string>

namespace tinygltf {
struct Material;
class Value;
}

namespace vexa::scene {

// The extras' original JSON text as an object; anything else (no text, broken text, another kind
// of value) gives an empty object.
nlohmann::json extrasJson(const std::string& text);
// The same object for a glTF element's extras, given as the library holds them: its value and its
// original text. Read from the value when it is an object that holds the extras whole (the
// library drops nulls and empty arrays and objects and cuts integers to 32 bits), which saves
// lexing the text a second time; from the text otherwise.
nlohmann::json extrasJson(const tinygltf::Value& value, const std::string& text);

// An array of 3 or more numbers as RGBA (alpha 1 with three); anything else gives fallback.
// A non-number element raises the JSON library's type error.
std::array<float, 4> jsonColor(const nlohmann::json& value, const std::array<float, 4>& fallback);

// A hexadecimal string ("80FF0000", " 0x80ff0000", read by stoul32) or an unsigned integer (its
// low 32 bits); anything else gives fallback. A string without a leading hexadecimal digit raises
// std::invalid_argument("invalid stoul argument"), one beyond 32 bits
// std::out_of_range("stoul argument out of range").
uint32_t jsonArgb(const nlohmann::json& value, uint32_t fallback);

// A JSON number as float; any other kind (a bool included) raises the library's type error.
float jsonNumber(const nlohmann::json& value);

// One glTF material: name and extras ("d3dMaterial", "renderState", "textures", ...).
void readModelMaterial(const tinygltf::Material& source, Material& out, std::string& textureName);

}  // namespace vexa::scene
