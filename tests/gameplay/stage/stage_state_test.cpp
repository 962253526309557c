/*
 * Checks how the stage state turns frames into simulation steps and how it leaves a stage. The
 * switches give the steps a frame, the fixed dt and the shot delays; StateRun feeds frames to the
 * state, and the tests read the stage's step counter and clock. A recording and a pending shot
 * bring the count down to one step a frame, and a replay that is over brings it to none. An ended
 * or failed stage shows in the log and in the context's nextState and quit.
 */
#include "support/stage/state_run.h"
#include "support/stage/test_recorder.h"
#include "support/test_support.h"

#include "gameplay/stage/stage.h"
#include "gameplay/stage/stage_state.h"
#include "gameplay/stage/stage_switches.h"
#include "state/state_makers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vexa::test {
namespace {

using namespace vexa::gameplay;

// The mode is captured by value, so the maker stays usable after this function returns; each call
// hands out a recorder of its own.
StageRecorderMaker recorderOf(TestRecorder::Mode mode) {
    return [mode](GameContext&, const std::string&) { return std::make_unique<TestRecorder>(mode); };
}

TEST(StageStateSwitches, TheStepsAFrameAndTheShotDelays) {
    struct Case {
        const char* simSteps;
        int steps;
    };
    // Only the positive number is taken as it is: zero, a negative, text and an unset variable all
    // fall back to one step.
    for (const Case& c : {Case{"0", 1}, Case{"-3", 1}, Case{"x", 1}, Case{"4", 4}, Case{nullptr, 1}}) {
        ScopedEnv steps("VEXA_SIMSTEPS", c.simSteps);
        EXPECT_EQ(StageStateSwitches::read().simSteps, c.steps) << (c.simSteps ? c.simSteps : "unset");
    }
    {
        // The empty parts are dropped and the delays sorted, so "2.5,0.5,," gives 0.5 and 2.5.
        // With the variable unset there is still one shot, with delay 0.
        ScopedEnv at("VEXA_SHOT_AT", "2.5,0.5,,");
        EXPECT_EQ(StageStateSwitches::read().shotDelays, (std::vector<float>{0.5f, 2.5f}));
    }
    ScopedEnv none("VEXA_SHOT_AT", nullptr);
    EXPECT_EQ(StageStateSwitches::read().shotDelays, (std::vector<float>{0.0f}));
    // The space and the exclamation mark each become an underscore, so the event's text can be
    // part of a file name.
    EXPECT_EQ(shotNamePart("boss dies!"), "boss_dies_");
    EXPECT_EQ(shotNamePart("checkpoint 0 exit"), "checkpoint_0_exit");
}

TEST(StageStateRun, StepsAFrameAndAFixedStep) {
    {
        StageStateSwitches four;
        four.simSteps = 4;
        four.fixedDt = 0.0125f;
        StateRun run(four);
        // 3 frames of 4 steps make 12 steps, and the clock counts the fixed 0.0125 s for each:
        // 0.15 s whatever the frames' own dt.
        run.frames(3);
        EXPECT_EQ(run.stage().stepCounter, 12);
        EXPECT_FLOAT_EQ(run.stage().world.stageClock, 12 * 0.0125f);
    }

    StageStateSwitches frameDt;
    frameDt.fixedDt = -1.0f;  // keeps the frame's dt
    StateRun plain(frameDt);
    plain.frames(2, 0.02f);
    EXPECT_EQ(plain.stage().stepCounter, 2);
    EXPECT_FLOAT_EQ(plain.stage().world.stageClock, 0.04f);
}

TEST(StageStateRun, TheStageEndingMidFrameStopsTheSteps) {
    ScopedEnv at("VEXA_CHECKPOINT", "1");  // the last street: at its end at once
    ScopedEnv empty("VEXA_NO_ENEMIES", "1");  // its thugs would hold the exit
    StageStateSwitches four;
    four.simSteps = 4;
    four.fixedDt = 0.0125f;
    LogCapture log;
    StateRun run(four);
    int frames = 0;
    // The limit keeps the test from hanging if the stage does not end: 400 frames of 4 steps are
    // 20 s of stage time.
    while (!run.stage().ended && frames < 400) {
        run.frames(1);
        ++frames;
    }
    ASSERT_TRUE(run.stage().ended);
    const int steps = run.stage().stepCounter;
    EXPECT_NE(steps % 4, 0);  // the end fell inside a frame
    // Frames after the end must neither step the stage nor report it again, which the two log
    // counts of 1 below check.
    run.frames(5);
    EXPECT_EQ(run.stage().stepCounter, steps);
    EXPECT_EQ(log.count("stage stage1: finished, result 1 -> flow::afterStage (summary: sim "), 1u);
    EXPECT_EQ(log.count("flow: stage1 ended with result 1"), 1u);
    ASSERT_NE(run.services.context.nextState, nullptr);
    EXPECT_STREQ(run.services.context.nextState->name(), "stage");
    EXPECT_FALSE(run.services.context.quit);
}

TEST(StageStateRun, ARecordingRunsOneStepAFrame) {
    StageStateSwitches eight;
    eight.simSteps = 8;
    eight.fixedDt = 0.0125f;
    StateRun run(eight, "stage1", recorderOf(TestRecorder::Mode::Recording));
    // The recorder overrides both switches: 3 steps of 1/60 s make 0.05 s, where 8 steps a frame
    // would have made 24.
    run.frames(3);
    EXPECT_EQ(run.stage().stepCounter, 3);
    EXPECT_FLOAT_EQ(run.stage().world.stageClock, 3.0f / 60.0f);
}

TEST(StageStateRun, AReplayThatIsOverQuitsOnceWithoutTheFlow) {
    LogCapture log;
    StageStateSwitches eight;
    eight.simSteps = 8;
    StateRun run(eight, "stage1", recorderOf(TestRecorder::Mode::ReplayOver));
    // The state asks to quit before a step runs, and no next state is chosen since the flow is not
    // asked.
    run.frames(3);
    EXPECT_EQ(run.stage().stepCounter, 0);
    EXPECT_TRUE(run.services.context.quit);
    EXPECT_EQ(run.services.context.nextState, nullptr);
    EXPECT_FALSE(log.contains("flow: "));
}

TEST(StageStateRun, AFailedLoadGoesToTheMenuOnce) {
    LogCapture log;
    StateRun run(StageStateSwitches{}, "nosuchstage");
    // Several frames, because the failed load must reach the flow once and not again on each
    // frame.
    run.frames(3);
    EXPECT_TRUE(log.contains("stage nosuchstage: load failed"));
    EXPECT_EQ(log.count("flow: "), 1u);
    EXPECT_TRUE(log.contains(" ended with result 2"));
    ASSERT_NE(run.services.context.nextState, nullptr);
    EXPECT_STREQ(run.services.context.nextState->name(), "menu");
    EXPECT_EQ(run.stage().stepCounter, 0);
    // Emptied first, so that an instance found afterwards could only come from rendering the
    // failed stage.
    run.services.renderWorld.clear();
    run.state->render(run.services.context);
    EXPECT_TRUE(run.services.renderWorld.meshInstances.empty());
}

TEST(StageStateRun, AShotEventLetsOneStepRunAFrame) {
    StageStateSwitches shots;
    shots.simSteps = 8;
    shots.fixedDt = 0.0125f;
    shots.shotOn = true;
    shots.shotOnText = "boss dies!";
    shots.shotDelays = {0.0f, 0.05f};
    TempDir dir;
    ScopedEnv where("VEXA_SHOT_DIR", (dir / "out").c_str());
    LogCapture log;
    StateRun run(shots);
    // No event has come yet, so the first frame still runs all 8 steps.
    run.frames(1);
    EXPECT_EQ(run.stage().stepCounter, 8);
    Stage& stage = *playingStage(*run.state);
    // From here on each frame runs a single step, which lets a shot fall on the step where its
    // delay is due: the counter goes from 8 to 9.
    stage.world.shotTime = stage.world.stageClock;  // as the event hook does at "boss dies!"
    run.frames(1);
    EXPECT_EQ(run.stage().stepCounter, 9);
    EXPECT_EQ(run.services.context.screenshotRequest, (dir / "out" / "shot_boss_dies__0000.png").string());
    // The test names the folder "out" but does not make it; taking the shot does.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "out"));
    EXPECT_FALSE(run.services.context.quit);
    // Four more steps put the clock 5 * 0.0125 = 0.0625 s past the event, beyond the second delay
    // of 0.05 s. The name carries the delay in milliseconds, 0050, and the last shot asks to quit.
    run.frames(4);
    EXPECT_EQ(run.services.context.screenshotRequest, (dir / "out" / "shot_boss_dies__0050.png").string());
    EXPECT_TRUE(run.services.context.quit);
    EXPECT_EQ(log.count("debug: shot "), 2u);
}

}  // namespace
}  // namespace vexa::test
