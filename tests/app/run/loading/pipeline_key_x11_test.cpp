// F9 on the X11 road (the Xvfb of VEXA_TEST_XDISPLAY), sent with xdotool to the window of a
// running game (found by its process, so other games on the same display are left alone, and no
// focus is taken): the testbed offers two pipelines and switches between them; the demo offers
// one and does nothing.
#include "app/run/loading/loading_test_support.h"
#include "app/run/run_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace vexa {
namespace {

size_t countOf(const std::string& text, const std::string& needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

class PipelineKeyX11 : public ::testing::Test {
protected:
    void SetUp() override {
        const char* value = std::getenv("VEXA_TEST_XDISPLAY");
        if (value == nullptr || *value == '\0') {
            GTEST_SKIP() << "VEXA_TEST_XDISPLAY is not set";
        }
        display = value;
    }
    test::ProcessResult xdotool(const std::vector<std::string>& args) const {
        std::vector<std::string> argv = {"/usr/bin/xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        return test::runProcess(argv, {}, {{"DISPLAY", display}}, 10);
    }
    // Runs the program until a termination signal after seconds; presses F9 once per entry of
    // waits (each waits for its log text first) while it runs.
    test::ProcessResult pressF9(const std::string& program, const std::vector<std::string>& args,
                                const std::function<std::string()>& log, const std::vector<std::string>& waits) {
        std::vector<std::string> argv = {"/usr/bin/timeout", "--preserve-status", "-s", "TERM", "8",
                                         test::buildFile(program).string(), "--settings", (dir / "settings.json").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        test::ProcessResult game;
        std::thread player([&] {
            game = test::runProcess(argv, dir.path(), {{"DISPLAY", display}, {"SDL_VIDEODRIVER", "x11"}}, 30);
        });
        std::string window;
        for (const std::string& text : waits) {
            if (!test::waitFor([&] { return log().find(text) != std::string::npos; }, 6)) {
                break;
            }
            if (window.empty()) {
                const std::string pid = test::processIn(std::filesystem::canonical(dir.path()), program);
                window = pid.empty() ? "" : xdotool({"search", "--sync", "--pid", pid}).out;
                window = window.substr(0, window.find('\n'));
            }
            EXPECT_FALSE(window.empty()) << "no window of " << program;
            EXPECT_EQ(xdotool({"key", "--window", window, "F9"}).exitCode, 0);
        }
        player.join();
        return game;
    }

    std::string display;
    test::TempDir dir;
};

TEST_F(PipelineKeyX11, TwoOfferedPipelinesSwitchOnF9) {
    test::writeFile(dir / "settings.json", R"({"windowWidth": 320, "windowHeight": 240, "vsync": false})");
    const auto log = [&] { return test::readFile(dir / "thevexademo.log"); };
    const auto game = pressF9("thevexa-testbed", {"--state", "test:clear"}, log,
                              {"demo: heroes", "render pipeline: loading"});
    EXPECT_EQ(game.exitCode, 0) << game.err;
    const std::string text = log();
    EXPECT_EQ(test::missingInOrder(text, {"render pipeline: classic", "demo: heroes", "render pipeline: loading",
                                          "render pipeline: classic", "frame time: "}),
              "")
        << text;
}

TEST_F(PipelineKeyX11, OneOfferedPipelineIgnoresF9) {
    test::writeFile(dir / "settings.json", R"({"windowWidth": 320, "windowHeight": 240, "vsync": false})");
    const auto log = [&] { return test::readFile(dir / "thevexademo.log"); };
    const auto game = pressF9("thevexa-demo", {}, log, {"demo: heroes", "demo: heroes"});
    EXPECT_EQ(game.exitCode, 0) << game.err;
    const std::string text = log();
    EXPECT_NE(text.find("demo: heroes"), std::string::npos) << text;
    EXPECT_EQ(countOf(text, "render pipeline: "), 1u) << text;
    EXPECT_EQ(text.find("loading screen"), std::string::npos) << text;
}

}  // namespace
}  // namespace vexa
