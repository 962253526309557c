// The menu in a running game: the demo edition (and the testbed) as a child process, driven by
// timed keys or by the frontend script.
#include "app/run/run_fixture.h"
#include "gl/image_data.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace vexa::test {
namespace {

struct MenuRun : testing::Test {
    TestbedRun run;
    void SetUp() override {
        run.writeSettings(R"({"windowWidth": 640, "windowHeight": 480, "frameRateCap": 60, "vsync": false,
                              "checkUpdates": false})");
        run.useProgram("thevexa-demo");
    }
    // A fixed frame step (1/60 s unless told), so frame numbers are game time.
    // The menu warms up at once: it takes no keys while it warms, which on a loaded machine may
    // last past the first timed key.
    ProcessResult menu(std::vector<std::string> args, std::map<std::string, std::string> env) {
        env.emplace("VEXA_FRAME_DT", "0.0166667");
        env.emplace("VEXA_MENU_WARM_MS", "1000000000");
        args.insert(args.begin(), {"--state", "menu"});
        return run.run(args, env, 120);
    }
    // Runs a frontend script for 160 frames (or frames) of 0.05 s, so that the set's motions take
    // few frames, or until the closing credits begin.
    std::string scripted(const std::string& script, std::map<std::string, std::string> env = {},
                         int frames = 160) {
        env["VEXA_FRONTEND_SCRIPT"] = script;
        env["VEXA_FRAME_DT"] = "0.05";
        env["VEXA_QUIT_ON"] = "credits";
        const auto result = menu({"--screenshot", "end.png", std::to_string(frames)}, env);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return run.log();
    }
    gl::ImageData shot(const char* name) const {
        gl::ImageData image;
        EXPECT_TRUE(image.load(run.file(name)));
        return image;
    }
    static const uint8_t* pixel(const gl::ImageData& image, int x, int y) {
        return image.pixels.get() + (size_t(y) * size_t(image.width) + size_t(x)) * 4;
    }
    static size_t count(const std::string& text, const std::string& needle) {
        size_t n = 0;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
        return n;
    }
};

TEST_F(MenuRun, EscapeTwiceQuitsThroughTheClosingCredits) {
    const auto result = menu({}, {{"VEXA_KEYS", "120:Escape:2,240:Escape:2,360:Return:2"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, {"menu: quit (Esc)", "state -> credits"}), "") << log;
    EXPECT_EQ(log.find("state -> menu", log.find("state -> credits")), std::string::npos) << log;
    EXPECT_TRUE(run.savedSettings().contains("difficulty"));
}

TEST_F(MenuRun, QuitOnTheMainBarSaysSo) {
    const auto result = menu({}, {{"VEXA_KEYS", "120:Return:2,240:Down:2,360:Return:2,480:Return:2"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(missingInOrder(run.log(), {"menu: quit (QUIT)", "state -> credits"}), "") << run.log();
}

// The title's cyan prompt stands on y 400 from x 112; the main page shows the bar and no prompt.
TEST_F(MenuRun, TheTitleShowsItsPromptAndTheMainPageDoesNot) {
    ASSERT_EQ(menu({"--screenshot", "t.png", "20"}, {}).exitCode, 0);
    const gl::ImageData title = shot("t.png");
    ASSERT_EQ(title.width, 640);
    int cyan = 0, lit = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const uint8_t* p = pixel(title, x, y);
            lit += p[0] > 20 || p[1] > 20 || p[2] > 20;
            cyan += y >= 384 && y < 400 && x >= 112 && p[0] < 60 && p[1] > 160 && p[2] > 160;
        }
    }
    EXPECT_GT(lit, 20000);
    EXPECT_GT(cyan, 300);

    ASSERT_EQ(menu({"--screenshot", "m.png", "150"}, {{"VEXA_KEYS", "30:Return:2"}}).exitCode, 0);
    const gl::ImageData main = shot("m.png");
    int mainCyan = 0, differ = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const uint8_t* p = pixel(main, x, y);
            const uint8_t* q = pixel(title, x, y);
            mainCyan += y >= 384 && y < 400 && x >= 112 && p[0] < 60 && p[1] > 160 && p[2] > 160;
            differ += std::abs(int(p[0]) - int(q[0])) + std::abs(int(p[1]) - int(q[1])) > 60;
        }
    }
    EXPECT_LT(mainCyan, 20);
    EXPECT_GT(differ, 10000);
}

TEST_F(MenuRun, TheScriptQuitsWithEscape) {
    const std::string log = scripted("any,esc");
    EXPECT_EQ(missingInOrder(log, {"menu: quit (Esc)", "state -> credits"}), "") << log;
}

// Under autoplay the credits roll by themselves at eight steps a frame, and the game then closes.
TEST_F(MenuRun, TheClosingCreditsEndTheGameByThemselves) {
    const auto result = run.run({"--state", "menu"}, {{"VEXA_FRONTEND_SCRIPT", "any,esc"},
                                                      {"VEXA_AUTOPLAY", "1"},
                                                      {"VEXA_SIMSTEPS", "8"}},
                                120);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, {"menu: quit (Esc)", "state -> credits"}), "") << log;
    EXPECT_EQ(log.find("state -> menu"), std::string::npos) << log;
}

