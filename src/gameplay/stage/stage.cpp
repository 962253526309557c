#include "gameplay/stage/stage.h"

#include "io/audio/audio.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <utility>

namespace vexa::gameplay {

Stage::Stage(GameContext& context_, std::string name_)
    : context(&context_), name(std::move(name_)), world(&context_), characterCache(context_) {
    for (fx::SpriteSet::Handle& sprite : flashSprites) {
        sprite = fx::SpriteSet::create();
    }
    for (fx::ParticleEmitter::Handle& sparks : sparkEmitters) {
        sparks = fx::ParticleEmitter::create();
    }
}

Stage::~Stage() {
    if (script) {
        script->onUnload(*this);
    }
    if (context->audio) {
        for (const int voice : loopingVoices) {
            context->audio->stopVoice(voice);
        }
    }
    // The members follow in reverse order of declaration.
}

const CheckpointDef& Stage::currentCheckpoint() const {
    static const CheckpointDef none;
    if (checkpoint < 0 || static_cast<size_t>(checkpoint) >= checkpoints.size()) {
        return none;
    }
    return checkpoints[static_cast<size_t>(checkpoint)];
}

// The stage objects that answer these hold nothing yet: no prop, power-up or weapon is found.
int Stage::findPowerUp(const Vec3& p) {
    (void)p;
    return -1;
}

int Stage::takePowerUp(int id, Hero& taker) {
    (void)id, (void)taker;
    return 0;
}

int Stage::findWeapon(const Vec3& p, WeaponInfo* out, int typeFilter) {
    (void)p, (void)out, (void)typeFilter;
    return -1;
}

int Stage::takeWeapon(int id, Character& holder, const char* clip, WeaponInfo* out) {
    (void)id, (void)holder, (void)clip, (void)out;
    return -1;
}

void Stage::releaseWeapon(int id, int how, float angle, int, Character* by) {
    (void)id, (void)how, (void)angle, (void)by;
}

int Stage::nearestWeapon(const Vec3& p, Vec3* out) {
    (void)p, (void)out;
    return -1;
}

void Stage::fireShot(int type, const Vec3& from, const Vec3& dir, float heading, int) {
    (void)type, (void)from, (void)dir, (void)heading;
}

}  // namespace vexa::gameplay
