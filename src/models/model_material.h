// Materials from the fixed-function description in glTF material extras.
#pragma once

#include "models/material.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace tinygltf {
struct Material;
}

namespace vexa::scene {

// A hexadecimal string ("80FF0000", " 0x80ff0000", read by stoul32) or an unsigned integer (its
// low 32 bits); anything else gives fallback. A string without a leading hexadecimal digit raises
// std::invalid_argument("invalid stoul argument"), one beyond 32 bits
// std::out_of_range("stoul argument out of range").
uint32_t jsonArgb(const nlohmann::json& value, uint32_t fallback);

// One glTF material: name and extras ("d3dMaterial", "renderState", "textures", ...).
void readModelMaterial(const tinygltf::Material& source, Material& out, std::string& textureName);

}  // namespace vexa::scene
