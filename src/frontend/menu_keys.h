// MenuKeys: the menu's key edges of one frame, rebuilt from the keyboard and the players' inputs,
// and pressed by script actions; 46 bytes of booleans.
#pragma once

#include <string>

namespace vexa {
class Input;
}

namespace vexa::frontend {

struct FrontendScript;

struct MenuKeys {
    // Rebuilds the edges from this frame's input; padsConfirm lets a pad's punch or super blow
    // confirm (the hero selection turns it off, those buttons choose there).
    void update(const Input& input, bool padsConfirm);
    // Presses the keys of one script action, after update of the same frame; others are ignored.
    void apply(const std::string& action);
    // Marks everything as held before, so a held key counts only after release and a new press.
    void latch();

    bool confirm = false;  // newly pressed, like the four below
    bool back = false;
    bool up = false;
    bool down = false;
    bool escape = false;   // the Escape key itself, keyboard only
    bool playerUp[4] = {};
    bool playerDown[4] = {};
    bool playerRight[4] = {};
    bool playerLeft[4] = {};
    bool playerPunch[4] = {};  // held: a level, not an edge
    bool confirmBefore = false;  // the levels of the frame before
    bool backBefore = false;
    bool upBefore = false;
    bool downBefore = false;
    bool escapeBefore = false;
    bool playerUpBefore[4] = {};
    bool playerDownBefore[4] = {};
    bool playerRightBefore[4] = {};
    bool playerLeftBefore[4] = {};
};

static_assert(sizeof(MenuKeys) == 46, "the menu keys are 46 bytes");

// A frame of a screen's keys: update, then the script's action for this frame. Actions of the
// scripted-input syntax ("key:", "pad:", "raw:", "hat:") go to the input system and press nothing
// now; any other is applied. The action is returned.
std::string stepMenuKeys(MenuKeys& keys, FrontendScript& script, Input& input, bool padsConfirm);

}  // namespace vexa::frontend
