/*
 * Reduces player 1's input to one symbol per update and matches it against three five-symbol
 * sequences at once, each with its own counter, while held_ makes a continued press count once.
 */
#include "frontend/menu/menu_codes.h"

#include "io/input/input.h"

namespace vexa::frontend {

const int kMenuCodes[kCodeCount][kCodeLength] = {
    {CodeUp, CodeUp, CodeDown, CodeDown, CodePunch},
    {CodeLeft, CodeRight, CodeLeft, CodeRight, CodeSuperBlow},
    {CodePunch, CodeDown, CodeSuperBlow, CodeUp, CodePunch},
};

int codeSymbol(const PlayerInput& input) {
    if (input.punch) return CodePunch;
    if (input.superBlow) return CodeSuperBlow;
    if (input.left) return CodeLeft;
    if (input.right) return CodeRight;
    if (input.down) return CodeDown;
    if (input.up) return CodeUp;
    return CodeNone;
}

void MenuCodeDetector::reset() {
    for (int c = 0; c < kCodeCount; ++c) {
        progress_[c] = 0;
        done_[c] = false;
    }
    held_ = false;
}

int MenuCodeDetector::feed(const Input& input) { return feedSymbol(codeSymbol(input.playerInputs[0])); }

int MenuCodeDetector::feedSymbol(int symbol) {
    if (held_) {
        if (symbol == CodeNone) held_ = false;
        return -1;
    }
    if (symbol == CodeNone) {
        return -1;
    }
    held_ = true;
    for (int c = 0; c < kCodeCount; ++c) {
        // A finished code keeps progress_ at 5, one past its row in kMenuCodes, so this skip also
        // keeps the lookup below in range.
        if (done_[c]) continue;
        // The wrong symbol is not tried as a new first one: Up, Up, Up takes code 0 to 1, 2 and
        // back to 0.
        if (symbol != kMenuCodes[c][progress_[c]]) {
            progress_[c] = 0;
            continue;
        }
        if (++progress_[c] == kCodeLength) {
            done_[c] = true;
            return c;
        }
    }
    return -1;
}

}  // namespace vexa::frontend
