// The description's ambient loops: the first looping voice follows the camera along z, and an
// entry bound to a prop stops with it.
#include "gameplay/stage/stage.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "gameplay/stage/stage_json.h"
#include "io/audio/audio.h"
#include "state/game_context.h"

#include <cmath>
#include <cstdlib>

namespace vexa::gameplay {

namespace {

// Returns a reference, so the empty fallback is static and outlives the call. A missing or wrongly
// typed "sounds" or "ambient" simply gives no entries to loop over.
const nlohmann::json& ambientEntries(const nlohmann::json& d) {
    static const nlohmann::json none = nlohmann::json::array();
    const nlohmann::json* sounds = memberOf(d, "sounds");
    if (!sounds || !sounds->is_object()) {
        return none;
    }
    const nlohmann::json* ambient = memberOf(*sounds, "ambient");
    return ambient && ambient->is_array() ? *ambient : none;
}


bool traceAmbient() {
    static EnvSwitch onSwitch("VEXA_TRACE_PROPANIM");
    const bool on = onSwitch.set();
    return on;
}

}  // namespace

// Every bound entry acts on the same voice, the first looping one, whichever entry names the prop.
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

void Stage::updateAmbientSounds() {
    if (!context->audio || loopingVoices.empty()) {
        return;
    }
    for (const nlohmann::json& entry : ambientEntries(description->description)) {
        const nlohmann::json* distance = entry.is_object() ? memberOf(entry, "distanceZ") : nullptr;
        // An entry without a checkpoint belongs to checkpoint 0. If several entries fit, the last
        // one decides volume and pan, as they all set the same voice.
        if (!distance || intOr(entry, "checkpoint", 0) != checkpoint) {
            continue;
        }
        // x is 0 when the camera's focus is level with the entry and falls with distance on either
        // side. For distanceZ 10 and focus 7.5, x is -2.5, giving volume -500 and pan -2500.
        const float x = -std::abs(jsonFloat(*distance) - camera.focus.z);
        const int volume = int(200.0f * x);
        const int pan = int(1000.0f * x);
        context->audio->setVoiceVolume(loopingVoices.front(), volume);
        context->audio->setVoicePan(loopingVoices.front(), pan);
        if (traceAmbient()) {
            logInfo("ambient {} volume {} pan {} (view z {:.2f})", stringOr(entry, "file", ""), volume, pan, camera.focus.z);
        }
    }
}

}  // namespace vexa::gameplay
