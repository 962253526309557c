// The bot in the editions' executables: the demo plays stage1 through by itself, the testbed's
// stuck stage ends with the report and exit code 0, and a warp comes 10 s into play.
#include "app/run/run_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>

namespace vexa {
namespace {

using test::missingInOrder;
using test::DemoRun;
using test::TestbedRun;

std::map<std::string, std::string> botEnv(const std::map<std::string, std::string>& more = {}) {
    return test::runEnv({{"SDL_AUDIODRIVER", "dummy"},
                         {"VEXA_MUTE", "1"},
                         {"VEXA_AUTOPLAY", "1"},
                         {"VEXA_SEED", "4242"},
                         {"VEXA_FIXEDDT", "0.0125"},
                         {"VEXA_SIMSTEPS", "8"}},
                        more);
}

// From the hero's own start, taking his blows: each street is cleared of its enemies before the
// bot walks on to its exit.
TEST(AutoplayRun, TheDemoPlaysStage1Through) {
    DemoRun run;
    const auto result = run.run({"--state", "stage:stage1"}, botEnv({{"VEXA_QUIT_AFTER", "stage1"}}));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, {"stage stage1: seed 4242 (autoplay)", "hero max (player 1) created at (0.50,0.10,0.00)",
                                   "stage stage1: start -> game", "stage stage1: checkpoint 0 cleared",
                                   "stage stage1: checkpoint 0 exit to 1", "stage stage1: checkpoint 1 cleared",
                                   "stage stage1: end (last checkpoint passed)",
                                   "stage stage1: finished, result 1 -> flow::afterStage ("}),
              "")
        << log;
    EXPECT_EQ(log.find("autoplay FAILED"), std::string::npos) << log;
}

TEST(AutoplayRun, TheStuckStageEndsWithItsReportAndExitCode0) {
    TestbedRun run;
    const auto result = run.run({"--state", "test:stage:autoplay_stuck"}, botEnv());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_TRUE(std::regex_search(log, std::regex("\\[ERROR\\] autoplay FAILED: P1 stuck: no progress for 25 s towards the "
                                                  "checkpoint exit \\(no route: out of reach\\) at \\([-0-9.]+,[-0-9.]+,"
                                                  "[-0-9.]+\\) checkpoint 0 t=[0-9.]+\n")))
        << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("\\[ERROR\\] autoplay FAILED detail: stage autoplay_stuck ck 0 hero "
                                                  "[-0-9.,]+ state \\w+ goal 20.00,0.00,0.00 reached false route( "
                                                  "[-0-9.]+,[-0-9.]+,[-0-9.]+,(true|false))*\n")))
        << log;
    EXPECT_EQ(log.find("autoplay FAILED: ", log.find("autoplay FAILED detail") + 1), std::string::npos)
        << "one report";
}

TEST(AutoplayRun, AWarpComes10SecondsIntoPlay) {
    DemoRun run;
    const auto result =
        run.run({"--state", "stage:stage1"}, botEnv({{"VEXA_QUIT_AFTER", "stage1"}, {"VEXA_AUTOPLAY_WARP", "10"}}));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    std::smatch warp;
    ASSERT_TRUE(std::regex_search(log, warp,
                                  std::regex("autoplay: warp P1 to \\([-0-9.]+,[-0-9.]+,[-0-9.]+\\) at checkpoint "
                                             "([0-9]) t=([0-9.]+)")))
        << log;
    // The period runs from the start of play (1.6 s of stage time) or from the entry into the
    // warp's checkpoint, whichever is later.
    std::smatch entry;
    const std::string before = log.substr(0, size_t(warp.position(0)));
    ASSERT_TRUE(std::regex_search(before, entry, std::regex("stage stage1: checkpoint " + warp[1].str() + " \\(.* t=([0-9.]+)")))
        << log;
    const float from = std::max(1.6f, std::stof(entry[1].str()));
    EXPECT_NEAR(std::stof(warp[2].str()) - from, 10.0f, 0.2f) << log;
}

// A new game as the menu starts it, played by the bot with a fixed seed through stage1 and the
// yard: the yard ends the first chapter, the story map tallies the points and the demo ends there,
// back to the menu. The run is bounded by its frames: the capped frame rate leaves the screens
// that wait in seconds well inside them.
TEST(AutoplayRun, ANewGameReachesTheDemoEndThroughBothStages) {
    TestbedRun run;
    run.writeSettings(R"({"windowWidth": 320, "windowHeight": 240, "vsync": false, "frameRateCap": 240})");
    const auto result = run.run({"--state", "test:new-game:0", "--screenshot", "end.png", "6500"}, botEnv(), 600);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, {"flow: new game (1 players) at stage1", "stage stage1: finished (next)",
                                   "flow: stage1 ended with result 1", "stage stage1b: seed 4242 (autoplay)",
                                   "stage stage1b: boss music", "stage stage1b: end (boss section cleared)",
                                   "stage stage1b: finished (chapterEnd)", "flow: stage1b ended with result 4",
                                   "story: chapter 0 (0 images) (auto-advance)", "flow: the demo ends after chapter 0",
                                   "demo: the end (", "demo: back to the menu", "state -> menu"}),
              "")
        << log;
    EXPECT_EQ(log.find("autoplay FAILED"), std::string::npos) << log;
    EXPECT_EQ(log.find("cannot stream"), std::string::npos) << log;
    EXPECT_EQ(log.find("no StageDef"), std::string::npos) << log;
}

}  // namespace
}  // namespace vexa
