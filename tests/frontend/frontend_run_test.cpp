// The screens in a running game: the testbed or the demo edition as a child process.
#include "app/run/run_fixture.h"
#include "gl/image_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>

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

// The demo edition, under the autoplay bot at eight steps a frame unless told otherwise.
struct DemoRun : ScreenRun {
    void SetUp() override {
        ScreenRun::SetUp();
        run.useProgram("thevexa-demo");
    }
    ProcessResult autoplay(const std::vector<std::string>& args, std::map<std::string, std::string> env) {
        env["VEXA_AUTOPLAY"] = "1";
        env["VEXA_SIMSTEPS"] = "8";
        return run.run(args, env, 120);
    }
    // Without the bot, with a fixed 1/60 s frame step so frame numbers are game time.
    ProcessResult keyed(const std::vector<std::string>& args, std::map<std::string, std::string> env) {
        env["VEXA_FRAME_DT"] = "0.0166667";
        return run.run(args, env, 120);
    }
    std::vector<std::string> shots() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(run.file("sh"), error)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The milliseconds of the first log line holding needle (VEXA_LOG_TIME), -1 without one.
    long lineTime(const std::string& needle) const {
        const std::string log = run.log();
        const size_t at = log.find(needle);
        if (at == std::string::npos) {
            return -1;
        }
        const size_t end = log.find('\n', at);
        std::smatch match;
        const std::string line = log.substr(at, end - at);
        return std::regex_search(line, match, std::regex("@(\\d+) ms")) ? std::stol(match[1]) : -1;
    }
};

