// The start-state factory: turns the name of "--state" (or "intro") into the run's first state.
#pragma once

#include "core/base/app_config.h"
#include "state/game_state.h"

#include <memory>
#include <string>

namespace vexa {

struct GameContext;

// The edition's makeState hook first; when it is unset or yields none, the built-in names.
std::unique_ptr<GameState> makeStartState(const AppConfig& config, GameContext& context, const std::string& name);

// "intro", "menu", "menu:graphics", "credits", "sandbox", "stage:<stage>[:<hero>]",
// "playroom[:<hero>]", "story:<n>", "demo_end"; none for any other name.
std::unique_ptr<GameState> makeBuiltInState(GameContext& context, const std::string& name);

}  // namespace vexa
