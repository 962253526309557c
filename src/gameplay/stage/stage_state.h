// The stage state: plays one stage of the list (or the playroom) and reports its result to the
// flow. This first form has no stage to play yet: it says so and goes back to the menu.
#pragma once

#include "state/game_state.h"

#include <memory>
#include <string>

namespace vexa {

// A new stage state for the named stage; the context is not read.
std::unique_ptr<GameState> makeStageState(GameContext& context, const std::string& stage);

}  // namespace vexa
