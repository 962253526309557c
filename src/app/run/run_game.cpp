#include "app/run/run_game.h"

#include "app/base/launch_options.h"
#include "app/base/log.h"
#include "app/crash/crash_handler.h"
#include "app/crash/file_access_trace.h"
#include "app/run/game_app.h"
#include "app/run/state_registry.h"
#include "app/state/state_factory.h"
#include "update/install.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <string>

namespace vexa {
namespace {

std::string logFileName(const std::string& name) {
    std::string file = name;
    std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return file + ".log";
}

// The process to wait for before an install: the value after the last "--update-wait".
unsigned updateWaitId(int argc, char** argv) {
    unsigned id = 0;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i - 1]) == "--update-wait") {
            id = unsigned(std::strtoul(argv[i], nullptr, 10));
        }
    }
    return id;
}

// The log name without its last four characters, followed by ".dmp".
std::string dumpFileName(const std::string& logName) {
    const std::string base = logName.size() < 4 ? logName : logName.substr(0, logName.size() - 4);
    return base + ".dmp";
}

}  // namespace

int runGame(int argc, char** argv, const AppConfig& config) {
    const std::string logName = logFileName(config.name);
    bool append = false;
    for (int i = 1; i < argc; ++i) {
        append = append || std::string(argv[i]) == "--update-wait";
    }
    logOpen(logName.c_str(), append);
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
                if (update::restartSelf(update::executablePath(), restartArgs, true)) {
                    return 0;
                }
            }
        }
    }
    const update::InstallResult install = options.install;
    parseCommandLine(argc, argv, options);
    options.install = install;
    registerStateMakers();

    try {
        GameApp app;
        auto factory = [&config](GameContext& context, const std::string& name) {
            return makeStartState(config, context, name);
        };
        const int code = app.run(options, factory, config);
        if (app.restart) {
            std::vector<std::string> args = restartArgs;
            if (std::find(args.begin(), args.end(), "--state") == args.end()) {
                args.push_back("--state");
                args.push_back("menu");
            }
            update::restartSelf(update::executablePath(), args, true);
        }
        return code;
    } catch (const std::exception& e) {
        logError("fatal: {}", e.what());
        return 2;
    }
}

}  // namespace vexa
