// The description's ambient loops: the first looping voice follows the camera along z, and an
// entry bound to a prop stops with it.
#include "gameplay/stage/stage.h"

#include "gameplay/stage/stage_json.h"
#include "io/audio/audio.h"
#include "state/game_context.h"

namespace vexa::gameplay {

namespace {

const nlohmann::json& ambientEntries(const nlohmann::json& d) {
    static const nlohmann::json none = nlohmann::json::array();
    const nlohmann::json* sounds = memberOf(d, "sounds");
    if (!sounds || !sounds->is_object()) {
        return none;
    }
    const nlohmann::json* ambient = memberOf(*sounds, "ambient");
    return ambient && ambient->is_array() ? *ambient : none;
}

}  // namespace

void Stage::stopAmbientSoundsOf(int prop) {
    if (!context->audio || loopingVoices.empty()) {
        return;
    }
    for (const nlohmann::json& entry : ambientEntries(description->description)) {
        const nlohmann::json* bound = entry.is_object() ? memberOf(entry, "stopWhenPropDestroyed") : nullptr;
        if (bound && bound->is_number() && jsonInt(*bound) == prop) {
            context->audio->stopVoice(loopingVoices.front());
        }
    }
}

}  // namespace vexa::gameplay
