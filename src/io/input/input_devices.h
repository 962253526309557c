// Which devices the input system uses: SDL's ignore hints, the virtual pad mode of scripted runs
// and the virtual devices it plugs in.
#pragma once

#include <SDL2/SDL.h>

namespace vexa {

enum VirtualPadMode : int {
    VirtualPadOff = 0,
    VirtualPadRecognised = 1,  // the virtual game controller
    VirtualPadRaw = 2,         // the virtual raw joystick
    VirtualPadBoth = 3,
};

// SDL's ignore hints leave this device out.
bool ignoredDevice(int deviceIndex);
// The hint's comma-separated list holds the vendor/product pair (numbers as strtol base 0 reads them).
bool hintListsDevice(const char* hintName, int vendor, int product);

// The mode from VEXA_VIRTUAL_PAD: unset, "" or "0" off, "raw", "both", anything else recognised.
int parseVirtualPadMode();
// parseVirtualPadMode, evaluated once per run and again after rereadEnvSwitches().
int virtualPadMode();
// "recognised", "raw" or "both", as the log names the mode.
const char* virtualPadModeName(int mode);

// Plugs in the virtual game controller or the virtual raw joystick and opens it; null (with a
// warning) when SDL refuses.
SDL_Joystick* attachVirtualPad(bool gameController);

}  // namespace vexa