TEST_F(DemoRun, ChapterZeroAdvancesByItselfToTheDemoEnd) {
    const auto result = autoplay({"--state", "story:0"}, {{"VEXA_QUIT_ON", "demo_end"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(missingInOrder(run.log(), {"story: chapter 0 (0 images) (auto-advance)",
                                         "flow: the demo ends after chapter 0", "state -> demo_end"}),
              "")
        << run.log();
}

TEST_F(DemoRun, ChapterOneShotsItsPicturesAndItsMap) {
    const auto result = autoplay({"--state", "story:1"}, {{"VEXA_SHOTS", "sh"}, {"VEXA_QUIT_ON", "stage"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(shots(), (std::vector<std::string>{"000_story1_image1.png", "001_story1_image2.png",
                                                 "002_story1_image3.png", "003_story1_map.png"}));
    EXPECT_NE(run.log().find("state -> stage"), std::string::npos) << run.log();
}

// The largest share of black pixels (the clear colour, where no ground is drawn) among 32 x 32
// squares at the picture's corners and the middles of its edges; houses' sides in the shade are
// black too, but never a whole square.
double blackestEdge(const std::filesystem::path& file) {
    gl::ImageData image;
    if (!image.load(file) || image.width < 32 || image.height < 32) {
        return 1.0;
    }
    const uint8_t* p = image.pixels.get();
    const int w = image.width;
    const int h = image.height;
    double worst = 0.0;
    for (const int x0 : {0, w / 2 - 16, w - 32}) {
        for (const int y0 : {0, h / 2 - 16, h - 32}) {
            int black = 0;
            for (int y = y0; y < y0 + 32; ++y) {
                for (int x = x0; x < x0 + 32; ++x) {
                    const uint8_t* px = p + 4 * (size_t(y) * size_t(w) + size_t(x));
                    black += px[0] < 6 && px[1] < 6 && px[2] < 6;
                }
            }
            worst = std::max(worst, black / 1024.0);
        }
    }
    return worst;
}

// The map fills a wide window and a 4:3 one to its edges, in each chapter's tally.
TEST_F(DemoRun, TheStoryMapFillsThePicture) {
    for (const char* size : {"1280, \"windowHeight\": 720", "800, \"windowHeight\": 600"}) {
        run.writeSettings(std::string(R"({"windowWidth": )") + size + R"(, "frameRateCap": 60, "vsync": false})");
        // Chapter 0 leads to the demo's end, chapter 1 to stage1b.
        for (const auto& [chapter, next] : {std::pair{"0", "demo_end"}, std::pair{"1", "stage"}}) {
            SCOPED_TRACE(std::string(size) + ", chapter " + chapter);
            std::filesystem::remove_all(run.file("sh"));
            const auto result = autoplay({"--state", std::string("story:") + chapter},
                                         {{"VEXA_SHOTS", "sh"}, {"VEXA_QUIT_ON", next}});
            ASSERT_EQ(result.exitCode, 0) << result.err;
            const std::vector<std::string> names = shots();
            ASSERT_FALSE(names.empty());
            EXPECT_LT(blackestEdge(run.file("sh") / names.back()), 0.5) << names.back();
        }
    }
}

TEST_F(DemoRun, TheCreditsShotTheirRowsAndTheLogo) {
    const auto result = autoplay({"--state", "credits"}, {{"VEXA_SHOTS", "sh"}, {"VEXA_QUIT_ON", "menu"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(shots(), (std::vector<std::string>{"000_credits_credits.png", "001_credits_logo.png"}));
    EXPECT_NE(run.log().find("state -> menu"), std::string::npos) << run.log();
}

TEST_F(DemoRun, TheDemoEndGoesBackToTheMenuAfterFiveSeconds) {
    const auto result = autoplay({"--state", "demo_end"}, {{"VEXA_QUIT_ON", "menu"}, {"VEXA_LOG_TIME", "1"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const long start = lineTime("demo: the end (0 points) (auto-advance)");
    const long back = lineTime("demo: back to the menu");
    ASSERT_GE(start, 0) << run.log();
    EXPECT_GE(back - start, 4950) << run.log();  // 5 s of game time: as long or longer on the clock
}

TEST_F(DemoRun, KeysLeaveChapterZeroOnlyOnceTheCountIsDone) {
    const auto two = keyed({"--state", "story:0"},
                             {{"VEXA_KEYS", "60:Return:2,300:Return:2"}, {"VEXA_QUIT_ON", "demo_end"}});
    ASSERT_EQ(two.exitCode, 0) << two.err;
    EXPECT_NE(run.log().find("flow: the demo ends after chapter 0"), std::string::npos) << run.log();
    // A press at 5 s only ends the count (40,000 points take 8 s); the screen then waits.
    const auto one = keyed({"--state", "story:0", "--screenshot", "s.png", "420"}, {{"VEXA_KEYS", "300:Return:2"}});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(run.log().find("flow: the demo ends"), std::string::npos) << run.log();
}

TEST_F(DemoRun, APressDuringTheLastChaptersPicturesSkipsTheCredits) {
    const auto result = keyed({"--state", "story:5"}, {{"VEXA_KEYS", "120:Return:2"}, {"VEXA_QUIT_ON", "menu"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(run.log().find("state -> menu"), std::string::npos) << run.log();
    EXPECT_EQ(run.log().find("state -> credits"), std::string::npos) << run.log();
}

TEST_F(DemoRun, APressEndsTheCreditsAtOnce) {
    const auto result = keyed({"--state", "credits", "--screenshot", "c.png", "200"}, {{"VEXA_KEYS", "60:Return:2"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(run.log().find("state -> menu"), std::string::npos) << run.log();
}

TEST_F(DemoRun, TheDemoEndTakesOnlyAPressAfterItsPrompt) {
    // The press at 1 s comes before the prompt; the one at 5 s leaves.
    const auto result = keyed({"--state", "demo_end", "--screenshot", "d.png", "299"},
                              {{"VEXA_KEYS", "60:Return:2,300:Return:2"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(run.log().find("demo: back to the menu"), std::string::npos) << run.log();
    const auto both = keyed({"--state", "demo_end"}, {{"VEXA_KEYS", "60:Return:2,300:Return:2"}, {"VEXA_QUIT_ON", "menu"}});
    ASSERT_EQ(both.exitCode, 0) << both.err;
    const std::string log = run.log();
    EXPECT_NE(log.find("demo: back to the menu"), std::string::npos) << log;
    EXPECT_EQ(log.find("demo: back to the menu"), log.rfind("demo: back to the menu")) << log;
}

// The demo end at 4 s: a dark red line, an off-white one and the white prompt, black elsewhere.
// The lines stand on their y (glyphs are drawn above a line's bottom).
TEST_F(DemoRun, TheDemoEndsPicture) {
    const auto result = keyed({"--state", "demo_end", "--screenshot", "d.png", "240"}, {});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    gl::ImageData shot;
    ASSERT_TRUE(shot.load(run.file("d.png")));
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    int red = 0, white = 0, prompt = 0, stray = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const uint8_t* p = shot.pixels.get() + (size_t(y) * 640 + size_t(x)) * 4;
            if (p[0] < 12 && p[1] < 12 && p[2] < 12) {
                continue;
            }
            const bool redBand = y >= 99 && y < 150;
            const bool whiteBand = y >= 224 && y < 250;
            const bool promptBand = y >= 424 && y < 436;
            red += redBand && p[0] > 100 && p[1] < 40 && p[2] < 40;
            white += whiteBand && p[0] > 150 && p[1] > 150 && p[2] > 140 && p[0] >= p[2];
            prompt += promptBand && p[0] > 200 && p[1] > 200 && p[2] > 200;
            stray += !redBand && !whiteBand && !promptBand;
        }
    }
    EXPECT_GT(red, 1000);
    EXPECT_GT(white, 500);
    EXPECT_GT(prompt, 100);
    EXPECT_EQ(stray, 0);
}

}  // namespace
}  // namespace vexa::test
