// Test helpers: SDL's joystick and game-controller subsystems without a window, virtual devices
// standing in for real pads, and the event pump that hands device events to the input system.
#pragma once

#include "core/base/env_switch.h"
#include "io/input/input.h"
#include "io/input/input_devices.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace vexa::test {

// Starts the two subsystems for one test and stops them (detaching every virtual device) after;
// VEXA_VIRTUAL_PAD is read afresh in each test and removed after it.
class SdlDevices : public ::testing::Test {
protected:
    void SetUp() override {
        rereadEnvSwitches();
        ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override {
        SDL_Quit();
        unsetenv("VEXA_VIRTUAL_PAD");
        rereadEnvSwitches();
    }
};

// A virtual device; returns its device index (-1 on failure).
inline int attachDevice(const char* name, int type, int axes, int buttons, int hats, int vendor = 0, int product = 0) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = Uint16(type);
    desc.naxes = Uint16(axes);
    desc.nbuttons = Uint16(buttons);
    desc.nhats = Uint16(hats);
    desc.vendor_id = Uint16(vendor);
    desc.product_id = Uint16(product);
    if (type == SDL_JOYSTICK_TYPE_GAMECONTROLLER) {
        desc.button_mask = (1u << buttons) - 1;
        desc.axis_mask = (1u << axes) - 1;
    }
    desc.name = name;
    return SDL_JoystickAttachVirtualEx(&desc);
}

// A virtual game controller with SDL's mapping (vendor and product pick its family).
inline int attachController(const char* name = "pad", int vendor = 0, int product = 0) {
    return attachDevice(name, SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 21, 0, vendor, product);
}

// A joystick SDL has no mapping for: 2 axes, 12 buttons, 1 hat.
inline int attachUnmapped(const char* name = "stick", int vendor = 0, int product = 0) {
    return attachDevice(name, SDL_JOYSTICK_TYPE_UNKNOWN, 2, 12, 1, vendor, product);
}

// Hands every pending SDL event to the input system, as the window's event pump does.
inline void pumpDevices(Input& input) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) input.onDeviceEvent(event);
}

}  // namespace vexa::test

namespace vexa::test {

// One frame as the main loop runs it: the event pump (which also refreshes SDL's device state),
// then the input update.
inline void runFrame(Input& input) {
    pumpDevices(input);
    SDL_GameControllerUpdate();
    input.update();
}

}  // namespace vexa::test
