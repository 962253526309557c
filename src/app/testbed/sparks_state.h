// The testbed's "test:sparks" state: a spark fountain bouncing on the floor and a keyed sprite
// flash beside it, for screenshots of the effects.
#pragma once

#include "state/game_state.h"

#include <memory>

namespace vexa::testbed {

std::unique_ptr<GameState> makeSparksState();

}  // namespace vexa::testbed