TEST_F(MenuRun, TheDemoOffersNoNetworkGameAndOnePlayer) {
    const struct {
        const char* script;
        const char* line;
        size_t times;
    } cases[] = {
        {"any,enter,down,enter", "menu: network game not available in the demo", 1},
        {"any,enter,down,enter,enter", "menu: network game not available in the demo", 1},
        {"any,enter,down,enter,wait:60,enter", "menu: network game not available in the demo", 2},
        {"any,enter,enter,down,enter", "menu: 2 players not available in the demo", 1},
    };
    for (const auto& c : cases) {
        const std::string log = scripted(c.script);
        EXPECT_EQ(count(log, c.line), c.times) << c.script << "\n" << log;
    }
}

TEST_F(MenuRun, OutsideTheDemoTheNetworkPageOpens) {
    run.useProgram("thevexa-testbed");
    const std::string log =
        scripted("any,enter,down,enter", {{"VEXA_TESTBED_EDITION", "nodemo"}, {"VEXA_NO_HERO_OVERLAY", "1"}});
    EXPECT_EQ(log.find("not available in the demo"), std::string::npos) << log;
}

// The testbed's menu flags: a corner logo low on the right of the title page; two players take
// the three-sided bars.
TEST_F(MenuRun, TheTestbedsLogoAndTwoPlayerFlags) {
    run.useProgram("thevexa-testbed");
    ASSERT_EQ(menu({"--screenshot", "l.png", "20"}, {{"VEXA_TESTBED_EDITION", "logo,players2"}}).exitCode, 0);
    EXPECT_NE(run.log().find("menu: players bar 3 sides, 2 players"), std::string::npos) << run.log();
    const gl::ImageData image = shot("l.png");
    ASSERT_EQ(image.width, 640);
    // The logo is 2.4 % of the height high, 2.2 % from the bottom and right edges.
    int logo = 0;
    for (int y = 455; y < 469; ++y) {
        for (int x = 560; x < 630; ++x) {
            const uint8_t* p = pixel(image, x, y);
            logo += p[0] > 60 && p[0] > p[2] + 30;
        }
    }
    EXPECT_GT(logo, 150);
}

// The first menu of a run clamps what a hidden code left in the settings; going back to the menu
// in the same run clamps nothing.
TEST_F(MenuRun, TheFirstMenuOfARunClampsTheHiddenValues) {
    run.writeSettings(R"({"windowWidth": 640, "windowHeight": 480, "vsync": false, "checkUpdates": false,
                          "difficulty": 5, "lives": 7, "credits": 9})");
    const std::string log = scripted("any,esc");
    EXPECT_NE(log.find("menu: quit (Esc)"), std::string::npos) << log;
    const auto saved = run.savedSettings();
    EXPECT_EQ(saved["difficulty"], 2);
    EXPECT_EQ(saved["lives"], 4);
    EXPECT_EQ(saved["credits"], 3);
}

// The title alone on the colour VEXA_TITLE_SHOT names: blue everywhere but the title's pixels.
TEST_F(MenuRun, TheTitleShotIsTheTitleOnItsColour) {
    ASSERT_EQ(menu({"--screenshot", "t.png", "30"}, {{"VEXA_TITLE_SHOT", "0,0,1"}}).exitCode, 0);
    const gl::ImageData image = shot("t.png");
    ASSERT_EQ(image.width, 640);
    int blue = 0, other = 0, lowBlue = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const uint8_t* p = pixel(image, x, y);
            const bool pure = p[0] == 0 && p[1] == 0 && p[2] == 255;
            blue += pure;
            other += !pure;
            // Rows and the prompt stand low on the screen; the title hangs high.
            lowBlue += y >= 380 && !pure;
        }
    }
    EXPECT_GT(blue, 200000);
    EXPECT_GT(other, 2000);
    EXPECT_EQ(lowBlue, 0);
}

// The option pages through the script: each change is saved at once.
TEST_F(MenuRun, TheOptionPagesSaveWhatTheyChange) {
    const struct {
        const char* script;
        const char* key;
        nlohmann::json value;
    } cases[] = {
        {"any,down,down,enter,enter,enter", "difficulty", 2},
        {"any,down,down,enter,enter,down,down,down,down,enter", "language", "it"},
        {"any,down,down,enter,down,enter,enter,up,enter", "windowWidth", 800},
    };
    for (const auto& c : cases) {
        scripted(c.script, {}, 300);
        EXPECT_EQ(run.savedSettings()[c.key], c.value) << c.script << "\n" << run.log();
    }
    EXPECT_EQ(run.savedSettings()["windowHeight"], 600);
}

const std::string kToList = "any,down,down,enter,down,down,down,enter,enter";
const std::string kToPunch = kToList + ",down,down,down,down,down,enter";

