#include "app/run/state_registry.h"

#include "state/state_makers.h"
#include "frontend/screens.h"
#include "gameplay/stage/stage_state.h"
#include "tools/sandbox_state.h"

namespace vexa {

void registerStateMakers() {
    StateMakers makers;
    makers.intro = frontend::makeIntroState;
    makers.menu = frontend::makeMenuState;
    makers.graphicsMenu = frontend::makeGraphicsMenuState;
    makers.credits = frontend::makeCreditsState;
    makers.closingCredits = frontend::makeClosingCredits;
    makers.story = frontend::makeStoryState;
    makers.demoEnd = frontend::makeDemoEndState;
    makers.sandbox = []() -> std::unique_ptr<GameState> { return std::make_unique<SandboxState>(); };
    makers.stage = makeStageState;
    setStateMakers(std::move(makers));
}

}  // namespace vexa
