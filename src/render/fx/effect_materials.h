// The effect materials: one plain material maker and the five fixed looks of the effects
// (box shadows, particles, rain, skydome, sprites).
#pragma once

#include "models/material.h"

#include <string>

namespace vexa::fx {

// Resets the material to the unlit, fogless, untextured base every effect starts from.
void makeMaterial(scene::Material& material, const std::string& name);

void makeBoxShadowMaterial(scene::Material& material);   // "fx.box_shadow": opaque, diffuse colour only
void makeParticlesMaterial(scene::Material& material);   // "fx.particles_additive": additive, no depth write
void makeRainMaterial(scene::Material& material);        // "fx.rain": alpha blend, alpha tested
void makeSkydomeMaterial(scene::Material& material);     // "fx.skydome": opaque, fogged, no depth write
void makeSpriteMaterial(scene::Material& material);      // "fx.sprite_additive": additive, no depth write

}  // namespace vexa::fx
