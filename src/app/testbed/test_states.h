// The testbed's own states, reached through the edition's makeState hook: "test:clear" clears
// the screen, "test:next:<name>" asks for the state <name> at once.
#pragma once

#include "state/game_state.h"

#include <memory>
#include <string>

namespace vexa::testbed {

// The testbed state for the name, or none when the name is not one of them.
std::unique_ptr<GameState> makeTestState(GameContext& context, const std::string& name);

}  // namespace vexa::testbed
