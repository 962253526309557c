// Whole runs of the testbed: its "loading" pipeline shows the loading screen while the
// "test:load" state loads slowly; the classic pipeline shows none. Key presses are scripted
// (VEXA_KEYS counts input updates, and every poll of a key wait is one update of at least 5 ms).
#include "app/run/run_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vexa {
namespace {

using test::missingInOrder;

// The road's environment on top of the given one: X11 when asked for and available.
std::map<std::string, std::string> onRoad(std::map<std::string, std::string> env, bool x11) {
    if (x11) {
        // The value goes straight into a std::string, which must not be built from a null pointer,
        // so x11 may be true only after x11Available() has said yes.
        env["DISPLAY"] = std::getenv("VEXA_TEST_XDISPLAY");
        env["SDL_VIDEODRIVER"] = "x11";
    }
    return env;
}

// An empty variable counts as unset, since it names no display to connect to.
bool x11Available() {
    const char* display = std::getenv("VEXA_TEST_XDISPLAY");
    return display != nullptr && *display != '\0';
}

TEST(LoadingRun, TheClassicPipelineShowsNoLoadingScreen) {
    test::TestbedRun run;
    // VEXA_QUIT_ON alone would turn the key waits off, so VEXA_LOAD_WAIT=1 forces them back on.
    // That makes the missing wait below meaningful: it is missing because this pipeline runs no
    // loading screen, not because waits are off.
    const auto result = run.run({"--state", "test:load:300:stage1"},
                                {{"VEXA_LOAD_WAIT", "1"}, {"VEXA_QUIT_ON", "test:clear"}});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    // missingInOrder gives "" when each text is found after the one before it, so comparing with
    // "" checks both presence and order, and a failure prints the text that was not found.
    EXPECT_EQ(missingInOrder(log, {"render pipeline: classic", "test:load: loaded", "state -> test:clear"}), "") << log;
    EXPECT_EQ(log.find("loading screen"), std::string::npos) << log;
    EXPECT_EQ(log.find("waiting for a key"), std::string::npos) << log;
}

TEST(LoadingRun, AShortLoadWithoutAStageDrawsNoFrameAndWaitsForNoKey) {
    test::TestbedRun run;
    // The state names no stage, so there is no chapter and even a forced wait is not due. The load
    // of 100 ms is over before the page's first frame, yet the context is made and the summary
    // still reports its 0 frames.
    const auto result = run.run({"--pipeline", "loading", "--state", "test:load:100"},
                                {{"VEXA_LOAD_WAIT", "1"}, {"VEXA_QUIT_ON", "test:clear"}});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, {"render pipeline: loading", "loading screen: its GL context in ",
                                   "loading screen: drawn with the load's GPU work, in turns if its frames crawl",
                                   "test:load: loaded", "loading screen: 0 frames drawn with the load's GPU work",
                                   "state -> test:clear"}),
              "")
        << log;
    EXPECT_EQ(log.find("waiting for a key"), std::string::npos) << log;
}

TEST(LoadingRun, SwitchedOffByTheEnvironment) {
    test::TestbedRun run;
    // The load has a stage here, so a page would have a chapter to show. The variable stops the
    // screen before it makes a GL context, which the missing context line shows, and the load
    // itself still reaches test:clear.
    const auto result = run.run({"--pipeline", "loading", "--state", "test:load:100:stage2"},
                                {{"VEXA_LOADING_THREAD_OFF", "1"}, {"VEXA_QUIT_ON", "test:clear"}});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_NE(log.find("loading screen: off (VEXA_LOADING_THREAD_OFF)"), std::string::npos) << log;
    EXPECT_EQ(log.find("its GL context"), std::string::npos) << log;
    EXPECT_EQ(log.find("waiting for a key"), std::string::npos) << log;
}

// The bar at 0.25 and 0.75 and one second into the key prompt, on both roads.
void shotsAndKeyWait(bool x11) {
    test::TestbedRun run;
    std::filesystem::create_directories(run.file("shots"));
    // The key comes at input update 400. With at least 5 ms for each poll of the wait, 400 polls
    // take 2 s or more, which leaves room for the prompt1 shot one second into the prompt. An
    // earlier press could end the wait before that shot is taken. The list after the @ gives three
    // shots, and each gets its index before the extension: l_0.png, l_1.png and l_2.png.
    const auto result = run.run({"--pipeline", "loading", "--state", "test:load:600:stage2"},
                                onRoad({{"VEXA_LOAD_WAIT", "1"},
                                        {"VEXA_KEYS", "400:space:3"},
                                        {"VEXA_QUIT_ON", "test:clear"},
                                        {"VEXA_LOADING_SHOT", "shots/l.png@0.25,0.75,prompt1"}},
                                       x11));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    // The bar's slow ease may reach 0.25 only once the load is done and the bar is full.
    EXPECT_EQ(missingInOrder(log, {"test:load: loading for 600 ms, stage stage2", "loading shot 0: shots/l_0.png at ",
                                   "loading shot 1: shots/l_1.png at ",
                                   "loading shot 2: shots/l_2.png at 100 %, chapter 1, map time "}),
              "")
        << log;
    // A second list, because the bar's shots may fall before or after "test:load: loaded". The
    // first list orders the shots among themselves; this one ties only the prompt shot to the
    // wait, between its start and the key. Chapters count from 0, so stage2 is chapter 1.
    EXPECT_EQ(missingInOrder(log, {"test:load: loaded", "loading: done, waiting for a key (chapter 1)",
                                   "loading shot 2: ", "loading: a key after ", " ms, the stage starts",
                                   "loading screen: ", " frames drawn with the load's GPU work",
                                   "state -> test:clear"}),
              "")
        << log;
    for (const char* name : {"l_0.png", "l_1.png", "l_2.png"}) {
        EXPECT_EQ(test::pngSize(run.file("shots") / name), std::make_pair(320u, 240u)) << name;
    }
    EXPECT_EQ(log.find("GL error"), std::string::npos) << log;
}

