// The full edition played by the bot from a new game to its end: every stage of the list in
// order, each chapter's story after its last stage, the last chapter's pictures and credits roll,
// then the menu.
#include "app/run/run_fixture.h"
#include "state/flow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vexa {
namespace {

using test::missingInOrder;
using test::TestbedRun;

// The story screen's shots ending in suffix (VEXA_SHOTS numbers them "NNN_<name>.png").
bool shotTaken(const std::filesystem::path& folder, const std::string& suffix) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return true;
        }
    }
    return false;
}

// What the log says, in order, when every stage is cleared: its seed, its end, the flow's
// result (4 where a chapter ends, else 1) and the chapter's story.
std::vector<std::string> wholeGameLines() {
    std::vector<std::string> lines = {"flow: new game (1 players) at stage1"};
    for (const std::string& stage : flow::stageList()) {
        const int chapter = flow::chapterOfStage(stage);
        lines.push_back("stage " + stage + ": seed 4242 (autoplay)");
        lines.push_back("stage " + stage + ": finished (" + (chapter >= 0 ? "chapterEnd" : "next") + ")");
        lines.push_back("flow: " + stage + " ended with result " + (chapter >= 0 ? "4" : "1"));
        if (chapter >= 0) {
            lines.push_back("story: chapter " + std::to_string(chapter) + " (");
        }
    }
    lines.push_back("state -> menu");
    return lines;
}

// Steps of 12.5 ms, 32 a frame, at a cap of 240 frames a second: the stages take about 3000
// frames, and the story screens, whose step is the frame's time times 32 at most 0.1 s, about
// 2600 more whatever the machine's load. The run ends when the menu comes, or at the frame bound.
// It takes about 35 s on a quiet machine and about 260 s in the sanitizer build: its time limit
// stands above both, below the folder's 600 s.
TEST(FullEditionRun, ANewGamePlaysEveryStageAndChapterToTheEnd) {
    TestbedRun run;
    run.writeSettings(R"({"windowWidth": 320, "windowHeight": 240, "vsync": false, "frameRateCap": 240})");
    const std::filesystem::path shots = run.file("shots");
    const auto env = test::runEnv({{"SDL_AUDIODRIVER", "dummy"},
                                   {"VEXA_MUTE", "1"},
                                   {"VEXA_AUTOPLAY", "1"},
                                   {"VEXA_SEED", "4242"},
                                   {"VEXA_FIXEDDT", "0.0125"},
                                   {"VEXA_SIMSTEPS", "32"},
                                   {"VEXA_TESTBED_EDITION", "nodemo"},
                                   {"VEXA_QUIT_ON", "menu"},
                                   {"VEXA_SHOTS", shots.string()}},
                                  {});
    const auto result = run.run({"--state", "test:new-game:0", "--screenshot", "bound.png", "9000"}, env, 540);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, wholeGameLines()), "") << log;
    EXPECT_NE(log.find("VEXA_QUIT_ON: quitting on state menu (#1)"), std::string::npos) << "the frame bound came first";
    // The last chapter's pictures, then its credits roll through to the logo.
    EXPECT_TRUE(shotTaken(shots, "story5_image4.png"));
    EXPECT_TRUE(shotTaken(shots, "story5_credits.png"));
    EXPECT_TRUE(shotTaken(shots, "story5_logo.png"));
    for (const char* fault : {"autoplay FAILED", "no StageDef", "cannot load", "cannot stream", "[ERROR]"}) {
        EXPECT_EQ(log.find(fault), std::string::npos) << fault << "\n" << log;
    }
}

}  // namespace
}  // namespace vexa
