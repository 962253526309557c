/*
 * Checks how parseCommandLine fills LaunchOptions and what it logs about a screenshot request that
 * cannot end the run. The parse helper builds an argv from plain strings and hands back the filled
 * options. "--screenshot" takes a file and a comma-separated frame list, whose last number becomes
 * finalFrame while the ones before it go to shotFrames.
 */
#include "core/base/launch_options.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa {
namespace {

LaunchOptions parse(std::vector<std::string> args) {
    // The program name takes the argv[0] place. It goes in before the pointers are taken, because
    // inserting later could move the strings they point to.
    args.insert(args.begin(), "thevexa");
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    LaunchOptions options;
    parseCommandLine(int(argv.size()), argv.data(), options);
    return options;
}

TEST(CommandLine, ScreenshotFrameList) {
    const LaunchOptions o = parse({"--screenshot", "shot.png", "100,,200,300"});
    EXPECT_EQ(o.screenshotFile, "shot.png");
    // The empty piece between the two commas is skipped rather than read as 0.
    EXPECT_EQ(o.shotFrames, (std::vector<int32_t>{100, 200}));
    EXPECT_EQ(o.finalFrame, 300);
}

TEST(CommandLine, SecondScreenshotAppendsAfterTheFirst) {
    const LaunchOptions o = parse({"--screenshot", "a.png", "1,2", "--screenshot", "b.png", "3,x,4"});
    EXPECT_EQ(o.screenshotFile, "b.png");
    // The first list leaves shotFrames {1} and finalFrame 2. The second adds 3 and the unreadable
    // x as 0, then 4 replaces the 2, which therefore appears nowhere.
    EXPECT_EQ(o.shotFrames, (std::vector<int32_t>{1, 3, 0}));
    EXPECT_EQ(o.finalFrame, 4);
}

TEST(CommandLine, OptionsTooNearTheEndAreIgnored) {
    // An option needs its values behind it: one for "--state" and "--assets", two for
    // "--screenshot". With fewer, the fields keep their defaults.
    EXPECT_EQ(parse({"--state"}).state, "");
    const LaunchOptions shot = parse({"--screenshot", "x"});
    EXPECT_EQ(shot.screenshotFile, "");
    EXPECT_EQ(shot.finalFrame, 0);
    EXPECT_EQ(parse({"--assets"}).assets, "");
}

struct ScreenshotMistake {
    std::vector<std::string> args;
    std::string log;  // the whole log of the parse
};

// A "--screenshot" that can never end the run is read as before and told once.
TEST(CommandLine, AScreenshotThatCannotEndTheRunIsToldOnce) {
    // An empty log means the request is accepted. "0,5" passes because only the last number has to
    // be above 0, while "5,0" does not.
    const std::vector<ScreenshotMistake> cases = {
        {{"--screenshot", "out.png"}, "[WARN ] command line: --screenshot out.png without a frame list: ignored\n"},
        {{"--screenshot"}, "[WARN ] command line: --screenshot without a file and a frame list: ignored\n"},
        {{"--screenshot", "out.png", "abc"},
         "[WARN ] command line: --screenshot out.png abc: the last frame is 0, which no run reaches\n"},
        {{"--screenshot", "out.png", "0"},
         "[WARN ] command line: --screenshot out.png 0: the last frame is 0, which no run reaches\n"},
        {{"--screenshot", "out.png", "-3"},
         "[WARN ] command line: --screenshot out.png -3: the last frame is -3, which no run reaches\n"},
        {{"--screenshot", "out.png", ",,"},
         "[WARN ] command line: --screenshot out.png ,,: the last frame is 0, which no run reaches\n"},
        {{"--screenshot", "out.png", "5,0"},
         "[WARN ] command line: --screenshot out.png 5,0: the last frame is 0, which no run reaches\n"},
        {{"--screenshot", "out.png", "0,5"}, ""},
        {{"--screenshot", "out.png", "1"}, ""},
    };
    for (const ScreenshotMistake& c : cases) {
        // Names the failing case by its frame list, or by its argument count when there is none.
        SCOPED_TRACE(c.args.size() > 2 ? c.args[2] : std::to_string(c.args.size()));
        test::LogCapture log;
        parse(c.args);
        // Comparing the whole log also catches a warning given twice.
        EXPECT_EQ(log.text(), c.log);
    }
}

TEST(CommandLine, EveryOption) {
    const LaunchOptions o = parse({"lone.txt", "--assets", "a", "--assets", "b", "--settings", "s.json", "--state",
                                   "menu", "--pipeline", "classic", "--update-wait", "1234", "--windowed",
                                   "--fullscreen", "--FULLSCREEN"});
    // A repeated option keeps its last value, and the loose word at the front does not stop the
    // parsing.
    EXPECT_EQ(o.assets, "b");
    EXPECT_EQ(o.settings, "s.json");
    EXPECT_EQ(o.state, "menu");
    EXPECT_EQ(o.pipeline, "classic");
    EXPECT_TRUE(o.windowed);
    // The two window options do not cancel each other here; both flags stay set.
    EXPECT_TRUE(o.fullscreen);
    EXPECT_TRUE(o.shotFrames.empty());
}

TEST(CommandLine, ValueIsNotScannedAsAnOption) {
    const LaunchOptions o = parse({"--update-wait", "--windowed", "--state", "--fullscreen"});
    // "--update-wait" uses up "--windowed" as its value, so the flag is not set, just as "--state"
    // takes "--fullscreen" below.
    EXPECT_FALSE(o.windowed);
    EXPECT_EQ(o.state, "--fullscreen");
    EXPECT_FALSE(o.fullscreen);
}

}  // namespace
}  // namespace vexa