TEST_F(MenuRun, APlayersKeyIsBoundAndWritten) {
    const std::string log = scripted(kToPunch + ",key:F:2", {}, 300);
    EXPECT_EQ(missingInOrder(log, {"menu: player 1 controls", "menu: player 1 punch: press a key",
                                   "menu: player 1 punch: key F"}),
              "")
        << log;
    const auto input = nlohmann::json::parse(readFile(run.file("input.json")));
    EXPECT_NE(input.dump().find("\"F\""), std::string::npos) << input.dump();
}

TEST_F(MenuRun, AKeyTakenFromAnotherPlayerLeavesItsBindingEmpty) {
    const std::string log = scripted(kToPunch + ",key:N:2", {}, 300);
    EXPECT_NE(log.find("menu: player 2 jump: none (its key taken)"), std::string::npos) << log;
    EXPECT_NE(log.find("menu: player 1 punch: key N"), std::string::npos) << log;
}

TEST_F(MenuRun, PauseNeedsAPadAndEscapeLeavesABindingAsItWas) {
    std::string log = scripted(kToList + ",down,down,down,down,down,down,down,down,down,down,enter", {}, 300);
    EXPECT_NE(log.find("menu: player 1 pause: no pad"), std::string::npos) << log;
    log = scripted(kToPunch + ",esc,esc", {}, 300);
    EXPECT_EQ(missingInOrder(log, {"menu: player 1 punch: left as it was", "menu: player 1 controls closed"}), "")
        << log;
}

// The controls page's rows stand on the panel in a wide window and at 4:3: its names begin at x
// 20 and its pad column ends near x 620 of the 640 x 480 screen, and the panel reaches past both.
TEST_F(MenuRun, TheControlsPageStandsOnItsPanel) {
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1280, 720}, Size{800, 600}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        run.writeSettings(fmt::format(R"({{"windowWidth": {}, "windowHeight": {}, "frameRateCap": 60,
                                          "vsync": false, "checkUpdates": false}})",
                                      size.width, size.height));
        scripted(kToList, {}, 200);
        const gl::ImageData image = shot("end.png");
        ASSERT_EQ(image.width, size.width);
        // The 640 x 480 screen, centred at its own shape.
        const float scale = float(size.height) / 480.0f;
        const float left = (float(size.width) - 640.0f * scale) / 2.0f;
        // The brightest channel of a 5 x 5 square about a point of the 640 x 480 screen: the
        // clear colour around the panel is black, the panel at its unlit edges about 12.
        const auto brightest = [&](float x, float y) {
            int most = 0;
            const int cx = int(left + x * scale);
            const int cy = int(y * scale);
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    const uint8_t* p = pixel(image, cx + dx, cy + dy);
                    most = std::max({most, int(p[0]), int(p[1]), int(p[2])});
                }
            }
            return most;
        };
        for (int row = 0; row < 11; ++row) {
            const float y = 120.0f + 27.0f * float(row);
            EXPECT_GE(brightest(12.0f, y), 6) << "left of row " << row;
            EXPECT_GE(brightest(628.0f, y), 6) << "right of row " << row;
        }
    }
}

TEST_F(MenuRun, APadButtonBindsAndItsBackCancels) {
    std::string log = scripted(kToPunch + ",pad:a:2", {{"VEXA_VIRTUAL_PAD", "1"}}, 300);
    EXPECT_NE(log.find("menu: player 1 punch: pad a"), std::string::npos) << log;
    log = scripted(kToList + ",down,down,down,down,down,down,enter,pad:back:2", {{"VEXA_VIRTUAL_PAD", "1"}}, 300);
    EXPECT_NE(log.find("menu: player 1 kick: left as it was"), std::string::npos) << log;
}

// A button another action of the player uses moves; a raw joystick binds every button, its
// button 4 (a controller's BACK) too.
TEST_F(MenuRun, APadButtonMovesAndARawPadBindsEveryButton) {
    std::string log = scripted(kToPunch + ",pad:y:2", {{"VEXA_VIRTUAL_PAD", "1"}}, 300);
    EXPECT_NE(log.find("menu: player 1 punch: pad y"), std::string::npos) << log;
    const auto input = nlohmann::json::parse(readFile(run.file("input.json")));
    const auto& pad = input["players"][0]["padButtons"];
    EXPECT_EQ(pad["punch"], "y");
    EXPECT_TRUE(!pad.contains("superBlow") || pad["superBlow"].is_null()) << pad.dump();
    log = scripted(kToPunch + ",raw:4:2", {{"VEXA_VIRTUAL_PAD", "raw"}}, 300);
    EXPECT_NE(log.find("menu: player 1 punch: pad raw 4"), std::string::npos) << log;
}

// The graphics start state plays its own commands: the frontend script is not read.
TEST_F(MenuRun, TheGraphicsStateReadsNoScript) {
    const auto result = run.run({"--state", "menu:graphics", "--screenshot", "g.png", "60"},
                                {{"VEXA_FRONTEND_SCRIPT", "any"}, {"VEXA_FRAME_DT", "0.0166667"}}, 120);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(run.log().find("frontend: script"), std::string::npos) << run.log();
}

}  // namespace
}  // namespace vexa::test
