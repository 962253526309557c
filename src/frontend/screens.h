// The frontend's screens as the factory and the flow make them: intro, menu, story, credits and
// the demo's end.
#pragma once

#include "state/game_state.h"

#include <memory>

namespace vexa {
struct GameContext;
}

namespace vexa::frontend {

std::unique_ptr<GameState> makeIntroState();
// Clears the close-after-credits flag, then a menu in its normal mode.
std::unique_ptr<GameState> makeMenuState();
// Clears the close-after-credits flag, then a menu opened on its graphics options.
std::unique_ptr<GameState> makeGraphicsMenuState();
// The credits roll; the close-after-credits flag is left as it is.
std::unique_ptr<GameState> makeCreditsState();
// Sets the close-after-credits flag, then the credits roll: when it ends the game closes.
std::unique_ptr<GameState> makeClosingCredits();
// The story screen of a chapter, clamped to 0..5.
std::unique_ptr<GameState> makeStoryState(int chapter);
std::unique_ptr<GameState> makeDemoEndState();

// The close-after-credits flag: whether the game closes when a credits roll ends.
void setCloseAfterCredits(bool close);
bool closeAfterCredits();

}  // namespace vexa::frontend
