// Stage 1b in the demo edition (no overlay: the helicopter flies its scene's motion): started near
// the end of its flight with Roger told to jump at once, the helicopter descends, lands and hands
// him his jump down; he lands, traced every frame, and the run closes on the shots of the moment.
#include "app/run/run_fixture.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vexa {
namespace {

using test::DemoRun;

// The stage clock of every "roger trace" line, in order.
std::vector<double> traceTimes(const std::string& log) {
    std::vector<double> times;
    const std::regex line("roger trace t=([0-9.]+) ");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
        times.push_back(std::stod((*it)[1].str()));
    }
    return times;
}

TEST(HelicopterRun, TheHelicopterLandsAndRogerJumpsDown) {
    DemoRun run;
    const auto result = run.run({"--state", "stage:stage1b"},
                                test::fixedStepEnv({{"VEXA_CHOPPER_FROM", "1040"},
                                                    {"VEXA_ROGER_JUMPS", "1"},
                                                    {"VEXA_TRACE_ROGER", "every"},
                                                    {"VEXA_SHOT_ON", "roger lands"},
                                                    {"VEXA_SHOT_AT", "0,1.5"},
                                                    {"VEXA_SHOT_DIR", "out"}}),
                                180);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_EQ(test::missingInOrder(log, {"stage1b: helicopter rig (1110 frames)",
                                         "stage1b: helicopter sound ha1stage1b.wav looping", "stage1b: boss status 1 (frame ",
                                         "stage1b: helicopter landed", "stage1b: boss status 2 (frame 1110)",
                                         "roger lands at (", ") (pelvis was (", "debug: shot out/shot_roger_lands_0000.png",
                                         "debug: shot out/shot_roger_lands_1500.png"}),
              "")
        << log;
    std::smatch descent;
    ASSERT_TRUE(std::regex_search(log, descent, std::regex("stage1b: boss status 1 \\(frame ([0-9]+)\\)"))) << log;
    EXPECT_GE(std::stoi(descent[1].str()), 1050);
    // A trace line every frame of the stage (the clock is printed to 0.01 s): as many lines as
    // 0.0125 s steps in their span, none a step apart from the last.
    const std::vector<double> times = traceTimes(log);
    ASSERT_GT(times.size(), 300u) << log;
    for (size_t i = 1; i < times.size(); ++i) {
        ASSERT_GT(times[i] - times[i - 1], 0.0049) << i;
        ASSERT_LT(times[i] - times[i - 1], 0.0251) << i;
    }
    EXPECT_NEAR(double(times.size() - 1), (times.back() - times.front()) / 0.0125, 1.5);
    EXPECT_EQ(test::pngSize(run.file("out/shot_roger_lands_0000.png")), std::make_pair(320u, 240u));
    EXPECT_EQ(test::pngSize(run.file("out/shot_roger_lands_1500.png")), std::make_pair(320u, 240u));
}

}  // namespace
}  // namespace vexa
