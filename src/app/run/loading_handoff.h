// The hand-off from a load to play: the wait for a key after the load, and the moves page before
// the edition's chosen stage, both on the main thread while the loading screen keeps drawing.
#pragma once

#include "render/moves_page.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace vexa {

class Input;
class LoadingScreen;
class Window;
struct GameContext;
struct LoadingFont;
namespace render {
class Font;
}

// Whether loads end in a key wait, fixed at start-up.
struct KeyWaits {
    bool on = false;      // the waits may happen
    bool forced = false;  // also on the first frame of a run started with "--state"
};

// From VEXA_LOAD_WAIT (null when unset): a number other than 0 forces the waits, 0 or no number
// switches them off; unset, they are on unless the run takes screenshots or VEXA_QUIT_ON is set.
KeyWaits keyWaitsFrom(const char* loadWait, bool screenshotRun, bool quitOnSet);

class LoadingHandoff {
public:
    LoadingHandoff(KeyWaits waits, LoadingScreen& screen, Window& window, Input& input);

    // The waits are due after this frame's preparation: the loading screen runs, waits are on,
    // it shows a chapter, and they are forced, or this is not the first frame, or no "--state".
    bool waitsDue(int32_t frameCount, bool stateGiven) const;
    // The main loop's step: the key wait, then the moves page when the context's demo block names
    // the stage being loaded. False when a quit request came during either (the loop ends).
    bool run(GameContext& context, const LoadingFont& font, int32_t frameCount, bool stateGiven);
    // The prompt shows until a key is pressed and everything released; false on a quit request.
    bool keyWait();
    // The page (read once, kept for the run) replaces the loading page until a key pressed at
    // least promptAfter seconds in is released; no page: true at once. False on a quit request.
    bool movesPage(const std::filesystem::path& assetsRoot, const std::string& language, const std::string& prompt,
                   const render::Font* font);

    MovesPage page;  // empty until first shown

private:
    // Polls input every 5 ms until a press at least ignoreBefore seconds after start has been
    // released; false on a quit request. The milliseconds waited go to waitedMs.
    bool waitForKey(double ignoreBefore, double& waitedMs);

    KeyWaits waits_;
    LoadingScreen& screen_;
    Window& window_;
    Input& input_;
};

}  // namespace vexa
