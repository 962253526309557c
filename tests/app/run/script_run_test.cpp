// A scripted stage in the demo edition: stage 4c's bulldozer takes the run's event shot when it
// first runs someone over, and the run closes.
#include "app/run/run_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa {
namespace {

using test::DemoRun;

TEST(ScriptRun, TheBulldozersFirstHitTakesTheShot) {
    DemoRun run;
    const auto result = run.run({"--state", "stage:stage4c"},
                                test::fixedStepEnv({{"VEXA_SHOT_ON", "bulldozer"}, {"VEXA_SHOT_DIR", "out"}}));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(test::pngSize(run.file("out/shot_bulldozer_0000.png")), std::make_pair(320u, 240u));
    const std::string log = run.log();
    EXPECT_EQ(test::missingInOrder(log, {"stage4c: bulldozer rig (420 frames)", "stage stage4c: start -> game",
                                         "stage4c: the bulldozer runs over ",
                                         "debug: shot out/shot_bulldozer_0000.png at 0.000 s after 'bulldozer'"}),
              "")
        << log;
}

}  // namespace
}  // namespace vexa
