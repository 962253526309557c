// A game under the Xvfb that scripts/test.sh starts (VEXA_TEST_XDISPLAY), driven by keys sent with
// xdotool to its own window (found by its process, so other games on the display are left alone,
// and no focus is taken).
#pragma once

#include "app/run/game_process.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace vexa::test {

// The display of the X11 road, or "" when the tests run without one.
inline std::string testXDisplay() {
    const char* value = std::getenv("VEXA_TEST_XDISPLAY");
    return value == nullptr ? "" : value;
}

class X11Game : public GameProcess {
public:
    X11Game(TestbedRun& run, std::string display) : GameProcess(run), display_(std::move(display)) {}

    void start(const std::string& program, const std::vector<std::string>& args) {
        GameProcess::start(program, args, {{"DISPLAY", display_}, {"SDL_VIDEODRIVER", "x11"}});
    }

    // The game's window, waited for; "" when the game has none.
    const std::string& window() {
        if (window_.empty()) {
            window_ = findWindow();
        }
        return window_;
    }

    // Sends one key press (and release) to the game's window; false when it has no window.
    bool key(const std::string& name) {
        return !window().empty() && xdotool({"key", "--window", window_, name}).exitCode == 0;
    }

    // xdotool on the game's display.
    ProcessResult xdotool(const std::vector<std::string>& args) const {
        std::vector<std::string> argv = {"/usr/bin/xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        return runProcess(argv, {}, {{"DISPLAY", display_}}, kWaitSeconds);
    }

private:
    // The window is looked for again until it is found: on a busy display the process may be
    // seen before its window is.
    std::string findWindow() const {
        std::string window;
        waitFor(
            [&] {
                const std::string pid = processId();
                if (!pid.empty()) {
                    const std::string found = xdotool({"search", "--pid", pid}).out;
                    window = found.substr(0, found.find('\n'));
                }
                return !window.empty();
            },
            kWaitSeconds);
        return window;
    }

    std::string display_;
    std::string window_;
};

}  // namespace vexa::test
