// The start-up's small decisions, kept apart from the services so each can be checked alone:
// the gameplay changes and their line, the demo line, the warm-up budget.
#pragma once

#include "core/base/app_config.h"
#include "core/base/gameplay_changes.h"

#include <string>

namespace vexa {

// The edition's changes with the environment's overrides: noChanges (VEXA_NO_GAMEPLAY_CHANGES
// set) turns every change off; offList (VEXA_GAMEPLAY_OFF, null when unset) names changes to turn
// off, separated by commas.
GameplayChanges gameplayChangesFor(const GameplayChanges& edition, bool noChanges, const char* offList);

// "gameplay changes: ..." with a piece for each change that is on; empty when none is.
std::string gameplayChangesLine(const GameplayChanges& changes);

// "demo: heroes MA--, 1 players, network off, ends after stage1b, moves before -".
std::string demoLine(const AppConfig::DemoConfig& demo, int maxPlayers);

// VEXA_MENU_WARM_MS (null when unset) as a decimal number, else 1e9 for a screenshot run, else 6.
float warmBudgetMs(const char* menuWarmMs, bool screenshotRun);

}  // namespace vexa
