#include "gameplay/objects/stage_objects.h"

namespace vexa::gameplay {

// The transforms start as identities (Mat4's default).
PowerUps::PowerUps() = default;

Weapons::Weapons() : types(kWeaponTypes), emitter(fx::ParticleEmitter::create()) {}

}  // namespace vexa::gameplay
