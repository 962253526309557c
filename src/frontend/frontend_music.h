// The music start of the frontend screens, which honours the player's music volume.
#pragma once

#include <string_view>

namespace vexa {
struct GameContext;
}

namespace vexa::frontend {

// Stops the music; unless the music volume is 0, plays the named track at that level.
void playFrontendMusic(GameContext& context, std::string_view name, bool loop);

}  // namespace vexa::frontend
