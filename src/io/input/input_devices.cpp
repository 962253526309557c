/*
 * Decides which devices become pads and keeps their SDL handles. A recognised controller takes the
 * first free player slot as soon as it is added, while another joystick is opened and parked in
 * unclaimedJoysticks until claimRawJoysticks() sees a press. Removal looks through both places and
 * closes the handle it finds. The environment variable VEXA_VIRTUAL_PAD switches to scripted
 * devices, in which case real ones are turned away at the door.
 */
#include "io/input/input_devices.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "io/input/input.h"
#include "io/input/pad_labels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vexa {

namespace {

const char* const ignoreHint = "SDL_GAMECONTROLLER_IGNORE_DEVICES";
const char* const ignoreExceptHint = "SDL_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT";

// Wheels, flight sticks, dance pads, guitars, drum kits and throttles make poor fighting pads.
bool unsuitableType(int type) {
    switch (type) {
    case SDL_JOYSTICK_TYPE_WHEEL:
    case SDL_JOYSTICK_TYPE_FLIGHT_STICK:
    case SDL_JOYSTICK_TYPE_DANCE_PAD:
    case SDL_JOYSTICK_TYPE_GUITAR:
    case SDL_JOYSTICK_TYPE_DRUM_KIT:
    case SDL_JOYSTICK_TYPE_THROTTLE:
        return true;
    default:
        return false;
    }
}

std::string guidString(SDL_Joystick* joystick) {
    // 32 hexadecimal digits and the terminating zero.
    char text[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick), text, sizeof text);
    return text;
}

}  // namespace

// Splits the hint at its commas and compares each vendor/product piece as 16-bit numbers. With
// "0x045e/0x028e,0x054c/0x0ce6" the first piece gives 0x045e, because strtol stops at the slash,
// and then 0x028e from the character after it. A piece without a slash is skipped.
bool hintListsDevice(const char* hintName, int vendor, int product) {
    const char* value = SDL_GetHint(hintName);
    if (!value) return false;
    const std::string list = value;
    size_t start = 0;
    // An end at list.size() puts start one past it, which ends the loop after the last piece.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const std::string piece = list.substr(start, end - start);
        const size_t slash = piece.find('/');
        if (slash != std::string::npos) {
            const long v = std::strtol(piece.c_str(), nullptr, 0);
            const long p = std::strtol(piece.c_str() + slash + 1, nullptr, 0);
            if (uint16_t(v) == uint16_t(vendor) && uint16_t(p) == uint16_t(product)) return true;
        }
        start = end + 1;
    }
    return false;
}

bool ignoredDevice(int deviceIndex) {
    const int vendor = SDL_JoystickGetDeviceVendor(deviceIndex);
    const int product = SDL_JoystickGetDeviceProduct(deviceIndex);
    const char* except = SDL_GetHint(ignoreExceptHint);
    // A non-empty exception list takes over completely: whatever it does not name is ignored, and
    // the plain ignore list is not consulted.
    if (except && *except) return !hintListsDevice(ignoreExceptHint, vendor, product);
    return hintListsDevice(ignoreHint, vendor, product);
}

int parseVirtualPadMode() {
    const char* value = std::getenv("VEXA_VIRTUAL_PAD");
    if (!value || !*value || std::strcmp(value, "0") == 0) return VirtualPadOff;
    if (std::strcmp(value, "raw") == 0) return VirtualPadRaw;
    if (std::strcmp(value, "both") == 0) return VirtualPadBoth;
    // The comparisons are case-sensitive, so "1" and also "RAW" end up here.
    return VirtualPadRecognised;
}

// The input system reads it on the main thread.
int virtualPadMode() {
    static int mode = VirtualPadOff;
    static EnvReread reread;
    if (reread.due()) {
        mode = parseVirtualPadMode();
    }
    return mode;
}

// Off has no name of its own and would read "recognised"; feedVirtualPads() returns before asking
// in that mode.
const char* virtualPadModeName(int mode) {
    switch (mode) {
    case VirtualPadRaw: return "raw";
    case VirtualPadBoth: return "both";
    default: return "recognised";
    }
}

SDL_Joystick* attachVirtualPad(bool gameController) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    if (gameController) {
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = 6;
        desc.nbuttons = 21;
        // The masks say which buttons and axes exist, one bit each: 21 set bits for nbuttons and 6
        // for naxes. Change them together.
        desc.button_mask = 0x1FFFFF;
        desc.axis_mask = 0x3F;
        desc.name = "VEXA virtual pad";
    } else {
        // The unknown type passes unsuitableType(), so onDeviceAdded() does not leave this
        // joystick out for its type.
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = 2;
        desc.nbuttons = 12;
        desc.nhats = 1;
        desc.name = "VEXA virtual joystick";
    }
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!joystick) logWarn("input: no virtual pad ({})", SDL_GetError());
    return joystick;
}

