// Roads of a run that only a whole run shows: the first run, a fault out of a state, and the main
// loop's switch frames, frame-rate cap lines and minimise test.
#include "app/run/run_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace vexa {
namespace {

using test::missingInOrder;
using test::TestbedRun;

// The number of frames in the run's frame-time summary, -1 when there is none.
int summaryFrames(const std::string& log) {
    std::smatch match;
    if (!std::regex_search(log, match, std::regex(R"(\[info \] frame time: (\d+) frames)"))) {
        return -1;
    }
    return std::stoi(match[1]);
}

// "--settings" naming a file that is not there: the defaults and their line, but no first run
// unless VEXA_FIRST_RUN says so; then both hooks run, the first before the window, the second
// once the window and the loader exist and before the pipeline.
TEST(RunRoads, AMissingSettingsFileIsAFirstRunOnlyWhenAsked) {
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "VEXA_FIRST_RUN" : "plain");
        TestbedRun run;
        std::filesystem::remove(run.settings());
        std::map<std::string, std::string> env;
        if (asked) {
            env["VEXA_FIRST_RUN"] = "1";
        }
        const auto result = run.run({"--state", "test:clear", "--screenshot", "out.png", "2"}, env);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string log = run.log();
        EXPECT_NE(log.find("[info ] settings: defaults (" + run.settings().string() + " not found)\n"),
                  std::string::npos)
            << log;
        if (asked) {
            EXPECT_EQ(missingInOrder(log, {"[info ] settings: the first run\n", "[info ] testbed: first run: ",
                                           " display modes, the desktop ", "[info ] window: display ",
                                           "[info ] loader: ", "[info ] testbed: first run: the window is made\n",
                                           "[info ] render pipeline: classic"}),
                      "")
                << log;
        } else {
            EXPECT_EQ(log.find("first run"), std::string::npos) << log;
        }
        EXPECT_TRUE(std::filesystem::exists(run.settings()));  // written at shutdown
    }
}

// Without "--settings" the edition's own path under the application-data folder is read: a
// fresh folder makes a first run, and the file saved then makes the next run an ordinary one.
TEST(RunRoads, AFreshSettingsFolderIsAFirstRun) {
    test::TempDir appData;
    test::TempDir work;
    const std::filesystem::path saved = appData / "TheVexaDemo" / "settings.json";
    const std::vector<std::string> argv = {test::buildFile("thevexa-testbed").string(), "--state", "test:clear",
                                           "--screenshot", "out.png", "2"};
    const std::map<std::string, std::string> env = {{"APPDATA", appData.path().string()}, {"VEXA_FIRST_RUN", ""}};
    const auto first = test::runProcess(argv, work.path(), env);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    std::string log = test::readFile(work / "thevexademo.log");
    EXPECT_EQ(missingInOrder(log, {"[info ] settings: defaults (" + saved.string() + " not found)\n",
                                   "[info ] settings: the first run\n", "[info ] testbed: first run: ",
                                   "[info ] testbed: first run: the window is made\n"}),
              "")
        << log;
    ASSERT_TRUE(std::filesystem::exists(saved));

    const auto second = test::runProcess(argv, work.path(), env);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    log = test::readFile(work / "thevexademo.log");
    EXPECT_EQ(log.find("settings: defaults"), std::string::npos) << log;
    EXPECT_EQ(log.find("first run"), std::string::npos) << log;
}

// A standard exception out of a state's update leaves the run: "fatal: " with its text, exit
// code 2, and the settings file as it was.
TEST(RunRoads, AnExceptionOutOfAStateIsFatal) {
    TestbedRun run;
    const std::string before = test::readFile(run.settings());
    const auto result = run.run({"--state", "test:new-game:99"});
    EXPECT_EQ(result.exitCode, 2) << result.err;
    const std::string log = run.log();
    const size_t fatal = log.find("[ERROR] fatal: ");
    ASSERT_NE(fatal, std::string::npos) << log;
    EXPECT_GT(log.find('\n', fatal), fatal + 15) << log;  // the exception's own text follows
    EXPECT_EQ(test::readFile(run.settings()), before);
}

// A frame that switches the state neither draws nor presents: behind a switch the screenshot
// frame is the same drawn frame, and the summary counts the same frames.
TEST(RunRoads, AStateSwitchFrameDrawsNothing) {
    TestbedRun direct;
    const auto plain = direct.run({"--state", "test:clear", "--screenshot", "out.png", "3"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    TestbedRun behind;
    const auto switched = behind.run({"--state", "test:next:test:clear", "--screenshot", "out.png", "3"});
    ASSERT_EQ(switched.exitCode, 0) << switched.err;
    EXPECT_NE(behind.log().find("[info ] state -> test:clear"), std::string::npos) << behind.log();
    EXPECT_EQ(summaryFrames(behind.log()), summaryFrames(direct.log())) << behind.log();
    EXPECT_GT(summaryFrames(direct.log()), 0) << direct.log();
    EXPECT_EQ(test::readFile(behind.file("out.png")), test::readFile(direct.file("out.png")));
}

TEST(RunRoads, ACapChangedToZeroSaysNoCap) {
    TestbedRun run;
    run.writeSettings(R"({"frameRateCap": 30, "vsync": false, "windowWidth": 320, "windowHeight": 240})");
    const auto result = run.run({"--state", "test:cap:0", "--screenshot", "out.png", "8"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, {"[info ] frame rate: capped at 30 fps\n", "[info ] test:cap: the cap set to 0\n",
                                   "[info ] frame rate: no cap\n"}),
              "")
        << log;
}

// Recording a replay caps the frames at 60 fps whatever the settings say (here no cap, which
// says nothing as it never changes), unless the autoplay plays it.
TEST(RunRoads, RecordingAReplayCapsAtSixty) {
    struct Row {
        std::map<std::string, std::string> env;
        const char* line;
    };
    for (const Row& row : {Row{{{"VEXA_RECORD", "replay.bin"}}, "[info ] frame rate: capped at 60 fps\n"},
                           Row{{{"VEXA_RECORD", "replay.bin"}, {"VEXA_AUTOPLAY", "1"}}, nullptr},
                           Row{{{"VEXA_RECORD", ""}}, nullptr}}) {
        TestbedRun run;
        const auto result = run.run({"--state", "test:clear", "--screenshot", "out.png", "3"}, row.env);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string log = run.log();
        if (row.line) {
            EXPECT_NE(log.find(row.line), std::string::npos) << log;
            EXPECT_EQ(log.find("frame rate:"), log.rfind("frame rate:")) << log;
        } else {
            EXPECT_EQ(log.find("frame rate:"), std::string::npos) << log;
        }
    }
}

// The minimise test minimises the window at its frame, restores it 60 frames later and says at
// what size it draws 30 frames after that.
TEST(RunRoads, TheMinimiseTestRestoresTheWindow) {
    TestbedRun run;
    const auto result = run.run({"--state", "test:clear", "--screenshot", "out.png", "100"}, {{"VEXA_MINIMIZE_AT", "3"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_NE(log.find("[info ] window: restored, drawn at 320x240\n"), std::string::npos) << log;
    EXPECT_EQ(test::pngSize(run.file("out.png")), std::make_pair(320u, 240u));
}

}  // namespace
}  // namespace vexa
