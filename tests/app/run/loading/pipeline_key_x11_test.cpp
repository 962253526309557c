// F9 on the X11 road: the testbed offers two pipelines and switches between them; the demo offers
// one and does nothing. Each key waits for the log line that shows the game has taken the keys
// before it, so a slow start or a slow pipeline build only makes the run longer.
#include "app/run/x11_game.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

class PipelineKeyX11 : public ::testing::Test {
protected:
    void SetUp() override {
        display = test::testXDisplay();
        if (display.empty()) {
            GTEST_SKIP() << "VEXA_TEST_XDISPLAY is not set";
        }
    }
    std::string display;
    test::TestbedRun run;
};

TEST_F(PipelineKeyX11, TwoOfferedPipelinesSwitchOnF9) {
    test::X11Game game(run, display);
    game.start("thevexa-testbed", {"--state", "test:clear"});
    ASSERT_TRUE(game.waitForLog("demo: heroes")) << run.log();
    EXPECT_TRUE(game.key("F9"));
    ASSERT_TRUE(game.waitForLog("render pipeline: loading")) << run.log();
    // xdotool's events all carry the time 0, and SDL takes a release followed at once by a press
    // of the same key at the same time for the keyboard's auto-repeat. The first F9's release is
    // still queued while the game switches, so a second F9 sent now would arrive as a repeat:
    // a screenshot key in between is seen only once the game has taken that release.
    EXPECT_TRUE(game.key("F12"));
    ASSERT_TRUE(game.waitForLog("screenshot shot000.png")) << run.log();
    EXPECT_TRUE(game.key("F9"));
    EXPECT_TRUE(game.waitForLog("render pipeline: classic", 2)) << run.log();
    const test::ProcessResult& result = game.stop();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string text = run.log();
    EXPECT_EQ(test::missingInOrder(text, {"render pipeline: classic", "demo: heroes", "render pipeline: loading",
                                          "render pipeline: classic", "frame time: "}),
              "")
        << text;
}

TEST_F(PipelineKeyX11, OneOfferedPipelineIgnoresF9) {
    test::X11Game game(run, display);
    game.start("thevexa-demo", {});
    ASSERT_TRUE(game.waitForLog("demo: heroes")) << run.log();
    // Each F9 is followed by a screenshot key, seen only once the game has taken the F9 (and its
    // release, so the next F9 is no auto-repeat).
    for (const char* shot : {"screenshot shot000.png", "screenshot shot001.png"}) {
        EXPECT_TRUE(game.key("F9"));
        EXPECT_TRUE(game.key("F12"));
        EXPECT_TRUE(game.waitForLog(shot)) << run.log();
    }
    const test::ProcessResult& result = game.stop();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string text = run.log();
    EXPECT_NE(text.find("demo: heroes"), std::string::npos) << text;
    EXPECT_EQ(test::countOf(text, "render pipeline: "), 1u) << text;
    EXPECT_EQ(text.find("loading screen"), std::string::npos) << text;
}

}  // namespace
}  // namespace vexa
