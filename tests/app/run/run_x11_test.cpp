// F12 on the X11 road, under the Xvfb that scripts/test.sh starts (VEXA_TEST_XDISPLAY): keys are
// sent with xdotool to the window of a run without "--screenshot" (which would move the
// window off-screen).
#include "app/run/run_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace vexa {
namespace {

bool waitFor(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(RunX11, F12WritesNumberedShots) {
    const char* display = std::getenv("VEXA_TEST_XDISPLAY");
    if (display == nullptr || *display == '\0') {
        GTEST_SKIP() << "VEXA_TEST_XDISPLAY is not set";
    }
    const std::map<std::string, std::string> x11 = {{"DISPLAY", display}, {"SDL_VIDEODRIVER", "x11"}};
    test::TestbedRun run;
    test::ProcessResult game;
    // The run ends by a termination signal once the keys are in.
    std::thread player([&] {
        game = run.runWrapped({"/usr/bin/timeout", "--preserve-status", "-s", "TERM", "8"}, {"--state", "test:clear"},
                              x11, 30);
    });
    const bool looping = waitFor([&] { return run.log().find("demo: heroes") != std::string::npos; }, 10);
    auto xdotool = [&](const std::vector<std::string>& args) {
        std::vector<std::string> argv = {"/usr/bin/xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        return test::runProcess(argv, {}, {{"DISPLAY", display}}, 10).exitCode;
    };
    if (looping) {
        // The window of this run's game: other games may be on the same display.
        const std::string pid = test::processIn(std::filesystem::canonical(run.folder()), "thevexa-testbed");
        std::vector<std::string> search = {"/usr/bin/xdotool", "search", "--sync", "--pid", pid};
        std::string window = test::runProcess(search, {}, {{"DISPLAY", display}}, 10).out;
        window = window.substr(0, window.find('\n'));
        EXPECT_FALSE(window.empty());
        EXPECT_EQ(xdotool({"key", "--window", window, "F12"}), 0);
        EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(run.file("shot000.png")); }, 5));
        EXPECT_EQ(xdotool({"key", "--window", window, "F12"}), 0);
        EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(run.file("shot001.png")); }, 5));
    }
    player.join();
    ASSERT_TRUE(looping) << run.log();
    EXPECT_EQ(game.exitCode, 0) << game.err;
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
    const char* display = std::getenv("VEXA_TEST_XDISPLAY");
    if (display == nullptr || *display == '\0') {
        GTEST_SKIP() << "VEXA_TEST_XDISPLAY is not set";
    }
    const std::map<std::string, std::string> x11 = {{"DISPLAY", display}, {"SDL_VIDEODRIVER", "x11"}};
    const auto xdotool = [&](const std::vector<std::string>& args) {
        std::vector<std::string> argv = {"/usr/bin/xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        return test::runProcess(argv, {}, {{"DISPLAY", display}}, 10).out;
    };
    const std::string screen = xdotool({"getdisplaygeometry"});
    test::TestbedRun run;
    run.writeSettings(R"({"windowWidth": 1280, "windowHeight": 1600, "fullscreen": true, "fullscreenWidth": 0,
                          "fullscreenHeight": 0, "vsync": false})");
    test::ProcessResult game;
    std::thread player([&] {
        game = run.runWrapped({"/usr/bin/timeout", "--preserve-status", "-s", "TERM", "6"}, {"--state", "test:clear"},
                              x11, 30);
    });
    const bool looping = waitFor([&] { return run.log().find("demo: heroes") != std::string::npos; }, 10);
    std::string geometry;
    if (looping) {
        const std::string pid = test::processIn(std::filesystem::canonical(run.folder()), "thevexa-testbed");
        std::string window = xdotool({"search", "--sync", "--pid", pid});
        window = window.substr(0, window.find('\n'));
        geometry = xdotool({"getwindowgeometry", "--shell", window});
    }
    player.join();
    ASSERT_TRUE(looping) << run.log();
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
