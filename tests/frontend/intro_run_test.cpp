// The intro in a running game: the demo edition's classic intro, its skip keys and pictures, and
// the testbed's overlay clips and splash pictures.
#include "app/run/run_fixture.h"
#include "gl/image_data.h"

#include <gtest/gtest.h>

namespace vexa::test {
namespace {

struct IntroRun : testing::Test {
    TestbedRun run;
    void SetUp() override {
        run.writeSettings(R"({"windowWidth": 640, "windowHeight": 480, "frameRateCap": 60, "vsync": false})");
        run.useProgram("thevexa-demo");
    }
    // A fixed 1/60 s frame step, so frame numbers are the intro's time; the menu warms up at once
    // (it takes no keys while it warms, and on a loaded machine its loader may take seconds).
    ProcessResult start(const std::vector<std::string>& args, std::map<std::string, std::string> env) {
        env["VEXA_FRAME_DT"] = "0.0166667";
        env.emplace("VEXA_MENU_WARM_MS", "1000000000");
        return run.run(args, env, 120);
    }
};

TEST_F(IntroRun, ANewPlayersIntroSkipsToTheMenu) {
    const auto result = start({}, {{"VEXA_KEYS", "300:Return:2"}, {"VEXA_QUIT_ON", "menu"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(missingInOrder(run.log(), {"intro: sound output delay 0 ms", "intro: skipped (Enter)",
                                         "state -> menu"}),
              "")
        << run.log();
}

// Enter skips the intro and passes the title, Escape asks to quit, Enter says yes; the closing
// credits end the game by themselves.
TEST_F(IntroRun, ANewPlayerQuitsThroughTheMenuAndTheCredits) {
    const auto result = start({}, {{"VEXA_KEYS", "300:Return:2,420:Return:2,540:Escape:2,660:Return:2"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(missingInOrder(run.log(), {"intro: skipped (Enter)", "state -> menu", "menu: quit (Esc)",
                                         "state -> credits"}),
              "")
        << run.log();
}

TEST_F(IntroRun, TheOutputDelayAndTheEscapeSkip) {
    const auto delayed = start({"--state", "intro"}, {{"VEXA_KEYS", "300:Return:2"}, {"VEXA_AUDIO_LATENCY_MS", "80"},
                                                      {"VEXA_QUIT_ON", "menu"}});
    ASSERT_EQ(delayed.exitCode, 0) << delayed.err;
    EXPECT_NE(run.log().find("intro: sound output delay 80 ms"), std::string::npos) << run.log();
    const auto early = start({"--state", "intro"}, {{"VEXA_KEYS", "30:Escape:2"}, {"VEXA_QUIT_ON", "menu"}});
    ASSERT_EQ(early.exitCode, 0) << early.err;
    EXPECT_NE(run.log().find("intro: skipped (Esc or a pad's PAUSE)"), std::string::npos) << run.log();
    EXPECT_EQ(run.log().find("intro: sound output delay"), std::string::npos) << run.log();
}

TEST_F(IntroRun, ThePerfLineComesOnceASecond) {
    const auto result = run.run({"--state", "intro", "--screenshot", "p.png", "150"}, {{"VEXA_PERF", "1"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(run.log().find("intro: second 1, "), std::string::npos) << run.log();
    EXPECT_NE(run.log().find(" frames (the longest "), std::string::npos) << run.log();
}

// The pixel at (x, y) of a screenshot, red, green, blue.
std::array<int, 3> pixel(const gl::ImageData& shot, int x, int y) {
    const uint8_t* p = shot.pixels.get() + (size_t(y) * size_t(shot.width) + size_t(x)) * 4;
    return {p[0], p[1], p[2]};
}

TEST_F(IntroRun, TheLogoVideoAndTheFirstPicture) {
    const auto result = start({"--state", "intro", "--screenshot", "v.png", "240,480"}, {});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    gl::ImageData logo;
    ASSERT_TRUE(logo.load(run.file("v_240.png")));
    int lit = 0;
    for (int y = 0; y < logo.height; y += 8) {
        for (int x = 0; x < logo.width; x += 8) {
            const auto c = pixel(logo, x, y);
            lit += c[0] + c[1] + c[2] > 60;
        }
    }
    EXPECT_GT(lit, 100);
    gl::ImageData first;
    ASSERT_TRUE(first.load(run.file("v.png")));
    // intro01.bmp stands in the centred square under a red sky; beside the square the screen is black.
    std::array<int, 3> sky{};
    for (int y = 60; y < 120; y += 4) {
        for (const int x : {81, 200, 440, 558}) {
            const auto c = pixel(first, x, y);
            for (int k = 0; k < 3; ++k) sky[size_t(k)] += c[size_t(k)];
        }
    }
    EXPECT_GT(sky[0], sky[1] + 60 * 30);
    EXPECT_GT(sky[0], sky[2] + 30 * 30);
    EXPECT_EQ(pixel(first, 79, 200), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(pixel(first, 560, 200), (std::array<int, 3>{0, 0, 0}));
    // The caption's first letters stand on y 420 from x 100.
    int letters = 0;
    for (int y = 403; y < 420; ++y) {
        for (int x = 100; x < 160; ++x) {
            const auto c = pixel(first, x, y);
            letters += c[0] > 200 && c[1] > 200 && c[2] > 100;
        }
    }
    EXPECT_GT(letters, 20);
}

// In the smallest window the caption, typed out whole, breaks into lines that stay on the
// picture: beside the centred square (140 to 500 px at 640 x 360) the screen stays black.
TEST_F(IntroRun, TheCaptionStaysOnThePictureAt640x360) {
    run.writeSettings(R"({"windowWidth": 640, "windowHeight": 360, "frameRateCap": 60, "vsync": false})");
    const auto result = start({"--state", "intro", "--screenshot", "c.png", "700"}, {});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    gl::ImageData shot;
    ASSERT_TRUE(shot.load(run.file("c.png")));
    ASSERT_EQ(shot.width, 640);
    int letters = 0, outside = 0;
    for (int y = 280; y < 360; ++y) {
        for (int x = 0; x < 640; ++x) {
            const auto c = pixel(shot, x, y);
            const bool letter = c[0] > 200 && c[1] > 200 && c[2] > 100;
            letters += letter && x > 140 && x < 500;
            outside += (x < 138 || x > 502) && c[0] + c[1] + c[2] > 0;
        }
    }
    EXPECT_GT(letters, 100);
    EXPECT_EQ(outside, 0);
}

TEST_F(IntroRun, TheTestbedPlaysTheOverlaysClips) {
    run.useProgram("thevexa-testbed");
    const auto result = start({"--state", "intro"}, {{"VEXA_QUIT_ON", "menu"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(missingInOrder(run.log(), {"intro: 2 clips after the logo (", "intro.json), music no gates.mp3, voices on",
                                         "intro: the pictures wait 0 ms for the sound (the output's delay)",
                                         "intro: clip 1 maxintrob.mpg (2.", "intro: clip 2 alfredintrob.mpg (2.",
                                         "state -> menu"}),
              "")
        << run.log();
}

TEST_F(IntroRun, OnlyTheSplashThatLoadsIsShown) {
    run.useProgram("thevexa-testbed");
    const auto result = start({"--state", "intro", "--screenshot", "s.png", "400"},
                              {{"VEXA_TESTBED_EDITION", "splashes"}, {"VEXA_NO_HERO_OVERLAY", "1"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(run.log().find("intro: splash splash_vexa.bmp"), std::string::npos) << run.log();
    EXPECT_EQ(run.log().find("intro: splash splash_missing.bmp"), std::string::npos) << run.log();
}

}  // namespace
}  // namespace vexa::test
