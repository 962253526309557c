// The hero selection in a running game: the demo edition's row with its warm-up and 2D markers,
// the testbed's locks outside the demo, and the testbed's stage scene from its overlay, made
// while the intro plays or by the menu itself.
#include "app/run/run_fixture.h"
#include "gl/image_data.h"

#include <gtest/gtest.h>

namespace vexa::test {
namespace {

const char* const kToSelection = "any,enter,enter,enter";

// Runs the program with settings written anew for each test and judges it by its exit code, its
// log and its screenshot. The demo is the program set here; a test that needs the testbed names it
// before its first run.
struct SelectionRun : testing::Test {
    TestbedRun run;
    void SetUp() override {
        run.writeSettings(R"({"windowWidth": 640, "windowHeight": 480, "frameRateCap": 60, "vsync": false,
                              "checkUpdates": false})");
        run.useProgram("thevexa-demo");
    }
    // The menu under a frontend script at 0.05 s a frame, ended by a screenshot after frames
    // frames, or by the stage when it begins.
    std::string scripted(const std::string& script, std::map<std::string, std::string> env = {}, int frames = 160) {
        env["VEXA_FRONTEND_SCRIPT"] = script;
        // emplace keeps a frame time the caller has put in env, while the script and the quit rule
        // are assigned and so replace the caller's values. env is a copy, so the caller's map
        // stays as it was.
        env.emplace("VEXA_FRAME_DT", "0.05");
        env["VEXA_QUIT_ON"] = "stage";
        const auto result = run.run({"--state", "menu", "--screenshot", "end.png", std::to_string(frames)}, env);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return run.log();
    }
    gl::ImageData shot(const char* name) const {
        gl::ImageData image;
        EXPECT_TRUE(image.load(run.file(name)));
        return image;
    }
    static size_t count(const std::string& text, const std::string& needle) {
        size_t n = 0;
        // The search goes on one character after each hit, so overlapping hits count separately:
        // "aaa" holds "aa" twice.
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
        return n;
    }
};

TEST_F(SelectionRun, TheDemoWarmsItsHeroesAndOpensTheRow) {
    struct Case {
        std::string tail;
        std::vector<std::string> lines;
    };
    // Each tail continues the script that opens the row. The empty one stays there, pp0 starts a
    // game with the hero under the marker, two rp0 before it move the punch to bruce, whom the
    // demo refuses, and esc closes the row.
    const Case cases[] = {
        {"", {"materials of the selection's heroes (", "menu: ready ", "(its heroes made ready behind it)",
              "menu: the hero selection opened (4 heroes)"}},
        {",pp0", {"menu: the hero selection opened (4 heroes)", "flow: new game (1 players) at stage1", "state -> stage"}},
        {",rp0,rp0,pp0", {"menu: bruce not available in the demo"}},
        {",esc", {"menu: the hero selection closed"}},
    };
    for (const Case& c : cases) {
        const std::string log = scripted(kToSelection + c.tail);
        EXPECT_EQ(missingInOrder(log, c.lines), "") << c.tail << "\n" << log;
    }
}

// Everything warmed at once (a screenshot run): six frames; player 1's red marker stands over
// max, the first column (x 88 to 168), and over no other.
TEST_F(SelectionRun, TheReadyLineCountsSixFramesAndTheMarkerStandsOverMax) {
    const std::string log = scripted(kToSelection);
    EXPECT_NE(log.find(" ms after it began, 6 frames, the longest warming "), std::string::npos) << log;
    const gl::ImageData image = shot("end.png");
    // reds takes 640 as the row length and 4 bytes a pixel, so another width would make it read
    // the wrong pixels: x 88, y 60 is byte (60 * 640 + 88) * 4 = 153,952.
    ASSERT_EQ(image.width, 640);
    const auto reds = [&](int x0, int x1) {
        int n = 0;
        for (int y = 60; y < 100; ++y) {
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = image.pixels.get() + (size_t(y) * 640 + size_t(x)) * 4;
                n += p[0] > 120 && p[1] < 60 && p[2] < 60;
            }
        }
        return n;
    };
    // Each range is 80 by 40 pixels, 3,200 in all. The marker must fill more than 300 of them, and
    // the other two columns, 128 and 384 pixels further right, may hold a few stray reds.
    EXPECT_GT(reds(88, 168), 300);
    EXPECT_LT(reds(216, 296), 20);
    EXPECT_LT(reds(472, 552), 20);
}

// Outside the demo, two players: the second one's punch on max, locked by the first, does
// nothing; the game begins only once it has locked alfred.
TEST_F(SelectionRun, TwoPlayersCannotLockOneHero) {
    run.useProgram("thevexa-testbed");
    const std::map<std::string, std::string> env = {{"VEXA_TESTBED_EDITION", "nodemo"}, {"VEXA_NO_HERO_OVERLAY", "1"}};
    // pp0 locks max for the first player, lp1 brings the second player onto max and pp1 is the
    // punch that must do nothing. The longer script below steps back with rp1 and punches again,
    // which locks alfred.
    const std::string start = "any,enter,enter,down,enter,pp0,lp1,pp1";
    const std::string waiting = scripted(start, env);
    // Checked first, so that the missing new game below cannot come from a row that never opened.
    EXPECT_NE(waiting.find("menu: the hero selection opened (4 heroes)"), std::string::npos) << waiting;
    EXPECT_EQ(waiting.find("flow: new game"), std::string::npos) << waiting;
    const std::string log = scripted(start + ",rp1,pp1", env);
    EXPECT_EQ(missingInOrder(log, {"flow: new game (2 players) at stage1", "state -> stage"}), "") << log;
}

