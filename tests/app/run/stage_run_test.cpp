// Stages played by the demo binary, stepped at a fixed step: the lines of a play, the shots it
// takes, a recorded play and its replays, and a stage whose description is missing.
#include "app/run/run_fixture.h"

#include "tools/replay_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vexa {
namespace {

using test::missingInOrder;
using test::readFile;
using test::DemoRun;
using test::writeFile;
namespace fs = std::filesystem;

// The fixed-step play of stage1 on its emptied streets, cut short: the first hero starts far
// behind the street, where the camera counts as at the end of both checkpoints, so the branch
// lets it on after its 5 s and the second street ends at once (the walk from the real start is
// AWalkFromTheStartPassesBothStreets).
std::map<std::string, std::string> stageEnv(const std::map<std::string, std::string>& more = {}) {
    return test::runEnv(test::fixedStepEnv({{"VEXA_HERO_START", "-19,0"}, {"VEXA_NO_ENEMIES", "1"}}), more);
}

// The "stage stage1: ..." lines but the hand-off's, which holds the wall time.
std::vector<std::string> playLines(const std::string& log) {
    std::vector<std::string> lines;
    for (size_t at = log.find("stage stage1: "); at != std::string::npos; at = log.find("stage stage1: ", at + 1)) {
        const std::string line = log.substr(at, log.find('\n', at) - at);
        if (line.find("-> flow::afterStage") == std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(StageRun, StageOnePlaysToItsEndAndTheFlowGoesOn) {
    DemoRun run;
    const auto result = run.run({"--state", "stage:stage1"}, stageEnv({{"VEXA_QUIT_AFTER", "stage1"}}));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, {"stage stage1: seed 12345", "character max: ", "stage stage1: checkpoint 0 (",
                                   "stage stage1 loaded: ", "audio: the load is over, ", "stage stage1: start -> game",
                                   "stage stage1: checkpoint 0 exit to 1, heroes at (-19.000, 0.000)",
                                   "stage stage1: end (last checkpoint passed) t=6.6", "stage stage1: finished (next)",
                                   "stage stage1: finished, result 1 -> flow::afterStage (summary: sim 7.6 s, wall ",
                                   " s, checkpoint 1)", "flow: stage1 ended with result 1", "state -> stage"}),
              "")
        << log;
}

// The hero walks stage1 from its own start, the emptied streets' walls, camera and exit rules
// letting him through: the street runs along +x, which the camera on its +z side shows on the
// screen's left (the world is left-handed), so the Left key walks it. He leaves the first street
// by its zone (every hero at x 12 or more) before the camera reaches its end, and the second by
// its zone at x 33.
TEST(StageRun, AWalkFromTheStartPassesBothStreets) {
    DemoRun run;
    const auto result = run.run({"--state", "stage:stage1"},
                                test::fixedStepEnv({{"VEXA_NO_ENEMIES", "1"},
                                                    {"VEXA_KEYS", "1:Left:100000"},
                                                    {"VEXA_QUIT_AFTER", "stage1"}}));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, {"hero max (player 1) created at (0.50,0.10,0.00)", "stage stage1: start -> game",
                                   "stage stage1: checkpoint 0 exit to 1, heroes at (",
                                   "stage stage1: checkpoint 1 (", "stage stage1: end (last checkpoint passed)",
                                   "stage stage1: finished, result 1 -> flow::afterStage (",
                                   "flow: stage1 ended with result 1"}),
              "")
        << log;
    const std::string exit = "checkpoint 0 exit to 1, heroes at (";
    const size_t at = log.find(exit);
    ASSERT_NE(at, std::string::npos) << log;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_GE(std::stof(line.substr(exit.size())), 12.0f) << line;
    EXPECT_EQ(line.find("the camera at its end"), std::string::npos) << line;
}

// The shot comes early in stage1b, whose emptied yard ends about 60 frames after its load.
TEST(StageRun, QuitAfterNeedsTheExactName) {
    DemoRun run;
    const auto result =
        run.run({"--state", "stage:stage1", "--screenshot", "last.png", "120"}, stageEnv({{"VEXA_QUIT_AFTER", "stage1b"}}));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, {"flow: stage1 ended with result 1", "state -> stage", "stage stage1b loaded: ",
                                   "screenshot last.png"}),
              "")
        << log;
}

