// One player's controls for a frame, and one player's key and pad bindings.
// Plain records shared by the input system, the heroes, the stage, the menus and the replay.
#pragma once

#include <cstdint>

namespace vexa {

// Held levels of this frame, not edges. The replay packs them as ten bits in this order.
struct PlayerInput {
    bool right = false;
    bool left = false;
    bool up = false;
    bool down = false;
    bool superBlow = false;
    bool punch = false;
    bool kick = false;
    bool jump = false;
    bool backJump = false;
    bool run = false;
};

// Entries of PlayerBindings::keyboard.
enum KeyBinding : int {
    KeyUp = 0,
    KeyDown,
    KeyRight,
    KeyLeft,
    KeySuperBlow,
    KeyPunch,
    KeyKick,
    KeyJump,
    KeyBackJump,
    KeyRun,
    KeyBindingCount
};

// Entries of PlayerBindings::padButtons and ::rawPadButtons: the six actions, then pause.
enum PadBinding : int {
    PadSuperBlow = 0,
    PadPunch,
    PadKick,
    PadJump,
    PadBackJump,
    PadRun,
    PadPause,
    PadBindingCount
};

constexpr int ActionCount = 6;  // the pad entries before pause

struct PlayerBindings {
    int32_t keyboard[KeyBindingCount];     // SDL scancodes; 0 = none
    int32_t padButtons[PadBindingCount];   // game-controller button 0..20, 21/22 the triggers; -1 = none
    int32_t rawPadButtons[PadBindingCount];  // raw joystick button 0..31; -1 = none
};

// The names the bindings file uses, in the order of the enums above.
extern const char* const keyBindingNames[KeyBindingCount];
extern const char* const padBindingNames[PadBindingCount];  // the six action names, then "pause"

}  // namespace vexa