struct StagedRun : SelectionRun {
    void SetUp() override {
        // The base goes first: it writes the settings and names the demo, which the next line then
        // replaces.
        SelectionRun::SetUp();
        run.useProgram("thevexa-testbed");
    }
    std::string intro(std::map<std::string, std::string> env) {
        // 700 frames of this length are about 11.7 s of game time. Both values are assigned, so a
        // caller can add variables but not change these two.
        env["VEXA_FRAME_DT"] = "0.0166667";
        env["VEXA_KEYS"] = "600:Return:2";
        const auto result = run.run({"--state", "intro", "--screenshot", "end.png", "700"}, env);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return run.log();
    }
};

TEST_F(StagedRun, TheIntroMakesTheBackdropAndTheMenuTakesIt) {
    const std::string log = intro({});
    EXPECT_EQ(missingInOrder(log, {"menu: its stage backdrop stage1 made while the intro plays (",
                                   "menu: its stage backdrop stage1 made ready while the intro plays",
                                   "state -> menu",
                                   "menu: the hero selection in stage1 at (6.00, 0.00, 1.00), yaw 180 (loaded in ",
                                   " ms, 0 of it the loader's; made while the intro played)",
                                   "(its heroes and its stage backdrop made ready behind it)"}),
              "")
        << log;
    // With the work ahead switched off the row must still stand in stage1, but no line may speak
    // of the intro. This shows that the first run's lines come from the work done ahead.
    const std::string off = intro({{"VEXA_MENU_AHEAD_OFF", "1"}});
    EXPECT_EQ(off.find("while the intro plays"), std::string::npos) << off;
    EXPECT_NE(off.find("menu: the hero selection in stage1 at ("), std::string::npos) << off;
    EXPECT_EQ(off.find("made while the intro played"), std::string::npos) << off;
}

TEST_F(StagedRun, TheMenuBuildsTheBackdropItselfAndShowsTheRowInTheStage) {
    const std::string log = scripted(kToSelection, {}, 120);
    EXPECT_EQ(missingInOrder(log, {"stage backdrop: preload ", "stage backdrop: preload ",
                                   "menu: the hero selection in stage1 at (6.00, 0.00, 1.00), yaw 180 (loaded in ",
                                   "(its heroes and its stage backdrop made ready behind it)",
                                   "menu: the hero selection opened (4 heroes)"}),
              "")
        << log;
    EXPECT_EQ(log.find("made while the intro played"), std::string::npos) << log;
    // The stage lit behind the heroes: the picture is far from the menu's black.
    const gl::ImageData image = shot("end.png");
    ASSERT_EQ(image.width, 640);
    int lit = 0;
    for (size_t i = 0; i < size_t(640 * 480); ++i) {
        const uint8_t* p = image.pixels.get() + i * 4;
        // A pixel counts once if one of its colour channels is above 40. More than a third of the
        // picture, 102,400 of 307,200 pixels, must be lit.
        lit += p[0] > 40 || p[1] > 40 || p[2] > 40;
    }
    EXPECT_GT(lit, 640 * 480 / 3);
}

TEST_F(StagedRun, BrokenSelectionFilesLeaveTheMenuWorking) {
    const std::filesystem::path ui = packData() / "TheVexa" / "overlay" / "ui";
    std::string all;
    for (const char* file : {"selection_place_here.json", "selection_no_stage.json", "selection_nosuch.json"}) {
        const std::string path = (ui / file).string();
        const std::string log = scripted(kToSelection, {{"VEXA_SELECTION_JSON", path}}, 100);
        EXPECT_NE(log.find("menu: the hero selection opened (4 heroes)"), std::string::npos) << file << "\n" << log;
        // The "in " at the end matters: it tells the line of a row placed in a stage from "menu:
        // the hero selection opened", which this same log must hold.
        EXPECT_EQ(log.find("menu: the hero selection in "), std::string::npos) << file;
        all += log;
        // The first two files are reported by the menu under their own path. The third names a
        // stage that does not load, so its report comes from the stage backdrop and is counted
        // after the loop.
        if (std::string(file) != "selection_nosuch.json") {
            EXPECT_NE(log.find("menu: " + path + ": "), std::string::npos) << file << "\n" << log;
        }
    }
    // Counted over the three logs together: one failed load gives one line, not one a frame, and
    // the other two files must not add to it.
    EXPECT_EQ(count(all, "stage backdrop: nosuch did not load"), 1u) << all;
}

}  // namespace
}  // namespace vexa::test