TEST(LoadingRun, ShotsOfTheBarAndThePromptAfterAKeyWait) {
    shotsAndKeyWait(false);
}

TEST(LoadingRun, ShotsOfTheBarAndThePromptAfterAKeyWaitOnX11) {
    // The check has to come before the call, since onRoad reads the variable without testing it.
    if (!x11Available()) {
        GTEST_SKIP() << "VEXA_TEST_XDISPLAY is not set";
    }
    shotsAndKeyWait(true);
}

TEST(LoadingRun, AForcedWaitHappensOnTheFirstFrameOfAStateGivenRun) {
    test::TestbedRun run;
    // A run started with --state skips the wait on its first frame unless the wait is forced, so
    // VEXA_LOAD_WAIT=1 is what brings it about here. The key at update 60 then ends it.
    const auto result = run.run({"--pipeline", "loading", "--state", "test:load-now:100:stage2"},
                                {{"VEXA_LOAD_WAIT", "1"}, {"VEXA_KEYS", "60:space:3"}, {"VEXA_QUIT_ON", "test:clear"}});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, {"test:load: loaded", "loading: done, waiting for a key (chapter 1)",
                                   "loading: a key after ", "state -> test:clear"}),
              "")
        << log;
}

TEST(LoadingRun, AFileNameAloneIsOneShot) {
    test::TestbedRun run;
    const auto result = run.run({"--pipeline", "loading", "--state", "test:load:300:stage2"},
                                {{"VEXA_LOAD_WAIT", "1"},
                                 {"VEXA_KEYS", "100:space:3"},
                                 {"VEXA_QUIT_ON", "test:clear"},
                                 {"VEXA_LOADING_SHOT", "load.png"}});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    // Without an @ list the name is used as it stands, with no index added, and a single shot is
    // taken. A list numbers its files even when it has one entry, as m_0.png in the next test
    // shows.
    EXPECT_NE(log.find("loading shot 0: load.png at "), std::string::npos) << log;
    EXPECT_EQ(log.find("loading shot 1"), std::string::npos) << log;
    EXPECT_EQ(test::pngSize(run.file("load.png")), std::make_pair(320u, 240u));
}

TEST(LoadingRun, TheMovesPageBeforeTheEditionsStage) {
    test::TestbedRun run;
    // Two presses for two waits: the one at update 100 ends the key wait and the one at 400 ends
    // the moves page. The 300 updates between them take at least 1.5 s when they are polls, well
    // past the 0.6 s in which the page ignores presses. The shot at page0.3 counts its time from
    // the start of the page.
    const auto result = run.run({"--pipeline", "loading", "--state", "test:load:200:stage1"},
                                {{"VEXA_TESTBED_MOVES_BEFORE", "stage1"},
                                 {"VEXA_LOAD_WAIT", "1"},
                                 {"VEXA_KEYS", "100:space:3,400:space:3"},
                                 {"VEXA_QUIT_ON", "test:clear"},
                                 {"VEXA_LOADING_SHOT", "m.png@page0.3"}});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, {"loading: done, waiting for a key (chapter 0)", "loading: a key after ",
                                   "moves: shown, waiting for a key", "loading shot 0: m_0.png of the page at 0.3",
                                   "moves: a key after ", " ms, the stage starts", "loading screen: ",
                                   "state -> test:clear"}),
              "")
        << log;
    EXPECT_EQ(test::pngSize(run.file("m_0.png")), std::make_pair(320u, 240u));
}

TEST(LoadingRun, APipelineCycleSwitchesEveryNFrames) {
    test::TestbedRun run;
    // Twelve frames with a switch every 5 make two switches, after frames 5 and 10: classic,
    // loading, classic.
    const auto result = run.run({"--state", "test:clear", "--screenshot", "out.png", "12"},
                                {{"VEXA_PIPELINE_CYCLE", "5"}});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, {"render pipeline: classic", "render pipeline: loading", "render pipeline: classic",
                                   "screenshot out.png"}),
              "")
        << log;
    // The ordered check above would also pass with additional switches, so the lines are counted:
    // one for the first pipeline and one for each of the two switches. Each search starts one
    // character past the last match, or it would find the same line again.
    size_t count = 0;
    for (size_t at = log.find("render pipeline: "); at != std::string::npos; at = log.find("render pipeline: ", at + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 3u) << log;
}

}  // namespace
}  // namespace vexa
