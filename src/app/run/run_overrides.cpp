/*
 * Changes the settings for one run and afterwards puts back what the run replaced.
 * applyRunOverrides records the old values in RunOverrides, and takeBackOverrides needs that
 * record together with the same options. The edition's widescreen and picture rules are not
 * recorded, so their values stay in the settings.
 */
#include "app/run/run_overrides.h"

#include "core/base/log.h"

namespace vexa {
namespace {

// The start state begins with one of the edition's non-empty windowed prefixes.
bool stateRunsWindowed(const std::string& state, const AppConfig& config) {
    for (const std::string& prefix : config.windowedStates) {
        // An empty prefix is skipped because it would match every state.
        if (!prefix.empty() && state.compare(0, prefix.size(), prefix) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

RunOverrides applyRunOverrides(Settings& settings, const LaunchOptions& options, const AppConfig& config) {
    RunOverrides overrides;
    // Settings named in the options switch off the full-screen and widescreen rules, but not the
    // fixed picture.
    const bool settingsGiven = !options.settings.empty();
    overrides.pipelineFromFile = settings.renderPipeline;
    if (!options.pipeline.empty()) {
        settings.renderPipeline = options.pipeline;
    }
    if (config.fullscreenFirstRun && !settingsGiven && !settings.hadFullscreenWidth) {
        settings.fullscreen = true;
    }
    if (config.forceWidescreen && !settingsGiven) {
        settings.widescreen = true;
    }
    if (config.fixedPicture) {
        const Settings fresh;
        settings.brightness = fresh.brightness;
        settings.contrast = fresh.contrast;
    }
    // Read after the first-run rule so that its full screen survives: with "--windowed" the record
    // holds true, the run uses false, and true is put back.
    overrides.fullscreenFromFile = settings.fullscreen;
    const bool byState = stateRunsWindowed(options.state, config);
    overrides.windowed = options.windowed || byState;
    if (options.fullscreen && !overrides.windowed) {
        settings.fullscreen = true;
    }
    if (overrides.windowed) {
        settings.fullscreen = false;
        if (!options.windowed) {
            logInfo("window: {} runs in a window (AppConfig::windowedStates)", options.state);
        }
    }
    return overrides;
}

void takeBackOverrides(Settings& settings, const LaunchOptions& options, const RunOverrides& overrides,
                       const std::string& pipelineAtStart) {
    // A pipeline that differs from the one at start was changed during the run and is kept.
    if (!options.pipeline.empty() && settings.renderPipeline == pipelineAtStart) {
        settings.renderPipeline = overrides.pipelineFromFile;
    }
    if (options.fullscreen && settings.fullscreen) {
        settings.fullscreen = overrides.fullscreenFromFile;
    }
    if (overrides.windowed && !settings.fullscreen) {
        settings.fullscreen = overrides.fullscreenFromFile;
    }
}

}  // namespace vexa
