// runGame: the one call of the program entry. Opens the log, installs the crash handler and the
// file trace, hands over to the updater, parses the command line and runs the game.
#pragma once

#include "core/base/app_config.h"

namespace vexa {

// Returns the process exit code: 0 normally, 1 when the run cannot start, 2 after an exception.
int runGame(int argc, char** argv, const AppConfig& config);

}  // namespace vexa
