// Materials from the fixed-function description in glTF material extras.
#pragma once

#include "models/material.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <string>

namespace tinygltf {
struct Material;
}

namespace vexa::scene {

// An array of 3 or more numbers as RGBA (alpha 1 with three); anything else gives fallback.
// A non-number element raises the JSON library's type error.
std::array<float, 4> jsonColor(const nlohmann::json& value, const std::array<float, 4>& fallback);

// A hexadecimal string ("80FF0000", " 0x80ff0000", read by stoul32) or an unsigned integer (its
// low 32 bits); anything else gives fallback. A string without a leading hexadecimal digit raises
// std::invalid_argument("invalid stoul argument"), one beyond 32 bits
// std::out_of_range("stoul argument out of range").
uint32_t jsonArgb(const nlohmann::json& value, uint32_t fallback);

// One glTF material: name and extras ("d3dMaterial", "renderState", "textures", ...).
void readModelMaterial(const tinygltf::Material& source, Material& out, std::string& textureName);

}  // namespace vexa::scene
