// The X11 road: F12 writes numbered shots (keys go to the window of a run without "--screenshot",
// which would move the window off-screen), and the desktop full screen covers the display.
#include "app/run/x11_game.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vexa {
namespace {

TEST(RunX11, F12WritesNumberedShots) {
    const std::string display = test::testXDisplay();
    if (display.empty()) {
        GTEST_SKIP() << "VEXA_TEST_XDISPLAY is not set";
    }
    test::TestbedRun run;
    test::X11Game game(run, display);
    game.start("thevexa-testbed", {"--state", "test:clear"});
    ASSERT_TRUE(game.waitForLog("demo: heroes")) << run.log();
    EXPECT_TRUE(game.key("F12"));
    EXPECT_TRUE(game.waitForLog("screenshot shot000.png")) << run.log();
    EXPECT_TRUE(game.key("F12"));
    EXPECT_TRUE(game.waitForLog("screenshot shot001.png")) << run.log();
    const test::ProcessResult& result = game.stop();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(test::pngSize(run.file("shot000.png")), std::make_pair(320u, 240u));
    EXPECT_EQ(test::pngSize(run.file("shot001.png")), std::make_pair(320u, 240u));
    EXPECT_FALSE(std::filesystem::exists(run.file("shot002.png")));
    const std::string log = run.log();
    EXPECT_EQ(test::missingInOrder(log, {"[info ] screenshot shot000.png", "[info ] screenshot shot001.png",
                                         "[info ] frame time: "}),
              "")
        << log;
}

// Desktop full screen at start from a window size taller than the display: the window covers
// the whole display from its corner (nothing on the display sizes it for the game), so the
// picture is neither shifted nor cut.
TEST(RunX11, DesktopFullscreenCoversTheDisplay) {
    const std::string display = test::testXDisplay();
    if (display.empty()) {
        GTEST_SKIP() << "VEXA_TEST_XDISPLAY is not set";
    }
    test::TestbedRun run;
    run.writeSettings(R"({"windowWidth": 1280, "windowHeight": 1600, "fullscreen": true, "fullscreenWidth": 0,
                          "fullscreenHeight": 0, "vsync": false})");
    test::X11Game game(run, display);
    const std::string screen = game.xdotool({"getdisplaygeometry"}).out;
    game.start("thevexa-testbed", {"--state", "test:clear"});
    ASSERT_TRUE(game.waitForLog("demo: heroes")) << run.log();
    const std::string geometry = game.xdotool({"getwindowgeometry", "--shell", game.window()}).out;
    game.stop();
    std::istringstream size(screen);
    std::string width;
    std::string height;
    size >> width >> height;
    EXPECT_NE(geometry.find("X=0\nY=0\nWIDTH=" + width + "\nHEIGHT=" + height + "\n"), std::string::npos)
        << geometry << " on a display of " << screen;
    EXPECT_NE(run.log().find("window: fullscreen at the desktop's " + width + "x" + height + " (borderless)"),
              std::string::npos)
        << run.log();
}

}  // namespace
}  // namespace vexa
