// GameApp: one run of the game. Makes every service in a fixed order, enters the start state,
// runs the main loop and shuts down in the reverse order, saving the settings.
#pragma once

#include "core/base/app_config.h"
#include "core/base/launch_options.h"
#include "state/game_state.h"

#include <functional>
#include <memory>
#include <string>

namespace vexa {

struct GameContext;

class GameApp {
public:
    // The start-state factory: a state for the name, or none.
    using StartFactory = std::function<std::unique_ptr<GameState>(GameContext&, const std::string&)>;

    // 0 after a normal run, 1 when the run cannot start.
    int run(const LaunchOptions& options, const StartFactory& factory, const AppConfig& config);

    bool restart = false;  // the run asked for the executable to start again
};

}  // namespace vexa
