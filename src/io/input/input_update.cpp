// The per-frame step: keyboard history, scripted input, the virtual devices, claiming raw
// joysticks, sampling the pads and filling one PlayerInput per player.
#include "core/base/log.h"
#include "io/input/input.h"
#include "io/input/input_devices.h"
#include "io/input/input_names.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vexa {

namespace {

constexpr int StickThreshold = 8000;     // a stick or raw axis counts strictly beyond this
constexpr int TriggerThreshold = 16384;  // a trigger counts as pressed at this or more
constexpr int RestingAxisThreshold = 16384;  // a raw axis resting this far out is a trigger, not a stick
constexpr int RawButtonsRead = 32;

// Limits the count to the 32 entries of a padButtonsDown row; an error from SDL, which is
// negative, becomes 0.
int rawButtonCount(SDL_Joystick* joystick) {
    return std::clamp(SDL_JoystickNumButtons(joystick), 0, RawButtonsRead);
}

// The direction flags shared by the stick of a controller and the axes and hat of a raw pad.
struct Directions {
    bool left, right, up, down;
};

// SDL's y axis grows downwards, so a negative y is up. For x = -8001 left is set, for -8000
// nothing is; a diagonal sets one flag on each axis.
Directions stickDirections(int x, int y) {
    return {x < -StickThreshold, x > StickThreshold, y < -StickThreshold, y > StickThreshold};
}

// An unbound action holds -1 and is never down.
bool boundDown(const bool (&down)[32], int binding) {
    return binding >= 0 && binding < 32 && down[binding];
}

}  // namespace

// The end is exclusive: firstFrame 10 with frameCount 3 is active in updates 10, 11 and 12.
bool Input::eventActive(const ScriptedInputEvent& event) const {
    // 64-bit sum: a huge frame count must not wrap into an event that is never active.
    return frameCounter >= event.firstFrame && int64_t(frameCounter) < int64_t(event.firstFrame) + event.frameCount;
}

// The order matters. History is saved before the new keys arrive, the virtual devices are fed
// before any pad is read, and joysticks are claimed before sampling so that the claiming press
// already counts in this update. The players come last because they read the keys and buttons
// gathered above. Calling this twice in a frame would use up the "pressed" edges.
void Input::update() {
    std::memcpy(keysBefore, keysNow, sizeof keysNow);
    std::memset(keysNow, 0, sizeof keysNow);
    int keyCount = 0;
    const Uint8* sdlKeys = SDL_GetKeyboardState(&keyCount);
    if (sdlKeys) std::memcpy(keysNow, sdlKeys, size_t(std::clamp(keyCount, 0, 512)));

    if (frameCounter == 0) readScriptedKeys();
    // Raised before the events are looked at, so the first update is number 1.
    ++frameCounter;

    // Scripted keys are laid over the real ones: they can press a key but not release one. As they
    // go into keysNow, the next update copies them to keysBefore and "pressed" works for them as
    // for real keys.
    for (const ScriptedInputEvent& e : scriptedEvents)
        if (e.kind == ScriptedKey && e.code > 0 && e.code < 512 && eventActive(e)) keysNow[e.code] = 1;

    feedVirtualPads();
    claimRawJoysticks();
    samplePadButtons();
    for (int p = 0; p < 4; ++p) fillPlayerInput(p);
}

