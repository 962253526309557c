/*
 * Turns a controller type and a binding number into the text shown for that button. A constant
 * table has one row per binding number and one column per label set; the lookup checks the number,
 * takes the row, then lets the controller type choose the column. The PlayStation column holds the
 * PS4 wording, and the PS3 and PS5 replace single entries of it.
 */
#include "io/input/pad_labels.h"

#include <SDL2/SDL.h>

namespace vexa {

namespace {

struct ButtonLabels {
    const char* xbox;
    const char* playStation;
    const char* nintendo;
};

// By binding number: SDL's 21 buttons, then the left and right trigger.
const ButtonLabels labels[23] = {
    {"A", "CROSS", "A"},
    {"B", "CIRCLE", "B"},
    {"X", "SQUARE", "X"},
    {"Y", "TRIANGLE", "Y"},
    {"BACK", "SHARE", "MINUS"},
    {"GUIDE", "PS", "HOME"},
    {"START", "OPTIONS", "PLUS"},
    {"LS", "L3", "LS"},
    {"RS", "R3", "RS"},
    {"LB", "L1", "L"},
    {"RB", "R1", "R"},
    {"DPAD UP", "DPAD UP", "DPAD UP"},
    {"DPAD DOWN", "DPAD DOWN", "DPAD DOWN"},
    {"DPAD LEFT", "DPAD LEFT", "DPAD LEFT"},
    {"DPAD RIGHT", "DPAD RIGHT", "DPAD RIGHT"},
    {"SHARE", "MIC", "CAPTURE"},
    {"PADDLE 1", "PADDLE 1", "PADDLE 1"},
    {"PADDLE 2", "PADDLE 2", "PADDLE 2"},
    {"PADDLE 3", "PADDLE 3", "PADDLE 3"},
    {"PADDLE 4", "PADDLE 4", "PADDLE 4"},
    {"TOUCHPAD", "TOUCHPAD", "TOUCHPAD"},
    {"LT", "L2", "ZL"},
    {"RT", "R2", "ZR"},
};

}  // namespace

std::string controllerButtonLabel(int controllerType, int button) {
    // The table ends at row 22, so this test must come before the indexing; an unbound -1 leaves
    // here.
    if (button < 0 || button > 22) return "NONE";
    const ButtonLabels& row = labels[button];
    switch (controllerType) {
    case SDL_CONTROLLER_TYPE_PS3:
        // Answered before the row is used: button 4 gives SELECT here but SHARE on a PS4.
        if (button == SDL_CONTROLLER_BUTTON_BACK) return "SELECT";
        if (button == SDL_CONTROLLER_BUTTON_START) return "START";
        return row.playStation;
    case SDL_CONTROLLER_TYPE_PS4:
        return row.playStation;
    case SDL_CONTROLLER_TYPE_PS5:
        if (button == SDL_CONTROLLER_BUTTON_BACK) return "CREATE";
        return row.playStation;
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR:
        return row.nintendo;
    default:
        return row.xbox;
    }
}

}  // namespace vexa
