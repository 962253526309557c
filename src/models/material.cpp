/*
 * Moves a Material by setting its two strings aside and running the copy assignment for the rest,
 * so a newly added plain field needs no change here.
 */
#include "models/material.h"

#include <utility>

namespace vexa::scene {

Material::Material(Material&& other) noexcept {
    *this = std::move(other);
}

Material& Material::operator=(Material&& other) noexcept {
    if (this != &other) {
        std::string movedName = std::move(other.name);
        std::string movedTechnique = std::move(other.technique);
        // A moved-from string has unspecified contents, so it is emptied explicitly.
        other.name.clear();
        other.technique.clear();
        // Copies empty strings, so nothing is allocated here.
        *this = static_cast<const Material&>(other);
        name = std::move(movedName);
        technique = std::move(movedTechnique);
    }
    return *this;
}

}  // namespace vexa::scene