// Rebuilds the full state of the virtual devices from the active events each update, so a button
// is released simply because no event holds it any longer.
void Input::feedVirtualPads() {
    const int mode = virtualPadMode();
    if (mode == VirtualPadOff) return;
    if (!virtualPadsAttached) {
        // Scripted runs often have no focused window; the virtual devices must report anyway.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (mode == VirtualPadRecognised || mode == VirtualPadBoth) virtualController = attachVirtualPad(true);
        if (mode == VirtualPadRaw || mode == VirtualPadBoth) virtualJoystick = attachVirtualPad(false);
        logInfo("input: virtual pad plugged in (VEXA_VIRTUAL_PAD: {})", virtualPadModeName(mode));
        // Set even when attaching failed, so a refusal is not retried and warned about every
        // update.
        virtualPadsAttached = true;
    }

    bool pad[PadButtonSlots] = {};
    bool raw[RawButtonsRead] = {};
    Uint8 hat = SDL_HAT_CENTERED;
    for (const ScriptedInputEvent& e : scriptedEvents) {
        if (!eventActive(e)) continue;
        if (e.kind == ScriptedPad && e.code >= 0 && e.code < PadButtonSlots) pad[e.code] = true;
        if (e.kind == ScriptedRaw && e.code >= 0 && e.code < RawButtonsRead) raw[e.code] = true;
        // Directions from several events combine: up (1) and right (2) give 3, the diagonal.
        if (e.kind == ScriptedHat) hat |= Uint8(e.code);
    }

    if (virtualController) {
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) SDL_JoystickSetVirtualButton(virtualController, b, pad[b]);
        // A released trigger is the low end of the raw axis; 0 would be about half way pulled.
        SDL_JoystickSetVirtualAxis(virtualController, SDL_CONTROLLER_AXIS_TRIGGERLEFT, pad[PadLeftTrigger] ? 32767 : -32768);
        SDL_JoystickSetVirtualAxis(virtualController, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, pad[PadRightTrigger] ? 32767 : -32768);
    }
    if (virtualJoystick) {
        // The virtual joystick has fewer buttons than the raw array has entries, so its own count
        // bounds the loop.
        const int buttons = std::min(SDL_JoystickNumButtons(virtualJoystick), RawButtonsRead);
        for (int b = 0; b < buttons; ++b) SDL_JoystickSetVirtualButton(virtualJoystick, b, raw[b]);
        SDL_JoystickSetVirtualHat(virtualJoystick, 0, hat);
    }
    // Makes SDL take over the values just set, so that the sampling in this same update sees them.
    SDL_GameControllerUpdate();
}

// Gives waiting joysticks a player slot in the order they were connected, each at its first button
// or hat press. Axes do not count as a press, since one may rest far from the centre.
void Input::claimRawJoysticks() {
    for (auto it = unclaimedJoysticks.begin(); it != unclaimedJoysticks.end();) {
        const int player = freeSlot();
        if (player < 0) return;  // every slot is taken: the rest wait
        SDL_Joystick* joystick = *it;
        bool pressed = SDL_JoystickNumHats(joystick) > 0 && SDL_JoystickGetHat(joystick, 0) != SDL_HAT_CENTERED;
        for (int b = 0, n = rawButtonCount(joystick); b < n && !pressed; ++b) pressed = SDL_JoystickGetButton(joystick, b);
        if (!pressed) {
            ++it;
            continue;
        }
        PadSlot& slot = padSlots[player];
        slot = PadSlot{};
        slot.joystick = joystick;
        // An axis that rests at an end (a trigger) would hold a direction down for ever.
        for (int axis = 0; axis < 2 && axis < SDL_JoystickNumAxes(joystick); ++axis) {
            Sint16 state = 0;
            const bool known = axisInitialState(joystick, axis, &state);
            // A trigger resting at -32768 has size 32768, at least 16384, so the axis is not used;
            // a stick resting near 0 is. An axis whose initial state SDL does not know is taken
            // for a stick.
            slot.axisUsable[axis] = !(known && std::abs(int(state)) >= RestingAxisThreshold);
        }
        const char* name = SDL_JoystickName(joystick);
        logInfo("input: joystick '{}' is player {}'s pad (read raw)", name ? name : "", player + 1);
        // The handle moves from the list to the slot, so it is held in one place and closed once
        // on removal. erase() returns the next joystick, so the iterator is not advanced here.
        it = unclaimedJoysticks.erase(it);
    }
}

// Refreshes the button rows that fillPlayerInput() and padButtonDown() read. Each row is cleared
// first, so a pad that was unplugged while a button was held leaves nothing pressed.
void Input::samplePadButtons() {
    anyPadBefore = anyPadNow;
    anyPadNow = false;
    for (int p = 0; p < 4; ++p) {
        bool(&down)[32] = padButtonsDown[p];
        std::fill(std::begin(down), std::end(down), false);
        const PadSlot& slot = padSlots[p];
        if (slot.controller) {
            for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
                down[b] = SDL_GameControllerGetButton(slot.controller, SDL_GameControllerButton(b));
            // Triggers are stored behind SDL's buttons, at 21 and 22, so bindings treat them like
            // any other button.
            down[PadLeftTrigger] = SDL_GameControllerGetAxis(slot.controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT) >= TriggerThreshold;
            down[PadRightTrigger] = SDL_GameControllerGetAxis(slot.controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) >= TriggerThreshold;
        } else if (slot.joystick) {
            for (int b = 0, n = rawButtonCount(slot.joystick); b < n; ++b) down[b] = SDL_JoystickGetButton(slot.joystick, b);
        }
        // Only the button row is looked at: a d-pad on a controller counts as "any pad", but
        // sticks and a raw pad's hat do not.
        if (std::find(std::begin(down), std::end(down), true) != std::end(down)) anyPadNow = true;
    }
}

