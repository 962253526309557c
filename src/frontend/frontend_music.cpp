/*
 * Switches the frontend's music track, with the level taken from the player's settings.
 */
#include "frontend/frontend_music.h"

#include "core/assets/assets.h"
#include "core/settings/settings.h"
#include "io/audio/audio.h"
#include "state/game_context.h"

namespace vexa::frontend {

void playFrontendMusic(GameContext& context, std::string_view name, bool loop) {
    if (context.audio == nullptr) {
        return;
    }
    // Stopping comes before the volume test, so the old track ends even when the new one stays
    // silent.
    context.audio->stopMusic();
    // Without settings the level is 10.
    const int volume = context.settings != nullptr ? context.settings->musicVolume : 10;
    if (volume == 0 || context.assets == nullptr) {
        return;
    }
    context.audio->setMusicLevel(volume);
    context.audio->playMusic(context.assets->musicPath(name), loop);
}

}  // namespace vexa::frontend
