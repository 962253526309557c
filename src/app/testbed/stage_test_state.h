// The testbed state "test:stage:<stage>[:<steps>]": a one-player game of max on the stage, loaded
// as a stage state loads it, stepped by one 0.0125 s step a frame up to <steps> (every frame
// without it) and then only drawn, so that a screenshot past the steps is the same on every run
// under a fixed VEXA_SEED.
#pragma once

#include "state/game_state.h"

#include <memory>
#include <string>

namespace vexa::testbed {

// The stage test state for a "test:stage:" name, or none for any other name.
std::unique_ptr<GameState> makeStageTestState(const std::string& name);

}  // namespace vexa::testbed
