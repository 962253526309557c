/*
 * Runs a three-item menu as a small state machine: reset prepares the latches, input turns held
 * keys and pads into single presses and a picked item, and draw shows the current selection. input
 * and draw share the selection index, which must follow the order of the text table.
 */
#include "gameplay/objects/exit_menu.h"

#include "core/settings/localization.h"
#include "gameplay/objects/player_join.h"
#include "gameplay/objects/stage_hud.h"
#include "io/input/input.h"
#include "render/render_world.h"
#include "state/game_context.h"

#include <SDL2/SDL_scancode.h>

#include <string>

namespace vexa::gameplay {
namespace {

// A latched control: true in the step it goes down.
bool wentDown(bool now, bool& held) {
    const bool down = now && !held;
    // Must follow the comparison, or no press would ever be seen.
    held = now;
    return down;
}

// Whether any of the four players has the flag of the member set.
bool anyPlayer(const StageWorld& world, bool PlayerInput::*flag) {
    for (int p = 0; p < 4; ++p) {
        if (stagePlayerInput(world, p).*flag) {
            return true;
        }
    }
    return false;
}

struct MenuText {
    const char* key;
    const char* builtIn;
};
// Entry 0 is the title; item k is entry k + 1, in the order of input's results.
constexpr MenuText kTexts[4] = {
    {"exitmenu.title", "WHAT DO YOU WANT TO DO?"},
    {"exitmenu.continue", "- CONTINUE TO PLAY"},
    {"exitmenu.options", "- EXIT TO OPTIONS MENU"},
    {"exitmenu.windows", "- EXIT TO WINDOWS"},
};

std::string menuText(GameContext& context, const MenuText& text) {
    if (!context.localization) {
        return text.builtIn;
    }
    const std::string key = text.key;
    const std::string& found = context.localization->tr(key);
    // A lookup that returns the key itself counts as untranslated.
    return found == key ? text.builtIn : found;
}

}  // namespace

void ExitMenu::reset() {
    selection = 0;
    confirmHeld = false;
    cancelHeld = true;
    upHeld = false;
    downHeld = false;
}

int ExitMenu::input(const StageWorld& world, const Input& in) {
    const bool confirm =
        wentDown(in.keyDown(SDL_SCANCODE_RETURN) || anyPlayer(world, &PlayerInput::superBlow), confirmHeld);
    const bool cancel = in.keyDown(SDL_SCANCODE_ESCAPE) || in.pauseDown() || anyPlayer(world, &PlayerInput::kick);
    // Cancel wins over a confirm in the same step. Confirm's latch was updated before this return,
    // the up and down latches were not.
    if (wentDown(cancel, cancelHeld)) {
        return 0;
    }
    if (wentDown(in.keyDown(SDL_SCANCODE_UP) || anyPlayer(world, &PlayerInput::up), upHeld)) {
        // Adding 2 steps back by one without going negative: 0 becomes 2.
        selection = (selection + 2) % 3;
    }
    if (wentDown(in.keyDown(SDL_SCANCODE_DOWN) || anyPlayer(world, &PlayerInput::down), downHeld)) {
        selection = (selection + 1) % 3;
    }
    return confirm ? selection : -1;
}

void ExitMenu::draw(render::RenderWorld& out, const StageHud& hud, GameContext& context) const {
    // Remembered so that the loop below changes the kind of the menu's own quads and leaves
    // earlier ones alone.
    const size_t first = out.quads.size();
    hud.drawText(out, menuText(context, kTexts[0]), 256.0f, 120.0f, 0, 0xFFFFFFFF, 0);
    for (int k = 0; k < 3; ++k) {
        const uint32_t colour = k == selection ? 0xFFFF0000 : 0xFF0000FF;
        hud.drawText(out, menuText(context, kTexts[k + 1]), 256.0f, 180.0f + 30.0f * float(k), 0, colour, 0);
    }
    for (size_t i = first; i < out.quads.size(); ++i) {
        out.quads[i].kind = 1;
    }
}

}  // namespace vexa::gameplay
