/*
 * Creates the stage's flash and spark handles up front, ends its script and looping voices on
 * teardown, and resolves the current checkpoint index.
 */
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
    // The script goes first, while each member it may reach still exists. Voices are bare ids, so
    // destroying the list alone would stop none of them.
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
    // A reference is returned, so the fallback is static and outlives the call.
    if (checkpoint < 0 || static_cast<size_t>(checkpoint) >= checkpoints.size()) {
        return none;
    }
    return checkpoints[static_cast<size_t>(checkpoint)];
}

}  // namespace vexa::gameplay
