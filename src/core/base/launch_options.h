// LaunchOptions: the parsed command line of one run.
#pragma once

#include "core/base/update_config.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vexa {

struct LaunchOptions {
    std::filesystem::path assets;    // "--assets"
    std::filesystem::path settings;  // "--settings"
    std::string pipeline;            // "--pipeline"
    bool fullscreen = false;         // "--fullscreen"
    bool windowed = false;           // "--windowed"
    std::string state;               // "--state"; empty: "intro"
    std::string screenshotFile;      // "--screenshot" file
    int32_t finalFrame = 0;          // the last number of the "--screenshot" list
    std::vector<int32_t> shotFrames; // the numbers before it
    update::InstallResult install;   // the start-up install's result
};

// Fills out from the arguments after the program name; never fails. Its one message is a warning
// for a "--screenshot" that cannot end the run (no frame list, or a last frame below 1).
void parseCommandLine(int argc, char** argv, LaunchOptions& out);

}  // namespace vexa