// Starts from the player's keys and adds the pad on top, then stores the result whole. It relies
// on samplePadButtons() having run in this update.
void Input::fillPlayerInput(int player) {
    const PlayerBindings& b = bindings[player];
    PlayerInput in;
    in.up = keyDown(b.keyboard[KeyUp]);
    in.down = keyDown(b.keyboard[KeyDown]);
    in.right = keyDown(b.keyboard[KeyRight]);
    in.left = keyDown(b.keyboard[KeyLeft]);
    in.superBlow = keyDown(b.keyboard[KeySuperBlow]);
    in.punch = keyDown(b.keyboard[KeyPunch]);
    in.kick = keyDown(b.keyboard[KeyKick]);
    in.jump = keyDown(b.keyboard[KeyJump]);
    in.backJump = keyDown(b.keyboard[KeyBackJump]);
    in.run = keyDown(b.keyboard[KeyRun]);

    // Done before the slot is checked, so a pad removed while pause was held reads as released.
    pauseBefore[player] = pauseNow[player];
    pauseNow[player] = false;
    const PadSlot& slot = padSlots[player];
    if (slot.joystick) {
        const bool(&down)[32] = padButtonsDown[player];
        Directions d{};
        // Raw pads and controllers number their buttons differently, so each kind has its own
        // binding row, picked below.
        const int32_t* buttons = nullptr;
        if (slot.controller) {
            d = stickDirections(SDL_GameControllerGetAxis(slot.controller, SDL_CONTROLLER_AXIS_LEFTX),
                                SDL_GameControllerGetAxis(slot.controller, SDL_CONTROLLER_AXIS_LEFTY));
            d.up |= down[SDL_CONTROLLER_BUTTON_DPAD_UP];
            d.down |= down[SDL_CONTROLLER_BUTTON_DPAD_DOWN];
            d.left |= down[SDL_CONTROLLER_BUTTON_DPAD_LEFT];
            d.right |= down[SDL_CONTROLLER_BUTTON_DPAD_RIGHT];
            buttons = b.padButtons;
        } else {
            const Uint8 hat = SDL_JoystickNumHats(slot.joystick) > 0 ? SDL_JoystickGetHat(slot.joystick, 0) : SDL_HAT_CENTERED;
            // An unusable axis is read as 0, which lies inside the threshold and gives no
            // direction.
            d = stickDirections(slot.axisUsable[0] ? SDL_JoystickGetAxis(slot.joystick, 0) : 0,
                                slot.axisUsable[1] ? SDL_JoystickGetAxis(slot.joystick, 1) : 0);
            d.up |= (hat & SDL_HAT_UP) != 0;
            d.right |= (hat & SDL_HAT_RIGHT) != 0;
            d.down |= (hat & SDL_HAT_DOWN) != 0;
            d.left |= (hat & SDL_HAT_LEFT) != 0;
            buttons = b.rawPadButtons;
        }
        // No source wins: keyboard, stick, d-pad or hat and the bound buttons are OR-ed.
        in.left |= d.left;
        in.right |= d.right;
        in.up |= d.up;
        in.down |= d.down;
        in.superBlow |= boundDown(down, buttons[PadSuperBlow]);
        in.punch |= boundDown(down, buttons[PadPunch]);
        in.kick |= boundDown(down, buttons[PadKick]);
        in.jump |= boundDown(down, buttons[PadJump]);
        in.backJump |= boundDown(down, buttons[PadBackJump]);
        in.run |= boundDown(down, buttons[PadRun]);
        // Pause is kept beside PlayerInput, per player, for pauseDown() and pausePressed(); the
        // keyboard's Escape is added there.
        pauseNow[player] = boundDown(down, buttons[PadPause]);
    }
    playerInputs[player] = in;
}

}  // namespace vexa
