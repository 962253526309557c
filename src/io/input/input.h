// The input system: the keyboard, up to four pads and scripted input turned into one
// PlayerInput per player each frame, and the queries the states ask about keys and pads.
#pragma once

#include "io/input/player_input.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

// One scripted key, pad button, raw button or hat direction held for a number of updates.
struct ScriptedInputEvent {
    int32_t kind;        // ScriptedKey, ScriptedPad, ScriptedRaw or ScriptedHat
    int32_t code;        // scancode, pad button 0..22, raw button 0..31 or hat bits
    int32_t firstFrame;  // the first update (frameCounter value) in which it is active
    int32_t frameCount;  // number of updates it stays active
};

enum ScriptedKind : int32_t { ScriptedKey = 0, ScriptedPad = 1, ScriptedRaw = 2, ScriptedHat = 3 };

class Input {
public:
    struct PadSlot {
        SDL_GameController* controller = nullptr;  // set when the slot holds a game controller
        SDL_Joystick* joystick = nullptr;          // null when the slot is free
        bool axisUsable[2] = {false, false};       // raw pads: axes 0 and 1 may be read
    };

    // Reports SDL's initial state of a joystick axis; a seam so tests can give a resting state
    // that SDL's virtual joysticks cannot report.
    using AxisInitialStateFn = SDL_bool (*)(SDL_Joystick* joystick, int axis, Sint16* state);

    Input();

    // Bindings files (bindings_file.cpp).
    bool readBindings(const std::filesystem::path& path);
    bool writeBindings(const std::filesystem::path& path);

    // Queries of the last update's state.
    bool keyDown(int scancode) const;
    bool keyPressed(int scancode) const;
    bool anyDown() const;
    bool anyPressed() const;
    bool pauseDown() const;
    bool pausePressed() const;
    bool hasPad(int player) const;
    bool isRawPad(int player) const;
    bool padButtonDown(int player, int button) const;
    int32_t* padBindings(int player);  // player must be 0..3; the set of the pad in use, writable
    int padButtonCount(int player) const;

    // Devices (input_devices.cpp).
    void onDeviceEvent(const SDL_Event& event);
    void onDeviceAdded(int deviceIndex);
    std::string padButtonLabel(int player, int button) const;

    // The per-frame step and scripted input (input_update.cpp, scripted_input.cpp).
    void update();
    bool addScriptedEvent(std::string_view text);
    void feedVirtualPads();

    PlayerBindings bindings[4];  // edited in place by the controls menu
    PlayerInput playerInputs[4];  // this frame's result per player
    PadSlot padSlots[4];          // slot i is player i+1's pad
    std::vector<SDL_Joystick*> unclaimedJoysticks;  // raw joysticks waiting for a first press
    bool padButtonsDown[4][32] = {};  // per player this frame; controllers: 21 buttons, then triggers
    bool pauseNow[4] = {};
    bool pauseBefore[4] = {};
    uint8_t keysBefore[512] = {};  // by SDL scancode, the frame before
    uint8_t keysNow[512] = {};     // by SDL scancode, scripted keys included
    bool anyPadNow = false;
    bool anyPadBefore = false;
    int32_t frameCounter = 0;  // updates run so far
    std::vector<ScriptedInputEvent> scriptedEvents;  // in the order added, never removed
    bool virtualPadsAttached = false;
    SDL_Joystick* virtualController = nullptr;  // the virtual game controller's joystick
    SDL_Joystick* virtualJoystick = nullptr;    // the virtual raw joystick
    AxisInitialStateFn axisInitialState = SDL_JoystickGetAxisInitialState;

private:
    bool eventActive(const ScriptedInputEvent& event) const;
    void readScriptedKeys();
    void claimRawJoysticks();
    void samplePadButtons();
    void fillPlayerInput(int player);
    int freeSlot() const;
};

}  // namespace vexa
