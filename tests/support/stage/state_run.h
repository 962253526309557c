// StateRun: a stage state on the headless services, entered with the test's switches and
// recorder maker and driven frame by frame; the flow's next states are stand-ins that only say
// which they are.
#pragma once

#include "support/stage/headless_services.h"

#include "gameplay/stage/stage.h"
#include "gameplay/stage/stage_state.h"
#include "state/state_makers.h"

#include <memory>
#include <string>

namespace vexa::test {

// What the flow makes next: a state that only says which it is.
class NextState : public GameState {
public:
    explicit NextState(const char* which) : which_(which) {}
    const char* name() const override { return which_; }
    void enter(GameContext&) override {}
    void exit(GameContext&) override {}
    void update(GameContext&, float, float) override {}
    void render(GameContext&) override {}

private:
    const char* which_;
};

class StateRun {
public:
    explicit StateRun(const StageStateSwitches& switches, const std::string& stage = "stage1",
                      gameplay::StageRecorderMaker recorders = {}) {
        StateMakers makers;
        makers.menu = [] { return std::make_unique<NextState>("menu"); };
        makers.stage = [](GameContext&, const std::string&) { return std::make_unique<NextState>("stage"); };
        setStateMakers(std::move(makers));
        services.context.game.stageIndex = 0;  // stage1 in the list
        state = makeStageState(services.context, stage, std::move(recorders), switches);
        state->enter(services.context);
    }
    ~StateRun() { state->exit(services.context); }

    // n frames of dt seconds: the input's update and the state's, and with draw its render.
    void frames(int n, float dt = 0.02f, bool draw = false) {
        for (int i = 0; i < n; ++i) {
            services.input.update();
            state->update(services.context, dt, dt / 0.0125f);
            if (draw) {
                services.renderWorld.clear();
                state->render(services.context);
            }
        }
    }
    const gameplay::Stage& stage() { return *playingStage(*state); }

    HeadlessServices services;
    std::unique_ptr<GameState> state;
};

}  // namespace vexa::test
