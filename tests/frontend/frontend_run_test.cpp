// The screens in a running game: the testbed or the demo edition as a child process.
#include "app/run/run_fixture.h"

#include <gtest/gtest.h>

namespace vexa::test {
namespace {

// A 640 x 480 window at 60 frames a second, as the screens are laid out.
struct ScreenRun : testing::Test {
    TestbedRun run;
    void SetUp() override {
        run.writeSettings(R"({"windowWidth": 640, "windowHeight": 480, "frameRateCap": 60, "vsync": false})");
    }
};

TEST_F(ScreenRun, TheDemoEndsAfterChapterZero) {
    const auto result = run.run({"--state", "story:0"}, {{"VEXA_AUTOPLAY", "1"}, {"VEXA_QUIT_ON", "demo_end"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, {"flow: the demo ends after chapter 0", "state -> demo_end"}), "") << log;
}

TEST_F(ScreenRun, WithoutTheDemoChapterZeroGoesOnToTheStage) {
    const auto result = run.run({"--state", "story:0"}, {{"VEXA_AUTOPLAY", "1"},
                                                          {"VEXA_QUIT_ON", "stage"},
                                                          {"VEXA_TESTBED_EDITION", "nodemo"}},
                                120);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_EQ(log.find("flow: the demo ends"), std::string::npos) << log;
    EXPECT_EQ(log.find("state -> demo_end"), std::string::npos) << log;
    EXPECT_NE(log.find("state -> stage"), std::string::npos) << log;
}

}  // namespace
}  // namespace vexa::test
