#include "app/run/run_game.h"

#include "app/base/launch_options.h"
#include "app/base/log.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <string>

namespace vexa {

int runGame(int argc, char** argv, const AppConfig& config) {
    std::string logName = config.name;
    std::transform(logName.begin(), logName.end(), logName.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    logName += ".log";
    bool append = false;
    for (int i = 1; i < argc; ++i) {
        append = append || std::string(argv[i]) == "--update-wait";
    }
    logOpen(logName.c_str(), append);
    try {
        LaunchOptions options;
        parseCommandLine(argc, argv, options);
        logInfo("{}: the game loop is not built yet", config.title);
        return 0;
    } catch (const std::exception& e) {
        logError("fatal: {}", e.what());
        return 2;
    }
}

}  // namespace vexa
