// The testbed state "test:model:<group>/<name>": shows one model of the asset index at rest,
// framed by its bounds, for screenshot tests of the model path. A model that does not load makes
// the run's exit code 1.
#pragma once

#include "state/game_state.h"

#include <memory>
#include <string>

namespace vexa::testbed {

// The model state for a "test:model:" name, or none for any other name.
std::unique_ptr<GameState> makeModelTestState(const std::string& name);

}  // namespace vexa::testbed
