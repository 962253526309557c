/*
 * Fills one StateMakers record with the functions that build each screen and stage, then hands it
 * over in a single call; no state is built here.
 */
#include "app/run/state_registry.h"

#include "state/state_makers.h"
#include "frontend/screens.h"
#include "gameplay/stage/stage_state.h"
#include "tools/recorder.h"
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
    // Each stage opens its replay or recording through the replay tool.
    makers.stage = [](GameContext& context, const std::string& stage) {
        // The recorder is opened when the stage code calls this inner function, not at
        // registration. The stage receives it as an owning StageRecorder pointer and needs no
        // knowledge of the replay tool.
        return makeStageState(context, stage, [](GameContext& c, const std::string& name) {
            return std::unique_ptr<gameplay::StageRecorder>(gameplay::Recorder::open(c, name));
        });
    };
    setStateMakers(std::move(makers));
}

}  // namespace vexa
