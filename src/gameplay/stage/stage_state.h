// The stage state: plays one stage of the list (or the playroom). It builds and loads the stage
// on entering, steps it one or more fixed steps a frame, draws it, takes the scripted progress and
// event screenshots, and hands the stage's result to the flow once (or closes the run after a
// recorded or replayed stage).
#pragma once

#include "gameplay/stage/stage_recorder.h"
#include "state/game_state.h"

#include <memory>
#include <string>
#include <vector>

namespace vexa {

namespace gameplay {
class Stage;
}

// How a stage state steps and when it takes its event shots; the run reads them once from the
// environment, tests fill their own.
struct StageStateSwitches {
    int simSteps = 1;              // VEXA_SIMSTEPS: steps a frame, at least 1
    float fixedDt = 0.0f;          // VEXA_FIXEDDT: above 0 replaces the frame's dt
    bool shotOn = false;           // VEXA_SHOT_ON is set
    std::string shotOnText;        // the event text it names
    std::vector<float> shotDelays; // VEXA_SHOT_AT: seconds after the event, sorted; "0" by default

    // The run's values, read on first use.
    static const StageStateSwitches& run();
    // Read from the environment now.
    static StageStateSwitches read();
};

// A new stage state for the named stage; the context is not read. The run hands down the
// recorder maker; without one no stage records or replays.
std::unique_ptr<GameState> makeStageState(GameContext& context, const std::string& stage);
std::unique_ptr<GameState> makeStageState(GameContext& context, const std::string& stage,
                                          gameplay::StageRecorderMaker recorders);
std::unique_ptr<GameState> makeStageState(GameContext& context, const std::string& stage,
                                          gameplay::StageRecorderMaker recorders, const StageStateSwitches& switches);

// The stage a stage state plays; null for any other state or before its stage is made.
gameplay::Stage* playingStage(GameState& state);

// The name part of an event shot's file: every character but letters and digits becomes "_".
std::string shotNamePart(const std::string& event);

}  // namespace vexa
