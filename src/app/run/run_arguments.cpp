/*
 * Plain string and list work on the values handed in; no file is opened and no process is touched.
 */
#include "app/run/run_arguments.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace vexa {

std::string logFileName(const std::string& editionName) {
    std::string file = editionName;
    std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return file + ".log";
}

std::string dumpFileName(const std::string& logName) {
    // A name under four characters is kept whole, because the subtraction would wrap around: "abc"
    // gives "abc.dmp", "game.log" gives "game.dmp".
    const std::string base = logName.size() < 4 ? logName : logName.substr(0, logName.size() - 4);
    return base + ".dmp";
}

unsigned updateWaitId(int argc, char** argv) {
    unsigned id = 0;
    // Starting at 2 skips the program name, and a trailing flag without a value is ignored.
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i - 1]) == "--update-wait") {
            id = unsigned(std::strtoul(argv[i], nullptr, 10));
        }
    }
    return id;
}

std::vector<std::string> restartArguments(std::vector<std::string> args) {
    if (std::find(args.begin(), args.end(), "--state") == args.end()) {
        args.push_back("--state");
        args.push_back("menu");
    }
    return args;
}

}  // namespace vexa