TEST(StageRun, OneOrEightStepsAFramePlayTheSame) {
    DemoRun one;
    DemoRun eight;
    ASSERT_EQ(one.run({"--state", "stage:stage1"}, stageEnv({{"VEXA_QUIT_AFTER", "stage1"}, {"VEXA_SIMSTEPS", "1"}}))
                  .exitCode,
              0);
    ASSERT_EQ(eight.run({"--state", "stage:stage1"}, stageEnv({{"VEXA_QUIT_AFTER", "stage1"}})).exitCode, 0);
    const std::vector<std::string> lines = playLines(one.log());
    EXPECT_GE(lines.size(), 8u);
    EXPECT_EQ(lines, playLines(eight.log()));
}

TEST(StageRun, AnEventShotClosesTheRun) {
    DemoRun run;
    const auto result =
        run.run({"--state", "stage:stage1"}, stageEnv({{"VEXA_SHOT_ON", "checkpoint 0 exit"}, {"VEXA_SHOT_DIR", "out"}}));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(test::pngSize(run.file("out/shot_checkpoint_0_exit_0000.png")), std::make_pair(320u, 240u));
    const std::string log = run.log();
    EXPECT_NE(log.find("debug: shot out/shot_checkpoint_0_exit_0000.png at 0.000 s after 'checkpoint 0 exit'"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("flow: "), std::string::npos);
}

TEST(StageRun, EventShotsAtTheirDelaysInOrder) {
    DemoRun run;
    const auto result = run.run({"--state", "stage:stage1"},
                                stageEnv({{"VEXA_BREAK_PROP", "0,0"},
                                          {"VEXA_SHOT_ON", "break prop"},
                                          {"VEXA_SHOT_AT", "2.5,0.5,,"}}));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(run.file("shot_break_prop_0500.png")));
    EXPECT_TRUE(fs::exists(run.file("shot_break_prop_2500.png")));
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, {"debug: prop 0 (crate) hit: ", "debug: shot ./shot_break_prop_0500.png at 0.500 s",
                                   "debug: shot ./shot_break_prop_2500.png at 2.500 s"}),
              "")
        << log;
    EXPECT_EQ(log.find("flow: "), std::string::npos);
}

TEST(StageRun, ProgressShotsOfAPlay) {
    DemoRun run;
    const auto result =
        run.run({"--state", "stage:stage1"}, stageEnv({{"VEXA_SHOTS", "shots"}, {"VEXA_QUIT_AFTER", "stage1"}}));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(run.file("shots/000_stage1_ck0.png")));
    EXPECT_TRUE(fs::exists(run.file("shots/001_stage1_end.png")));
    EXPECT_FALSE(fs::exists(run.file("shots/002_stage1_ck1.png")));
}

// The yard's 4 s start is long enough for the shot of its title.
TEST(StageRun, TheYardsFirstShotIsItsIntro) {
    DemoRun run;
    const auto result =
        run.run({"--state", "stage:stage1b", "--screenshot", "last.png", "80"}, stageEnv({{"VEXA_SHOTS", "shots"}}));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(run.file("shots/000_stage1b_intro.png"))) << run.log();
    EXPECT_TRUE(fs::exists(run.file("shots/001_stage1b_ck0.png"))) << run.log();
}

// The one file in folder, empty when none.
fs::path onlyFile(const fs::path& folder) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        return entry.path();
    }
    return {};
}

// A recording cut after its first steps: its input runs, checks and length end there.
nlohmann::json cutRecording(nlohmann::json recording, int steps) {
    nlohmann::json inputs = nlohmann::json::array();
    int left = steps;
    for (const nlohmann::json& run : recording["inputs"]) {
        const int count = std::min(run[0].get<int>(), left);
        if (count > 0) {
            inputs.push_back({count, run[1]});
        }
        left -= count;
    }
    nlohmann::json checks = nlohmann::json::array();
    for (const nlohmann::json& check : recording["checks"]) {
        if (check[0].get<int>() <= steps) {
            checks.push_back(check);
        }
    }
    recording["inputs"] = inputs;
    recording["checks"] = checks;
    recording["steps"] = steps;
    return recording;
}

