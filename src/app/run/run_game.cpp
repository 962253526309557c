/*
 * Takes the process from its first log line to its exit code. The log is named after the edition
 * and the dump after the log, so both are settled before anything else runs. A pending update is
 * installed before the command line is parsed, and when the new executable starts, this process
 * returns without running the game. Otherwise the state makers are registered, GameApp runs, and a
 * restart it asks for is started with the arguments kept from the beginning.
 */
#include "app/run/run_game.h"

#include "core/base/launch_options.h"
#include "core/base/log.h"
#include "core/crash/crash_handler.h"
#include "core/crash/file_access_trace.h"
#include "app/run/game_app.h"
#include "app/run/run_arguments.h"
#include "app/run/state_registry.h"
#include "state/state_factory.h"
#include "platform/process.h"
#include "update/install.h"

#include <exception>
#include <string>

namespace vexa {

int runGame(int argc, char** argv, const AppConfig& config) {
    const std::string logName = logFileName(config.name);
    bool append = false;
    for (int i = 1; i < argc; ++i) {
        append = append || std::string(argv[i]) == "--update-wait";
    }
    logOpen(logName.c_str(), append);
    ignoreBrokenPipes();  // the updater's connections report a closed peer as an error
    update::executablePath();  // read now: an install may move the running file later
    installFileTrace();
    installCrashHandler(dumpFileName(logName).c_str());
    crashTestIfAsked();

    const std::vector<std::string> restartArgs = update::argsWithout(argc, argv, "--update-wait", 1);
    LaunchOptions options;
    if (config.update.complete()) {
        const std::filesystem::path folder = update::installFolder();
        if (!folder.empty()) {
            options.install = update::installPending(folder, config.update, updateWaitId(argc, argv));
            if (options.install.code == 1) {
                logInfo("update: {} installed: the new executable starts", options.install.version);
                // If the new executable does not start, this process carries on into the game
                // instead of ending.
                if (update::restartSelf(update::executablePath(), restartArgs, true)) {
                    return 0;
                }
            }
        }
    }
    parseCommandLine(argc, argv, options);
    registerStateMakers();

    try {
        GameApp app;
        // Holding config by reference is enough: it belongs to the caller and outlives the run.
        auto factory = [&config](GameContext& context, const std::string& name) {
            return makeStartState(config, context, name);
        };
        const int code = app.run(options, factory, config);
        // The run's own code is returned whether or not the restart succeeds.
        if (app.restart) {
            update::restartSelf(update::executablePath(), restartArguments(restartArgs), true);
        }
        return code;
    } catch (const std::exception& e) {
        logError("fatal: {}", e.what());
        return 2;
    }
}

}  // namespace vexa
