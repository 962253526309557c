// Placement on the stage: the root motion taken into the position and the root recentred at a
// clip change, the lowest body point, a slide toward a point, and the blood of a hit.
#include "gameplay/characters/character.h"

#include "core/settings/settings.h"
#include "gameplay/stage/stage_world.h"
#include "state/game_context.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

// a moved toward b by at most step, never past it.
float approach(float a, float b, float step) { return a < b ? std::min(a + step, b) : std::max(a - step, b); }

}  // namespace

void Character::absorbRootMotion() {
    const Vec3 r = bonePosition(pelvisBone);
    position.x += r.x + rootOffset.x;
    position.z += r.z + rootOffset.z;
}

void Character::recentreRoot() {
    const Vec3 r = bonePosition(pelvisBone);
    rootOffset.x = -r.x;
    rootOffset.z = -r.z;
}

float Character::lowestBodyY() const {
    float lowest = bonePosition(lFootBone).y;
    for (int bone : {rFootBone, pelvisBone, rHandBone, lHandBone, headBone}) {
        lowest = std::min(lowest, bonePosition(bone).y);
    }
    return lowest;
}

bool Character::moveToward(const Vec3& p, bool alsoY) {
    const float step = 2.0f * def().speeds.walk * world->worldDt;
    position.x = approach(position.x, p.x, step);
    position.z = approach(position.z, p.z, step);
    if (alsoY && position.y < p.y) {
        position.y = std::min(position.y + step, p.y);
    }
    return position.x == p.x && position.z == p.z && (!alsoY || position.y >= p.y);
}

void Character::sprayBlood(const Vec3& at, float angle) {
    const int violence = world->context && world->context->settings ? world->context->settings->violence : 3;
    if (violence < 1) {
        return;
    }
    fx::ParticleEmitter::setPosition(bloodEmitter.get(), at);
    fx::ParticleEmitter::setDirection(bloodEmitter.get(), Vec3{-3.0f * std::sin(angle), 3.0f, -3.0f * std::cos(angle)});
    fx::ParticleEmitter::emit(bloodEmitter.get(), 10 * violence + 20);
}

}  // namespace vexa::gameplay
