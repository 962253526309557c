// "test:load:<ms>[:<stage>]": a state that loads slowly on purpose. In its second update it
// names the stage as the one being loaded (none without a stage) and feeds the loading page for
// <ms> milliseconds; in the update after that it asks for "test:clear". "test:load-now:..." loads
// in its first update, so a start state's load ends in the run's first frame.
#pragma once

#include "state/game_state.h"

#include <memory>
#include <string>

namespace vexa::testbed {

// The state for a "test:load:" name, or none for other names.
std::unique_ptr<GameState> makeSlowLoadState(const std::string& name);

}  // namespace vexa::testbed
