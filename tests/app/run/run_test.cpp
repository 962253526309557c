/*
 * Runs the game as a child process and judges it from outside: by its exit code, its log, the size
 * of its pictures and the settings file it leaves behind. A TestbedRun holds the files of a run,
 * and its run() returns once the process has ended; a GameProcess is for runs that have to be
 * stopped while they are going. Runs that should get past start-up mostly pass "--screenshot" with
 * a frame number, as the last shot ends the run. Several tests make more than one run in the same
 * TestbedRun, and an ordinary run starts the log afresh, so a log must be read before the next
 * run.
 */
#include "app/run/game_process.h"
#include "app/run/run_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

namespace vexa {
namespace {

using test::missingInOrder;
using test::GameProcess;
using test::TestbedRun;

TEST(Run, AClearedScreenshotRunLogsItsStartUpInOrder) {
    TestbedRun run;
    const auto result = run.run({"--state", "test:clear", "--screenshot", "out.png", "3"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(test::pngSize(run.file("out.png")), std::make_pair(320u, 240u));
    const std::string log = run.log();
    // An empty answer means that each piece was found after the one before it. The pieces are
    // fragments, so driver names, counts and times that differ between machines do not matter.
    EXPECT_EQ(missingInOrder(log, {"[info ] assets: ", " textures)", "[info ] window: display ", "[info ] OpenGL ",
                                   "[info ] loader: ", " workers and a GL context of its own",
                                   "[info ] ClassicPipeline ready", "[info ] render pipeline: classic",
                                   "[info ] localization: en (",
                                   "[info ] demo: heroes MA--, 1 players, network off, ends after stage1b, moves before -",
                                   "[info ] screenshot out.png", "[info ] frame time: "}),
              "")
        << log;
    // A start state is entered without a "state ->" line; that line belongs to later switches, and
    // this run makes none.
    EXPECT_EQ(log.find("state ->"), std::string::npos);
    EXPECT_EQ(log.find("gameplay changes"), std::string::npos);
}

// The video decoder's libraries are opened by the first video, not at the start: the loader's
// own account of the files it maps (LD_DEBUG) names them only in a run that plays one.
TEST(Run, TheVideoDecoderIsLoadedByTheFirstVideoOnly) {
    TestbedRun run;
    // LD_DEBUG makes the dynamic loader write its account to standard error, so the library names
    // are looked for in err and not in the game's log.
    const auto clear = run.run({"--state", "test:clear", "--screenshot", "out.png", "1"}, {{"LD_DEBUG", "files"}});
    ASSERT_EQ(clear.exitCode, 0) << clear.err;
    // Guards the check below: if LD_DEBUG had no effect, libavcodec would be absent from the
    // output too, and its absence would prove nothing.
    EXPECT_NE(clear.err.find("file=libSDL2"), std::string::npos) << "the loader's account is missing";
    EXPECT_EQ(clear.err.find("file=libavcodec"), std::string::npos);

    // With VEXA_FRAME_DT at 0.0166667, 480 frames come to about 8 seconds of intro, however fast
    // the machine draws them.
    const auto intro = run.run({"--state", "intro", "--screenshot", "v.png", "480"},
                               {{"LD_DEBUG", "files"}, {"VEXA_FRAME_DT", "0.0166667"}, {"VEXA_MENU_WARM_MS", "1000000000"}});
    ASSERT_EQ(intro.exitCode, 0) << intro.err;
    // Shows that a clip was really begun, so the library found next can be put down to it.
    EXPECT_NE(run.log().find("[info ] intro: clip 1 maxintrob.mpg"), std::string::npos) << run.log();
    EXPECT_NE(intro.err.find("file=libavcodec"), std::string::npos);
}

TEST(Run, TheDemoStartsWithTheIntro) {
    TestbedRun run;
    run.useProgram("thevexa-demo");
    // No "--state" here: the intro has to come from the program's own default. The Return key then
    // skips it early enough for the menu to be reached before the shot at frame 10.
    const auto result = run.run({"--screenshot", "out.png", "10"}, {{"VEXA_KEYS", "2:Return:2"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, {"[info ] demo: heroes MA--", "[info ] intro: skipped (Enter)", "[info ] state -> menu",
                                   "[info ] screenshot out.png"}),
              "")
        << log;
    EXPECT_EQ(run.run({"--state", "test:clear"}).exitCode, 1);  // the testbed's states are its own
}

TEST(Run, AnUnknownStartStateEndsTheRunAndSavesNothing) {
    TestbedRun run;
    // Compact text with three keys only. A save would write it out indented and with the defaults
    // added, so the byte comparison at the end catches a save even if no value changed.
    const std::string before = R"({"lives": 4, "windowWidth": 320, "windowHeight": 240})";
    run.writeSettings(before);
    const auto result = run.run({"--state", "nosuch"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(run.log().find("[ERROR] unknown start state 'nosuch'"), std::string::npos) << run.log();
    EXPECT_EQ(test::readFile(run.settings()), before);
}

TEST(Run, AMissingAssetFolderEndsTheRun) {
    TestbedRun run;
    const std::string before = test::readFile(run.settings());
    // A path inside the run's folder that is never created, so the first file looked for in it is
    // missing.
    const auto nowhere = run.file("no_assets");
    const auto result = run.run({"--assets", nowhere.string(), "--state", "test:clear"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(run.log().find("[ERROR] missing " + (nowhere / "textures" / "index.json").string()), std::string::npos)
        << run.log();
    // The assets are checked before the window is opened, so a broken installation ends without a
    // window flashing up.
    EXPECT_EQ(run.log().find("window: display"), std::string::npos);
    EXPECT_EQ(test::readFile(run.settings()), before);
}

TEST(Run, AScreenshotSeriesWritesEveryFrameOfTheList) {
    TestbedRun run;
    // With a list, the earlier shots get their frame number in the name and the last one keeps the
    // plain name: 10,20,30 gives out_10.png, out_20.png and out.png. VEXA_DRAW_BEFORE_SHOT at 2
    // leaves 2 x 3 = 6 of the 30 frames to be drawn, and the pictures must still come out whole.
    const auto result = run.run({"--state", "test:clear", "--screenshot", "out.png", "10,20,30"},
                                {{"VEXA_DRAW_BEFORE_SHOT", "2"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const char* name : {"out_10.png", "out_20.png", "out.png"}) {
        EXPECT_EQ(test::pngSize(run.file(name)), std::make_pair(320u, 240u)) << name;
    }
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, {"VEXA_DRAW_BEFORE_SHOT: only the 2 frames up to each of the 3 screenshots drawn",
                                   "screenshot out_10.png", "screenshot out_20.png", "screenshot out.png"}),
              "")
        << log;
}

TEST(Run, AShotThatCannotBeWrittenSaysSo) {
    TestbedRun run;
    const auto result = run.run({"--state", "test:clear", "--screenshot", "no_folder/out.png", "2"});
    // A failed shot is a warning and not an error: the run still counts the shot as done, ends
    // there and returns 0.
    EXPECT_EQ(result.exitCode, 0);
    const std::string log = run.log();
    EXPECT_NE(log.find("[WARN ] screenshot no_folder/out.png not written"), std::string::npos) << log;
    // The success line must not appear beside the warning, or a script reading the log would look
    // for a picture that is not there.
    EXPECT_EQ(log.find("[info ] screenshot no_folder/out.png"), std::string::npos) << log;
}

TEST(Run, RequestedShotsGoToTheShotsFolder) {
    TestbedRun run;
    // Neither of the two folder levels exists yet, so the run has to make both.
    const auto folder = run.file("shots") / "deeper";
    ASSERT_EQ(run.run({"--state", "test:clear", "--screenshot", "out.png", "2"}, {{"VEXA_SHOTS", folder.string()}}).exitCode, 0);
    // Shots the state asks for are numbered from 000 in the order they are taken, two of them in
    // this run, apart from the "--screenshot" picture.
    EXPECT_EQ(test::pngSize(folder / "000_clear.png"), std::make_pair(320u, 240u));
    EXPECT_EQ(test::pngSize(folder / "001_clear.png"), std::make_pair(320u, 240u));
    EXPECT_NE(run.log().find("[info ] screenshot " + (folder / "001_clear.png").string()), std::string::npos);
}

TEST(Run, AShotsFolderThatCannotBeMadeSaysSoForEveryShot) {
    TestbedRun run;
    // A plain file stands where the parent folder would have to be. Making a folder below it fails
    // for any user, which taking away write permission would not ensure for root.
    test::writeFile(run.file("plain_file"), "not a folder");
    const auto folder = run.file("plain_file") / "shots";
    ASSERT_EQ(run.run({"--state", "test:clear", "--screenshot", "out.png", "2"}, {{"VEXA_SHOTS", folder.string()}}).exitCode, 0);
    const std::string log = run.log();
    EXPECT_NE(log.find("[WARN ] screenshot " + (folder / "000_clear.png").string() + " not written"), std::string::npos) << log;
    EXPECT_NE(log.find("[WARN ] screenshot " + (folder / "001_clear.png").string() + " not written"), std::string::npos) << log;
    // Only the folder is searched for, so this covers a success line for either shot.
    EXPECT_EQ(log.find("[info ] screenshot " + folder.string()), std::string::npos) << log;
}

// SDL turns a termination signal into a quit request, as a window close.
TEST(Run, ATerminationSignalEndsTheRunAndSavesTheSettings) {
    TestbedRun run;
    // Both signals share one TestbedRun, so the second run starts from the settings the first one
    // saved.
    for (const char* signal : {"TERM", "INT"}) {
        GameProcess game(run);
        game.start("thevexa-testbed", {"--state", "test:clear"});
        // The signal must not come before SDL has installed its handlers, or it would kill the
        // process outright and nothing would be saved. This line comes late in the start-up, after
        // the window.
        EXPECT_TRUE(game.waitForLog("demo: heroes", 1)) << run.log();
        const auto result = game.stop(signal);
        EXPECT_EQ(result.exitCode, 0) << signal << result.err;
        const std::string log = run.log();
        EXPECT_NE(log.find("[info ] frame time: "), std::string::npos) << signal << log;
        const std::string saved = test::readFile(run.settings());
        // Compares the raw text and not parsed values, which fixes the layout as well: two spaces
        // of indent, keys in alphabetical order, and a whole float written as 0.0.
        EXPECT_NE(saved.find("\n  \"atmosphereDetail\": 2,\n  \"brightness\": 0.0,"), std::string::npos) << saved;
        EXPECT_NE(saved.find("\"renderPipeline\": \"classic\""), std::string::npos) << saved;
        EXPECT_EQ(run.savedSettings()["windowWidth"], 320);
    }
}

TEST(Run, AnUnofferedPipelineFallsBackAndTheFileKeepsItsOwn) {
    TestbedRun run;
    run.writeSettings(R"({"renderPipeline": "other", "windowWidth": 320, "windowHeight": 240})");
    // The command line and the file name different pipelines, so the warning shows which one was
    // tried: "nosuch", from the command line.
    const auto result = run.run({"--pipeline", "nosuch", "--state", "test:clear", "--screenshot", "out.png", "2"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(run.log().find("[WARN ] render pipeline 'nosuch' unavailable, using 'classic'"), std::string::npos)
        << run.log();
    // Neither the command line's name nor the fallback "classic" may replace the player's choice
    // in the file.
    EXPECT_EQ(run.savedSettings()["renderPipeline"], "other");
}

TEST(Run, WindowedWinsOverFullscreenAndTheFileKeepsItsMode) {
    TestbedRun run;
    run.writeSettings(R"({"fullscreen": true, "windowWidth": 320, "windowHeight": 240})");
    const auto result = run.run({"--windowed", "--fullscreen", "--state", "test:clear", "--screenshot", "out.png", "2"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The picture has the window size from the settings, which a full screen would not give.
    EXPECT_EQ(test::pngSize(run.file("out.png")), std::make_pair(320u, 240u));
    // The command line's mode holds for this run only and is not written back.
    EXPECT_EQ(run.savedSettings()["fullscreen"], true);
    EXPECT_EQ(run.log().find("runs in a window"), std::string::npos);
}

TEST(Run, QuitOnEndsTheRunWhenAStateIsEntered) {
    TestbedRun run;
    // There is no "--screenshot", so VEXA_QUIT_ON is what ends this run. The start state
    // test:next:test:clear switches to test:clear, and that switch is the entry counted as #1.
    const auto result = run.run({"--state", "test:next:test:clear"}, {{"VEXA_QUIT_ON", "test:clear"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, {"[info ] state -> test:clear",
                                   "[info ] VEXA_QUIT_ON: quitting on state test:clear (#1)"}),
              "")
        << log;
}

TEST(Run, QuitOnCountsTheSwitchesIntoAState) {
    // Into the menu once: "menu@2" waits for a second entry, so the screenshot ends the run.
    TestbedRun run;
    const auto twice = run.run({"--state", "test:next:menu", "--screenshot", "out.png", "3"}, {{"VEXA_QUIT_ON", "menu@2"}});
    ASSERT_EQ(twice.exitCode, 0) << twice.err;
    EXPECT_NE(run.log().find("state -> menu"), std::string::npos);
    EXPECT_EQ(run.log().find("VEXA_QUIT_ON"), std::string::npos);
    EXPECT_NE(run.log().find("screenshot out.png"), std::string::npos);

    // The value is a comma-separated list. "x" is never entered and does no harm, and "menu@1"
    // asks for the first entry.
    const auto once = run.run({"--state", "test:next:menu", "--screenshot", "out.png", "3"}, {{"VEXA_QUIT_ON", "x,menu@1"}});
    ASSERT_EQ(once.exitCode, 0) << once.err;
    EXPECT_NE(run.log().find("VEXA_QUIT_ON: quitting on state menu (#1)"), std::string::npos) << run.log();
    // The quit comes before frame 3, so the shot is never taken.
    EXPECT_EQ(run.log().find("screenshot out.png"), std::string::npos);
}

TEST(Run, TheFrameCapHoldsTheFrameTime) {
    TestbedRun run;
    // With vsync off, the display's refresh cannot set the pace, and the cap alone is measured.
    run.writeSettings(R"({"frameRateCap": 30, "vsync": false, "windowWidth": 320, "windowHeight": 240})");
    const auto result = run.run({"--state", "test:clear", "--screenshot", "out.png", "30"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_NE(log.find("[info ] frame rate: capped at 30 fps"), std::string::npos) << log;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(log, match, std::regex(R"(frame time: \d+ frames, ([0-9.]+) ms a frame \(capped at 30 fps\))")))
        << log;
    const double mean = std::stod(match[1]);
    // A cap of 30 fps means 1000 / 30 = 33.3 ms a frame. The lower bound catches a cap that is not
    // held (60 fps would give 16.7 ms), the upper one waits that overshoot, with some room for a
    // busy machine.
    EXPECT_GT(mean, 28.0) << log;
    EXPECT_LT(mean, 40.0) << log;
}

TEST(Run, AnUpdateWaitAppendsToTheLog) {
    TestbedRun run;
    test::writeFile(run.file("thevexademo.log"), "[info ] the run before\n");
    ASSERT_EQ(run.run({"--update-wait", "0", "--state", "test:clear", "--screenshot", "out.png", "1"}).exitCode, 0);
    // rfind with position 0 can match only at the very start, so this asks whether the log still
    // begins with the old line.
    EXPECT_EQ(run.log().rfind("[info ] the run before\n", 0), 0u) << run.log();
    EXPECT_NE(run.log().find("screenshot out.png"), std::string::npos);

    // The counterpart: without "--update-wait" the old log is replaced.
    ASSERT_EQ(run.run({"--state", "test:clear", "--screenshot", "out.png", "1"}).exitCode, 0);
    EXPECT_EQ(run.log().find("the run before"), std::string::npos);
}

TEST(Run, TheCrashTestCrashes) {
    TestbedRun run;
    const auto result = run.run({"--state", "test:clear"}, {{"VEXA_CRASH_TEST", "1"}});
    // Any code but 0 will do, as how a crash is reported depends on the platform.
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(run.log().find("[info ] VEXA_CRASH_TEST: crashing on purpose"), std::string::npos) << run.log();
    // The crash comes before the window is opened.
    EXPECT_EQ(run.log().find("window: display"), std::string::npos);

    // Being set is not enough: "0" and "no" leave the crash test off.
    for (const char* value : {"0", "no"}) {
        const auto calm = run.run({"--state", "test:clear", "--screenshot", "out.png", "1"}, {{"VEXA_CRASH_TEST", value}});
        EXPECT_EQ(calm.exitCode, 0) << value;
        EXPECT_EQ(run.log().find("crashing on purpose"), std::string::npos) << value;
    }
}

TEST(Run, TheShutdownSummarisesLeavesTheStateAndSaves) {
    TestbedRun run;
    run.writeSettings(R"({"lives": 4, "windowWidth": 320, "windowHeight": 240})");
    const auto result = run.run({"--state", "test:clear", "--screenshot", "out.png", "2"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, {"[info ] screenshot out.png", "[info ] frame time: ", "[info ] test:clear: exit"}), "")
        << log;
    // The first and last find agree, so the state's exit ran exactly once.
    EXPECT_EQ(log.find("test:clear: exit"), log.rfind("test:clear: exit"));
    // Saved after the run: the player's own values and the defaults of the rest, sorted.
    const nlohmann::json saved = run.savedSettings();
    EXPECT_EQ(saved["lives"], 4);
    EXPECT_EQ(saved["renderPipeline"], "classic");
    // A parsed json object is walked in key order, whatever the file's order. What this shows is
    // that a key missing from the settings written above has been added with the save.
    EXPECT_EQ(saved.begin().key(), "atmosphereDetail");
}

// A run stopped while its loading page waits for a key: the summary, the loading screen's end and
// then the state's exit; after them the loader's threads are joined, the models made ahead let go
// and only then the loader's context deleted.
TEST(Run, TheShutdownEndsTheLoadingScreenBetweenTheSummaryAndTheExit) {
    TestbedRun run;
    GameProcess game(run);
    game.start("thevexa-testbed", {"--pipeline", "loading", "--state", "test:load:300:stage1"},
               {{"VEXA_LOAD_WAIT", "1"}});
    // Stopping sooner could catch the load half done. VEXA_LOAD_WAIT then keeps the loading page
    // up after the load, so the shutdown finds it still open.
    EXPECT_TRUE(game.waitForLog("[info ] test:load: loaded")) << run.log();
    const auto result = game.stop();
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, {"[info ] test:load: loaded", "[info ] frame time: ",
                                   "[info ] loading screen: ", " frames drawn", "[info ] test:load: exit",
                                   "[debug] loader: threads joined", "[debug] models made ahead: ",
                                   "[debug] loader: GL context deleted"}),
              "")
        << log;
}

}  // namespace
}  // namespace vexa
