/*
 * Runs the testbed on its stage state and judges the run by its exit code, the size of the
 * screenshot and the order of lines in the log.
 */
#include "app/run/run_fixture.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

using test::missingInOrder;

// The testbed's stage state loads stage1, steps it past its 40-tick start and takes a picture.
TEST(StageTestState, LoadsStepsAndShowsTheStage) {
    test::TestbedRun run;
    // SDL's dummy audio driver needs no sound device, and VEXA_SEED supplies the 12345 that the
    // first expected log line names.
    const auto result = run.run({"--state", "test:stage:stage1:200", "--screenshot", "stage.png", "200"},
                                {{"SDL_AUDIODRIVER", "dummy"}, {"VEXA_MUTE", "1"}, {"VEXA_SEED", "12345"},
                                 {"VEXA_LOAD_TRACE", "1"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(test::pngSize(run.file("stage.png")), std::make_pair(320u, 240u));
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, {"stage stage1: seed 12345", "stage stage1: load - ", "stage stage1: checkpoint 0 (",
                                   "stage stage1 loaded: 8 props, 2 checkpoints, 3 lights, 1 heroes",
                                   "stage stage1: start -> game", "screenshot stage.png"}),
              "")
        << log;
}

}  // namespace
}  // namespace vexa