void Input::onDeviceEvent(const SDL_Event& event) {
    if (event.type == SDL_JOYDEVICEADDED) {
        // SDL puts a device index in "which" for an added device but an instance id for a removed
        // one, so the two must not be mixed.
        onDeviceAdded(event.jdevice.which);
        return;
    }
    if (event.type != SDL_JOYDEVICEREMOVED) return;
    const SDL_JoystickID id = event.jdevice.which;
    for (int p = 0; p < 4; ++p) {
        PadSlot& slot = padSlots[p];
        if (!slot.joystick || SDL_JoystickInstanceID(slot.joystick) != id) continue;
        logInfo("input: player {}'s pad disconnected", p + 1);
        // The controller owns the joystick that the slot also points to, so only one of the two is
        // closed. Clearing the slot afterwards makes it free again and keeps stale handles from
        // being sampled.
        if (slot.controller)
            SDL_GameControllerClose(slot.controller);
        else
            SDL_JoystickClose(slot.joystick);
        slot = PadSlot{};
    }
    // The test closes the joystick it matches, so erasing the entry drops a handle that is already
    // released.
    auto gone = [id](SDL_Joystick* j) {
        if (SDL_JoystickInstanceID(j) != id) return false;
        SDL_JoystickClose(j);
        return true;
    };
    unclaimedJoysticks.erase(std::remove_if(unclaimedJoysticks.begin(), unclaimedJoysticks.end(), gone),
                             unclaimedJoysticks.end());
}

// The index is valid only while SDL's device list stays as it is, so everything is read or opened
// during this call. The type and ignore checks further down apply only to devices that SDL does
// not take for game controllers.
void Input::onDeviceAdded(int deviceIndex) {
    // Scripted runs use only the virtual devices, so a real pad cannot disturb them.
    if (virtualPadMode() != VirtualPadOff && !SDL_JoystickIsVirtual(deviceIndex)) return;
    const char* sdlName = SDL_JoystickNameForIndex(deviceIndex);
    const std::string name = sdlName ? sdlName : "?";

    if (SDL_IsGameController(deviceIndex)) {
        const int player = freeSlot();
        // A controller that finds no free slot is not queued, unlike a raw joystick: a slot freed
        // later does not bring it in.
        if (player < 0) {
            logInfo("input: controller '{}' connected, no player left for it", name);
            return;
        }
        SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
        if (!controller) return;
        PadSlot& slot = padSlots[player];
        slot = PadSlot{};
        slot.controller = controller;
        slot.joystick = SDL_GameControllerGetJoystick(controller);
        const char* controllerName = SDL_GameControllerName(controller);
        logInfo("input: controller '{}' connected (type {}, {})", controllerName ? controllerName : "",
                int(SDL_GameControllerGetType(controller)), guidString(slot.joystick));
        return;
    }

    const int type = SDL_JoystickGetDeviceType(deviceIndex);
    const bool ignored = ignoredDevice(deviceIndex);
    if (ignored || unsuitableType(type)) {
        logInfo("input: joystick '{}' left out (type {}{})", name, type, ignored ? ", SDL_GAMECONTROLLER_IGNORE_DEVICES" : "");
        return;
    }
    SDL_Joystick* joystick = SDL_JoystickOpen(deviceIndex);
    if (!joystick) return;
    // No slot is taken yet, so a joystick nobody touches does not use up a player.
    unclaimedJoysticks.push_back(joystick);
    logInfo("input: joystick '{}' connected, no SDL mapping: read raw ({} buttons, {} axes, {} hats, {}) - a player's pad at "
            "its first press",
            name, SDL_JoystickNumButtons(joystick), SDL_JoystickNumAxes(joystick), SDL_JoystickNumHats(joystick),
            guidString(joystick));
}

std::string Input::padButtonLabel(int player, int button) const {
    // Raw buttons are shown counting from 1: button 0 is "BUTTON 1". Without a pad, the label
    // falls through to that of an unknown controller type.
    if (isRawPad(player)) return button < 0 ? "NONE" : "BUTTON " + std::to_string(button + 1);
    const int type = hasPad(player) ? int(SDL_GameControllerGetType(padSlots[player].controller)) : SDL_CONTROLLER_TYPE_UNKNOWN;
    return controllerButtonLabel(type, button);
}

int Input::freeSlot() const {
    // The joystick pointer marks a slot as taken for both kinds of pad, so it must be set for
    // controllers too.
    for (int p = 0; p < 4; ++p)
        if (!padSlots[p].joystick) return p;
    return -1;
}

}  // namespace vexa
