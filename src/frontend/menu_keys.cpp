/*
 * Condenses the keyboard and four players' inputs into one set of menu presses per frame.
 * stepMenuKeys calls update first, which overwrites every press flag, and only then lets the
 * script's action add to them through apply; the other order would wipe the scripted press. The
 * levels kept in the Before members link one frame to the next, so update has to run once a frame
 * for a press to be seen once.
 */
#include "frontend/menu_keys.h"

#include "frontend/frontend_script.h"
#include "io/input/input.h"

#include <cstring>

namespace vexa::frontend {
namespace {

constexpr int ReturnKey = 40;
constexpr int EscapeKey = 41;
constexpr int DownKey = 81;
constexpr int UpKey = 82;
constexpr int KeypadEnter = 88;

// Newly pressed: down now and not the frame before; the before level then follows.
bool edge(bool now, bool& before) {
    const bool pressed = now && !before;
    before = now;
    return pressed;
}

// The player digit 0..3 at index at, or -1.
int playerDigit(const std::string& action, size_t at) {
    // The size test comes first, so a short action never reaches the index.
    if (action.size() <= at || action[at] < '0' || action[at] > '3') {
        return -1;
    }
    return action[at] - '0';
}

bool startsWith(const std::string& text, const char* prefix) {
    // With a start position of 0 rfind tries the match at the front alone.
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

void MenuKeys::update(const Input& input, bool padsConfirm) {
    bool confirmNow = input.keyDown(ReturnKey) || input.keyDown(KeypadEnter);
    bool backNow = input.keyDown(EscapeKey);
    bool upNow = input.keyDown(UpKey);
    bool downNow = input.keyDown(DownKey);
    for (int p = 0; p < 4; ++p) {
        const PlayerInput& player = input.playerInputs[p];
        confirmNow = confirmNow || (padsConfirm && (player.superBlow || player.punch));
        backNow = backNow || player.kick;
        upNow = upNow || player.up;
        downNow = downNow || player.down;
        playerUp[p] = edge(player.up, playerUpBefore[p]);
        playerDown[p] = edge(player.down, playerDownBefore[p]);
        playerRight[p] = edge(player.right, playerRightBefore[p]);
        playerLeft[p] = edge(player.left, playerLeftBefore[p]);
        playerPunch[p] = player.punch;
    }
    escape = edge(input.keyDown(EscapeKey), escapeBefore);
    // The sources are merged before the edge is taken, so pressing Enter on the keypad while
    // Return is still held gives no second confirm. Escape has its own level: pressed while a kick
    // is held, it sets escape but not back.
    confirm = edge(confirmNow, confirmBefore);
    back = edge(backNow, backBefore);
    up = edge(upNow, upBefore);
    down = edge(downNow, downBefore);
}

void MenuKeys::apply(const std::string& action) {
    if (action == "enter" || action == "any") {
        confirm = true;
        return;
    }
    if (action == "esc") {
        escape = true;
        back = true;
        return;
    }
    if (action == "up") {
        up = true;
        return;
    }
    if (action == "down") {
        down = true;
        return;
    }
    // The digit is the third character, so "rp2" sets playerRight[2], while "rp7" and "rp" are
    // dropped here.
    const int player = playerDigit(action, 2);
    if (player < 0) {
        return;
    }
    if (startsWith(action, "pp")) {
        if (action.size() == 3) {
            playerPunch[player] = true;
        }
    } else if (startsWith(action, "up")) {
        playerUp[player] = true;
    } else if (startsWith(action, "dp")) {
        playerDown[player] = true;
    } else if (startsWith(action, "rp")) {
        playerRight[player] = true;
    } else if (startsWith(action, "lp")) {
        playerLeft[player] = true;
    }
}

void MenuKeys::latch() {
    // Only the stored levels change: presses already set stay until the next update, and
    // playerPunch has no stored level, so a held punch still reads as true.
    confirmBefore = backBefore = upBefore = downBefore = escapeBefore = true;
    for (int p = 0; p < 4; ++p) {
        playerUpBefore[p] = playerDownBefore[p] = playerRightBefore[p] = playerLeftBefore[p] = true;
    }
}

std::string stepMenuKeys(MenuKeys& keys, FrontendScript& script, Input& input, bool padsConfirm) {
    keys.update(input, padsConfirm);
    std::string action = script.next();
    if (action.empty()) {
        return action;
    }
    const bool scripted = action.size() >= 4 && (startsWith(action, "key:") || startsWith(action, "pad:") ||
                                                 startsWith(action, "raw:") || startsWith(action, "hat:"));
    if (scripted) {
        input.addScriptedEvent(action);
    } else {
        keys.apply(action);
    }
    return action;
}

}  // namespace vexa::frontend