TEST(StageRun, ARecordedPlayReplaysAtAnyStepsAFrame) {
    DemoRun run;
    const std::map<std::string, std::string> keys = {{"VEXA_SEED", "777"}, {"VEXA_KEYS", "30:Right:60"}};
    auto env = stageEnv(keys);
    env["VEXA_FIXEDDT"] = "";
    env["VEXA_RECORD"] = "rec";
    const auto recorded = run.run({"--state", "stage:stage1"}, env);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    const fs::path file = onlyFile(run.file("rec"));
    ASSERT_FALSE(file.empty()) << run.log();
    EXPECT_EQ(missingInOrder(run.log(), {"record: stage stage1 is recorded (a step = 0.0167 s, the frame rate capped at 60)",
                                         "record: stage stage1 over - the game closes (VEXA_RECORD records one stage)",
                                         "record: stage stage1 - ", " input runs -> rec/stage1_max_"}),
              "")
        << run.log();
    EXPECT_EQ(run.log().find("flow: "), std::string::npos);

    for (const char* simSteps : {"1", "4"}) {
        DemoRun replay;
        auto replayEnv = stageEnv({{"VEXA_SIMSTEPS", simSteps}, {"VEXA_FIXEDDT", ""}, {"VEXA_REPLAY", file.string()}});
        const auto result = replay.run({"--state", "stage:stage1"}, replayEnv);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(replay.log().find("replay: diverged"), std::string::npos) << replay.log();
        EXPECT_NE(replay.log().find("replay: stage stage1 over - the game closes (a replay plays its one stage)"),
                  std::string::npos)
            << replay.log();
    }

    DemoRun cut;
    writeFile(cut.file("cut.vexarec.json"), gameplay::replayText(cutRecording(nlohmann::json::parse(readFile(file)), 300)));
    const auto result = cut.run({"--state", "stage:stage1"}, stageEnv({{"VEXA_REPLAY", "cut.vexarec.json"}}));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(cut.log().find("replay: over at step 300 (0:05), all 5 checks matched"), std::string::npos) << cut.log();

    DemoRun broken;
    nlohmann::json bad = nlohmann::json::parse(readFile(file));
    bad["dt"] = "fast";
    writeFile(broken.file("bad.vexarec.json"), bad.dump());
    const auto fatal = broken.run({"--state", "stage:stage1"}, stageEnv({{"VEXA_REPLAY", "bad.vexarec.json"}}));
    EXPECT_EQ(fatal.exitCode, 2);
    EXPECT_NE(broken.log().find("fatal: "), std::string::npos) << broken.log();
}

// A data folder that is the pack's but for gamedata/stages, which holds stage1b and, when
// stageOne is not empty, that text as stage1.json.
fs::path packWithStageOne(const fs::path& into, const std::string& stageOne) {
    const fs::path pack = test::packData();
    fs::create_symlink(fs::absolute(pack / "SHARED.txt"), into / "SHARED.txt");
    const fs::path assets = into / "TheVexa" / "assets";
    fs::create_directories(assets / "gamedata" / "stages");
    for (const fs::directory_entry& entry : fs::directory_iterator(pack / "TheVexa" / "assets")) {
        if (entry.path().filename() != "gamedata") {
            fs::create_symlink(fs::absolute(entry.path()), assets / entry.path().filename());
        }
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(pack / "TheVexa" / "assets" / "gamedata")) {
        if (entry.path().filename() != "stages") {
            fs::create_symlink(fs::absolute(entry.path()), assets / "gamedata" / entry.path().filename());
        }
    }
    fs::create_symlink(fs::absolute(pack / "TheVexa" / "assets" / "gamedata" / "stages" / "stage1b.json"),
                       assets / "gamedata" / "stages" / "stage1b.json");
    if (!stageOne.empty()) {
        writeFile(assets / "gamedata" / "stages" / "stage1.json", stageOne);
    }
    return assets;
}

TEST(StageRun, AStageWithoutItsDescriptionGoesBackToTheMenu) {
    DemoRun run;
    const fs::path assets = packWithStageOne(run.folder(), "");
    const auto result = run.run({"--assets", assets.string(), "--state", "stage:stage1", "--screenshot", "menu.png", "20"},
                                stageEnv());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(missingInOrder(run.log(), {"stage stage1: no StageDef", "stage stage1: load failed",
                                         "flow: stage1 ended with result 2", "state -> menu"}),
              "")
        << run.log();
}

// A light index of the wrong type is nobody's to mend: the first frame ends the run.
TEST(StageRun, ABakeLightThatIsNoNumberEndsTheRun) {
    DemoRun run;
    nlohmann::json stage = nlohmann::json::parse(readFile(test::packAssets() / "gamedata" / "stages" / "stage1.json"));
    stage["bake"]["lights"] = {0, "x"};
    const fs::path assets = packWithStageOne(run.folder(), stage.dump());
    const auto result = run.run({"--assets", assets.string(), "--state", "stage:stage1", "--screenshot", "x.png", "20"},
                                stageEnv());
    EXPECT_EQ(result.exitCode, 2) << result.err;
    const std::string log = run.log();
    const size_t fatal = log.find("fatal: ");
    ASSERT_NE(fatal, std::string::npos) << log;
    EXPECT_NE(log.find("type must be number, but is string", fatal), std::string::npos) << log;
}

}  // namespace
}  // namespace vexa
