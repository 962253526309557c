// The players' controls: the controls bar, one player's list of keys and pad buttons, and the
// binding page that takes the next key or button pressed. Every binding is written to the user
// bindings file at once.
#include "frontend/menu/menu_state.h"

#include "core/base/log.h"
#include "core/math/angles.h"
#include "core/settings/settings.h"
#include "frontend/user_bindings.h"
#include "io/input/input.h"
#include "io/input/input_names.h"
#include "render/draw_2d.h"
#include "state/game_context.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>

namespace vexa::frontend {
namespace {

// Rows 0 to 3 are the directions, 4 to 9 the actions, 10 the pause and 11 the way back; the first
// eleven index kActionNames.
constexpr int kPauseRow = 10;
constexpr int kBackRow = 11;
constexpr int kControllerBack = 4;

const char* const kActionNames[11] = {"up",  "down", "right", "left",     "superblow", "punch",
                                      "kick", "jump", "backjump", "run", "pause"};

// SDL scancodes that can't be bound: Return, Escape, F9, F12 and keypad Enter.
bool reservedKey(int key) {
    return key == 40 || key == 41 || key == 66 || key == 69 || key == 88;
}

// Buttons a game controller keeps for itself: BACK, GUIDE and the d-pad; START only pauses.
bool reservedButton(int button, int row) {
    // Button 6 is START, which is refused on every row but the pause row.
    return button == 4 || button == 5 || (button >= 11 && button <= 14) || (button == 6 && row != kPauseRow);
}

}  // namespace

// Looks in the fixed names first, then takes SDL's name in capitals with other signs turned to
// spaces. A cleared binding holds 0 and reads "NONE"; scancode 89, "Keypad 1" in SDL, becomes
// "KEYPAD 1".
std::string keyLabel(int scancode) {
    const struct {
        int code;
        const char* label;
    } named[] = {{0, "NONE"},        {42, "BACK"},       {43, "TAB"},      {44, "SPACE"},   {57, "CAPITAL"},
                 {73, "INSERT"},     {74, "HOME"},       {76, "DELETE"},   {77, "END"},     {79, "KB RIGHT"},
                 {80, "KB LEFT"},    {81, "KB DOWN"},    {82, "KB UP"},    {84, "DIVIDE"},  {85, "MULTIPLY"},
                 {86, "SUBTRACT"},   {87, "ADD"},        {224, "LCONTROL"}, {225, "LSHIFT"}, {226, "LMENU"},
                 {228, "RCONTROL"},  {229, "RSHIFT"},    {230, "RMENU"}};
    for (const auto& n : named) {
        if (n.code == scancode) return n.label;
    }
    // The range is checked before the number is cast to SDL_Scancode.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return "NONE";
    std::string label = SDL_GetScancodeName(SDL_Scancode(scancode));
    if (label.empty()) return "NONE";
    for (char& c : label) {
        // isalnum and toupper are undefined for negative values, which a plain char may hold for
        // non-ASCII bytes.
        const auto u = static_cast<unsigned char>(c);
        c = std::isalnum(u) || c == '.' || c == '\'' ? char(std::toupper(u)) : ' ';
    }
    return label;
}

// The cursor runs from 0 to maxPlayers. A value below maxPlayers picks that player's list;
// maxPlayers itself is the back choice and falls through to the second branch together with the
// back key.
void MenuState::controlsCarousel(GameContext&) {
    turnPlayerBar(ControlsBarObject, scene.controlsBar.model ? scene.controlsBar.sides : 5);
    if (keys.confirm && cursor < maxPlayers) {
        previousPage = ControlsBarPage;
        // The player is kept apart because the cursor is set to 0 below and then counts the rows
        // of the list.
        controlsPlayer = cursor;
        page = ControlListPage;
        logInfo("menu: player {} controls", controlsPlayer + 1);
        openSubpage();
        setLight(0.6f, kPi / 7.0f);
        swingOut(ControlsBarObject, 0.0f);
        cursor = 0;
    } else if (keys.confirm || keys.back) {
        previousPage = ControlsBarPage;
        page = OptionsPage;
        cursor = 0;
        swingOut(ControlsBarObject, kPi);
        swingIn(OptionsBarObject);
    }
}

// Moves along the twelve rows and, on confirm, hands the chosen row to bindingPage through
// bindingRow. controlsPlayer counts from 0, while the log counts players from 1.
void MenuState::controlList(GameContext& context) {
    const int player = controlsPlayer + 1;
    stepCursor(kBackRow);
    if (keys.back || (keys.confirm && cursor == kBackRow)) {
        logInfo("menu: player {} controls closed", player);
        page = ControlsBarPage;
        previousPage = ControlListPage;
        returnToCarousel(ControlsBarObject, 0.016f);
        return;
    }
    if (!keys.confirm) return;
    previousPage = ControlListPage;
    const Input* input = context.input;
    // Pause has no key slot to fill, so without a pad the binding page would have nothing to wait
    // for.
    if (cursor == kPauseRow && (input == nullptr || !input->hasPad(controlsPlayer))) {
        logInfo("menu: player {} pause: no pad", player);
        return;
    }
    transitionPending = false;
    page = BindingPage;
    bindingRow = cursor;
    // Whatever is held now, including the key that confirmed the row, is marked as old.
    // bindingPage ignores a marked key or button until it has seen it released, otherwise the
    // confirming press could be bound at once.
    for (int i = 0; i < 512; ++i) keySnapshot[i] = input != nullptr && input->keyDown(i);
    for (int i = 0; i < 32; ++i) padSnapshot[i] = input != nullptr && input->padButtonDown(controlsPlayer, i);
    logInfo("menu: player {} {}: press a key", player, kActionNames[bindingRow]);
}

// Runs once per update until something is bound or the page is cancelled. The pad is looked at
// before the keyboard, so when both have a new press in the same update the pad wins and the key
// is left alone.
void MenuState::bindingPage(GameContext& context) {
    if (keys.escape) {
        bindingDone(context, "left as it was");
        return;
    }
    if (context.input == nullptr) return;
    Input& input = *context.input;
    const int p = controlsPlayer;
    const int r = bindingRow;
    const bool pad = input.hasPad(p);
    const bool raw = pad && input.isRawPad(p);
    // BACK cancels on a game controller. On a raw pad button 4 has no fixed meaning and can be
    // bound like the others, so this test is skipped.
    if (pad && !raw) {
        if (!input.padButtonDown(p, kControllerBack)) {
            padSnapshot[kControllerBack] = 0;
        } else if (!padSnapshot[kControllerBack]) {
            bindingDone(context, "left as it was");
            return;
        }
    }
    // Directions have no pad slot, which is why slots are numbered r - 4: superblow is slot 0 and
    // pause slot 6.
    if (r >= 4 && pad) {
        // padSnapshot is filled for 32 buttons, so higher ones are not looked at.
        const int count = std::min(input.padButtonCount(p), 32);
        for (int b = 0; b < count; ++b) {
            if (!input.padButtonDown(p, b)) {
                padSnapshot[b] = 0;
                continue;
            }
            if (padSnapshot[b] || (!raw && reservedButton(b, r))) continue;
            int32_t* slots = input.padBindings(p);
            // One button serves one action per player: another slot of this pad holding b is
            // cleared to -1. The other players' pads are separate devices and are not touched.
            for (int s = 0; s < PadBindingCount; ++s) {
                if (s != r - 4 && slots[s] == b) slots[s] = -1;
            }
            slots[r - 4] = b;
            saveUserBindings(context);
            bindingDone(context, raw ? fmt::format("pad raw {}", b) : "pad " + padButtonName(b));
            return;
        }
    }
    // From here on the keyboard is read, and pause takes a pad button alone; drawControls shows
    // its key as a fixed ESC.
    if (r == kPauseRow) return;
    int key = 0;
    // The loop goes on after a key is found so that every released key loses its mark. With
    // several new keys down, the lowest scancode is taken.
    for (int k = 1; k < 512; ++k) {
        if (!input.keyDown(k)) {
            keySnapshot[k] = 0;
        } else if (key == 0 && !keySnapshot[k] && !reservedKey(k)) {
            key = k;
        }
    }
    if (key == 0) return;
    // All players share one keyboard, so the previous holder is looked for among all four. This
    // must come before the key is written, or the search would find the new binding.
    int holder = -1, holderRow = -1;
    for (int q = 0; q < 4; ++q) {
        for (int row = 0; row < KeyBindingCount; ++row) {
            if (input.bindings[q].keyboard[row] == key) {
                holder = q;
                holderRow = row;
            }
        }
    }
    input.bindings[p].keyboard[r] = key;
    // Binding a row to the key it already has must not clear it, hence the test for the same
    // player and row.
    if (holder >= 0 && (holder != p || holderRow != r)) {
        input.bindings[holder].keyboard[holderRow] = 0;
        logInfo("menu: player {} {}: none (its key taken)", holder + 1, kActionNames[holderRow]);
    }
    saveUserBindings(context);
    bindingDone(context, std::string("key ") + SDL_GetScancodeName(SDL_Scancode(key)));
}

// Goes back to the list with the cursor still on the row that was bound. The keys are latched at
// this point because the key or button that ended the page is still down.
void MenuState::bindingDone(GameContext&, const std::string& what) {
    logInfo("menu: player {} {}: {}", controlsPlayer + 1, kActionNames[bindingRow], what);
    page = ControlListPage;
    keys.latch();
}

void MenuState::drawControls(GameContext& context) {
    static const std::string titles[4] = {"menu.controls_title_1", "menu.controls_title_2", "menu.controls_title_3",
                                          "menu.controls_title_4"};
    static const std::string keyboard = "menu.keyboard";
    static const std::string joypad = "menu.joypad";
    static const std::string rows[11] = {"menu.up",   "menu.down", "menu.right",    "menu.left",
                                         "menu.superblow", "menu.punch", "menu.kick", "menu.jump",
                                         "menu.backjump",  "menu.run",   "menu.pause"};
    static const std::string joys[4] = {"menu.joy_up", "menu.joy_down", "menu.joy_right", "menu.joy_left"};
    const float a = rowsAlpha;
    // The selected row is drawn at full strength and the others at half; scaling by a fades them
    // all together.
    const auto g = [&](int row) { return cursor == row ? a : a * 0.5f; };
    const int p = std::clamp(controlsPlayer, 0, 3);
    const float titleX[4] = {43, 43, 13, 28};
    const uint32_t red = render::packColor(a, 0, 0, 1);
    drawRow(context, 2, text(context, titles[p]), titleX[p], 40.0f, -5.0f, red);
    render::RenderWorld& world = *context.renderWorld;
    world.drawText(fonts[0], text(context, keyboard), 300.0f, 90.0f, -5.0f, red, rowBlend, -1, false);
    world.drawText(fonts[0], text(context, joypad), 450.0f, 90.0f, -5.0f, red, rowBlend, -1, false);
    Input* input = context.input;
    for (int j = 0; j <= kPauseRow; ++j) {
        // Rows stand 27 apart from 120, so pause, row 10, comes at 390.
        const float y = 120.0f + 27.0f * float(j);
        const uint32_t magenta = render::packColor(g(j), 0, g(j), 1);
        world.drawText(fonts[1], text(context, rows[j]), 20.0f, y, -5.0f, render::packColor(0, g(j), 0, 1), rowBlend,
                       -1, false);
        // Row 10 has no entry in the keyboard bindings, so its label is not looked up.
        const std::string key = j == kPauseRow ? std::string("ESC")
                                               : keyLabel(input != nullptr ? input->bindings[p].keyboard[j] : 0);
        world.drawText(fonts[0], key, 300.0f, y, -5.0f, magenta, rowBlend, -1, false);
        std::string padText;
        // Directions show fixed joystick texts, as they have no entry in padBindings; the later
        // rows are shifted by 4.
        if (j < 4) {
            padText = text(context, joys[j]);
        } else if (input != nullptr) {
            padText = input->padButtonLabel(p, input->padBindings(p)[j - 4]);
        }
        world.drawText(fonts[0], padText, 450.0f, y, -5.0f, magenta, rowBlend, -1, false);
    }
    drawBackRow(context, 460.0f, g(kBackRow));
}

}  // namespace vexa::frontend
