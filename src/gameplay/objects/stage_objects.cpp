#include "gameplay/objects/stage_objects.h"

namespace vexa::gameplay {

StageHints::StageHints() {
    for (fx::SpriteSet::Handle& sprite : sprites) {
        sprite = fx::SpriteSet::create();
    }
}

// The transforms start as identities (Mat4's default).
PowerUps::PowerUps() = default;

Weapons::Weapons() : types(kWeaponTypes), emitter(fx::ParticleEmitter::create()) {}

}  // namespace vexa::gameplay
