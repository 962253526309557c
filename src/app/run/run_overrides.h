// The per-run overrides of the settings: the command line's pipeline and window mode and the
// edition's full-screen and picture rules, put in at start and taken back out before the save.
#pragma once

#include "core/base/app_config.h"
#include "core/base/launch_options.h"
#include "core/settings/settings.h"

#include <string>

namespace vexa {

struct RunOverrides {
    std::string pipelineFromFile;     // "renderPipeline" as read, before "--pipeline"
    bool fullscreenFromFile = false;  // "fullscreen" after the edition's rules, before the window mode
    bool windowed = false;            // "--windowed", or the start state runs in a window
};

// Applies the overrides to the freshly read settings and says what they replaced.
RunOverrides applyRunOverrides(Settings& settings, const LaunchOptions& options, const AppConfig& config);

// Takes the overrides back out, keeping what the player changed during the run.
void takeBackOverrides(Settings& settings, const LaunchOptions& options, const RunOverrides& overrides,
                       const std::string& pipelineAtStart);

}  // namespace vexa
