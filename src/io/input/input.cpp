/*
 * Answers questions about keys and pads from the state the last update() left behind. A "pressed"
 * query compares the current state with that of the update before, so a held key or button gives
 * true for one update only. Scancodes, players and buttons out of range answer false, so callers
 * need not check them first.
 */
#include "io/input/input.h"

#include "io/input/input_names.h"

#include <algorithm>

namespace vexa {

namespace {

constexpr int KeyStates = 512;
constexpr int ScancodeEscape = 41;

// F9 and F12 belong to the game itself (pipeline switch, screenshot), and a modifier alone is
// not a key press: none of them counts as "any key".
bool countsAsAnyKey(int scancode) {
    return scancode != 66 && scancode != 69 && (scancode < 224 || scancode > 231);
}

bool validPlayer(int player) { return player >= 0 && player < 4; }

}  // namespace

Input::Input() {
    for (PlayerBindings& b : bindings) {
        // Scancode 0 means no key, but pad button 0 is a real button, so unbound pad entries are
        // -1.
        std::fill(std::begin(b.keyboard), std::end(b.keyboard), 0);
        std::fill(std::begin(b.padButtons), std::end(b.padButtons), -1);
        std::fill(std::begin(b.rawPadButtons), std::end(b.rawPadButtons), -1);
    }
}

bool Input::keyDown(int scancode) const {
    return scancode >= 1 && scancode < KeyStates && keysNow[scancode];
}

bool Input::keyPressed(int scancode) const {
    return keyDown(scancode) && !keysBefore[scancode];
}

bool Input::anyDown() const {
    for (int s = 1; s < KeyStates; ++s)
        if (keysNow[s] && countsAsAnyKey(s)) return true;
    return anyPadNow;
}

bool Input::anyPressed() const {
    for (int s = 1; s < KeyStates; ++s)
        if (keysNow[s] && !keysBefore[s] && countsAsAnyKey(s)) return true;
    // One flag covers all pads: a second button pressed while another is still held is not a new
    // press here, unlike a second key.
    return anyPadNow && !anyPadBefore;
}

bool Input::pauseDown() const {
    return keyDown(ScancodeEscape) || std::any_of(std::begin(pauseNow), std::end(pauseNow), [](bool b) { return b; });
}

bool Input::pausePressed() const {
    if (keyPressed(ScancodeEscape)) return true;
    for (int p = 0; p < 4; ++p)
        if (pauseNow[p] && !pauseBefore[p]) return true;
    return false;
}

bool Input::hasPad(int player) const {
    return validPlayer(player) && padSlots[player].joystick;
}

bool Input::isRawPad(int player) const {
    return hasPad(player) && !padSlots[player].controller;
}

bool Input::padButtonDown(int player, int button) const {
    return validPlayer(player) && button >= 0 && button < 32 && padButtonsDown[player][button];
}

int32_t* Input::padBindings(int player) {
    // The choice is made at the call, so fetch the pointer again after a pad comes or goes.
    return isRawPad(player) ? bindings[player].rawPadButtons : bindings[player].padButtons;
}

int Input::padButtonCount(int player) const {
    if (!isRawPad(player)) return PadButtonSlots;
    // 32 is the length of a padButtonsDown row, and a negative count from SDL becomes 0.
    return std::clamp(SDL_JoystickNumButtons(padSlots[player].joystick), 0, 32);
}

}  // namespace vexa
