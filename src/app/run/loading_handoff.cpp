/*
 * Holds the main thread between a finished load and play until the player presses and releases a
 * key. run decides whether a wait is due, does the key wait and may add the moves page; both use
 * waitForKey, which pumps events while the loading screen's thread goes on drawing. A false result
 * passes up unchanged and means that the player asked to quit.
 */
#include "app/run/loading_handoff.h"

#include "core/base/log.h"
#include "app/run/loading_draw.h"
#include "app/run/loading_screen.h"
#include "core/settings/localization.h"
#include "core/settings/settings.h"
#include "state/game_context.h"
#include "core/window/window.h"
#include "core/assets/assets.h"
#include "io/input/input.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>

namespace vexa {
namespace {

using Clock = std::chrono::steady_clock;

constexpr Uint32 kPollDelayMs = 5;

}  // namespace

KeyWaits keyWaitsFrom(const char* loadWait, bool screenshotRun, bool quitOnSet) {
    KeyWaits waits;
    if (loadWait != nullptr) {
        // atoi gives 0 for text without a number, so "2" sets both flags and "yes" sets neither.
        waits.on = std::atoi(loadWait) != 0;
        waits.forced = waits.on;
    } else {
        waits.on = !screenshotRun && !quitOnSet;
    }
    return waits;
}

LoadingHandoff::LoadingHandoff(KeyWaits waits, LoadingScreen& screen, Window& window, Input& input)
    : waits_(waits), screen_(screen), window_(window), input_(input) {}

bool LoadingHandoff::waitsDue(int32_t frameCount, bool stateGiven) const {
    // A negative chapter means that no chapter is shown, so nothing waits. With unforced waits and
    // a given state, frame 0 goes straight to play, while a load in frame 1 or later waits.
    return screen_.running() && waits_.on && screen_.chapter() >= 0 &&
           (waits_.forced || frameCount > 0 || !stateGiven);
}

bool LoadingHandoff::run(GameContext& context, const LoadingFont& font, int32_t frameCount, bool stateGiven) {
    if (!waitsDue(frameCount, stateGiven)) {
        return true;
    }
    if (!keyWait()) {
        return false;
    }
    const AppConfig::DemoConfig& demo = context.demo;
    // An empty movesBefore must be ruled out by itself, as it would equal an empty loadingStage.
    if (!demo.demo || demo.movesBefore.empty() || context.loadingStage != demo.movesBefore) {
        return true;
    }
    const std::string prompt =
        context.localization != nullptr ? context.localization->tr("menu.press_any_key_to_continue") : "";
    const std::filesystem::path root = context.assets != nullptr ? context.assets->root() : std::filesystem::path();
    const std::string language = context.settings != nullptr ? context.settings->language : "";
    return movesPage(root, language, prompt, &font.font);
}

bool LoadingHandoff::waitForKey(double ignoreBefore, double& waitedMs) {
    const Clock::time_point start = Clock::now();
    bool seen = false;
    while (true) {
        // The handler feeds input_ with the events, so update below works on fresh ones.
        if (!window_.pumpEvents([this](const SDL_Event& event) { input_.onDeviceEvent(event); })) {
            return false;
        }
        input_.update();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // With ignoreBefore 2.0, a press seen at 1.5 s is dropped; one seen at 2.3 s and released
        // at 2.5 s ends the wait with waitedMs 2500.
        if (!seen && input_.anyPressed() && seconds >= ignoreBefore) {
            seen = true;
        }
        // Waiting for the release keeps a held key from carrying over into the stage.
        if (seen && !input_.anyDown()) {
            waitedMs = seconds * 1000.0;
            return true;
        }
        SDL_Delay(kPollDelayMs);
    }
}

bool LoadingHandoff::keyWait() {
    screen_.showPrompt();
    logInfo("loading: done, waiting for a key (chapter {})", screen_.chapter());
    double waitedMs = 0.0;
    if (!waitForKey(0.0, waitedMs)) {
        return false;
    }
    logInfo("loading: a key after {:.0f} ms, the stage starts", waitedMs);
    return true;
}

bool LoadingHandoff::movesPage(const std::filesystem::path& assetsRoot, const std::string& language,
                               const std::string& prompt, const render::Font* font) {
    // A page that fails to load leaves the hand-off without one, and play goes on.
    if (!page.page && !page.load(assetsRoot, language)) {
        return true;
    }
    // The drawing runs on the loading screen's thread. The prompt is copied, but this object and
    // the font are held by pointer and must last until the screen ends; the loaded page must not
    // change meanwhile.
    screen_.showCustomPage([this, font, prompt](render::RenderWorld& world, int width, int height, float seconds) {
        page.draw(world, width, height, seconds, font, prompt);
    });
    logInfo("moves: shown, waiting for a key");
    double waitedMs = 0.0;
    if (!waitForKey(page.promptAfter, waitedMs)) {
        return false;
    }
    logInfo("moves: a key after {:.0f} ms, the stage starts", waitedMs);
    return true;
}

}  // namespace vexa
