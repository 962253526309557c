/*
 * Fills the shared context: queues the next state, turns a shot name into the path to write, and
 * takes over the edition's values.
 */
#include "state/game_context.h"

#include "state/shots_folder.h"

#include <algorithm>

namespace vexa {

void GameContext::setNextState(std::unique_ptr<GameState> state) {
    nextState = std::move(state);
}

void GameContext::requestShot(const std::string& name) {
    const std::string path = nextShotPath(name);
    // An empty path means numbered shots are off; an earlier request then stays as it is.
    if (!path.empty()) {
        screenshotRequest = path;
    }
}

void GameContext::copyConfig(const AppConfig& config) {
    corpseFade = config.corpseFade;
    corpseShade = config.corpseShade;
    // This pointer and detailOption point into config itself, so config must outlive their use
    // through the context.
    graphicsOptions = config.graphicsOptions.empty() ? nullptr : &config.graphicsOptions;
    const bool detailOffered = !config.detailOption.label.empty() && config.detailOption.choices;
    detailOption = detailOffered ? &config.detailOption : nullptr;
    displayModes = config.displayModes;
    forceWidescreen = config.forceWidescreen;
    fixedPicture = config.fixedPicture;
    menuTweenScale = config.menuTweenScale;
    optionPanels = config.optionPanels;
    maxPlayers = std::clamp<int32_t>(config.maxPlayers, 1, 4);
    demo = config.demo;
    creditsLines = config.creditsLines;
    introSplashes = config.introSplashes;
    menuPicture = config.menuPicture;
}

}  // namespace vexa
