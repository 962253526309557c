// Device handling with SDL's virtual devices. Tests that set VEXA_VIRTUAL_PAD rely on ctest
// running each test in its own process: the mode is read once per run.
#include "io/input/input_devices.h"
#include "io/input/pad_labels.h"

#include "io/input/input.h"
#include "support/test_support.h"
#include "virtual_devices.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vexa {
namespace {

using test::LogCapture;
using test::attachController;
using test::attachDevice;
using test::attachUnmapped;
using test::pumpDevices;
using test::runFrame;

class InputDevices : public test::SdlDevices {};

// SDL_GameControllerName returns null when the slot holds no controller, and building a
// std::string from null is undefined. An empty slot therefore reads as "" and shows up as a plain
// mismatch in the test. The player index is not checked here, so it must be a valid slot.
std::string controllerName(const Input& input, int player) {
    const char* name = SDL_GameControllerName(input.padSlots[player].controller);
    return name ? name : "";
}

TEST_F(InputDevices, TwoControllersAndAnUnmappedJoystick) {
    Input input;
    // The capture has to exist before pumpDevices, because the connection messages are logged
    // while the devices are being handled.
    LogCapture log;
    ASSERT_GE(attachController("first"), 0);
    ASSERT_GE(attachController("second"), 0);
    ASSERT_GE(attachUnmapped("stick"), 0);
    pumpDevices(input);
    EXPECT_TRUE(input.hasPad(0) && !input.isRawPad(0));
    EXPECT_TRUE(input.hasPad(1) && !input.isRawPad(1));
    EXPECT_EQ(controllerName(input, 0), "first");
    EXPECT_EQ(controllerName(input, 1), "second");
    EXPECT_FALSE(input.hasPad(2));
    // The controllers went straight into slots 0 and 1. The joystick without a mapping takes no
    // slot on connection and is held in this list until one of its buttons goes down.
    ASSERT_EQ(input.unclaimedJoysticks.size(), 1u);
    EXPECT_TRUE(log.contains("[info ] input: controller 'first' connected (type 6, "));
    EXPECT_TRUE(log.contains("input: joystick 'stick' connected, no SDL mapping: read raw (12 buttons, 2 axes, 1 hats, "));
    EXPECT_TRUE(log.contains(") - a player's pad at its first press\n"));

    // Axis movement alone claims nothing; a button press does.
    SDL_Joystick* stick = input.unclaimedJoysticks[0];
    // 30000 is far beyond the 8000 at which a player's stick counts as a direction, so it is the
    // claim rule, not a weak deflection, that leaves slot 2 empty.
    SDL_JoystickSetVirtualAxis(stick, 0, 30000);
    runFrame(input);
    EXPECT_FALSE(input.hasPad(2));
    // Button 11 is the last of the stick's 12, so this also shows that the search for a press
    // reaches the end of the range. Slot 2 is the first free one, and the log counts players from
    // 1, hence "player 3".
    SDL_JoystickSetVirtualButton(stick, 11, 1);
    runFrame(input);
    EXPECT_TRUE(input.isRawPad(2));
    EXPECT_TRUE(input.unclaimedJoysticks.empty());
    EXPECT_TRUE(log.contains("[info ] input: joystick 'stick' is player 3's pad (read raw)\n"));
    EXPECT_TRUE(input.padButtonDown(2, 11));

    // A recognised controller has 23 inputs to bind: 21 SDL buttons plus the two triggers as 21
    // and 22. A raw pad reports its own button count. An empty slot (3) and an invalid player (-1)
    // fall back to the controller's 23.
    EXPECT_EQ(input.padButtonCount(0), 23);
    EXPECT_EQ(input.padButtonCount(2), 12);
    EXPECT_EQ(input.padButtonCount(3), 23);
    EXPECT_EQ(input.padButtonCount(-1), 23);
    // Raw pads have a set of bindings of their own, since their button numbers follow no common
    // layout. A slot without a pad uses the set for recognised controllers.
    EXPECT_EQ(input.padBindings(2), input.bindings[2].rawPadButtons);
    EXPECT_EQ(input.padBindings(0), input.bindings[0].padButtons);
    EXPECT_EQ(input.padBindings(3), input.bindings[3].padButtons);
}

TEST_F(InputDevices, AFifthControllerFindsNoPlayer) {
    Input input;
    const char* names[5] = {"one", "two", "three", "four", "five"};
    for (const char* name : names) ASSERT_GE(attachController(name), 0);
    LogCapture log;
    pumpDevices(input);
    // Slots are filled in the order of attachment, so player p gets names[p] and the list runs out
    // of players at index 4.
    for (int p = 0; p < 4; ++p) EXPECT_EQ(controllerName(input, p), names[p]);
    EXPECT_TRUE(log.contains("[info ] input: controller 'five' connected, no player left for it\n"));
    // SDL_JoystickFromInstanceID finds only joysticks that are open. Null for device 4 thus shows
    // that no handle is held on a controller nobody can use.
    EXPECT_EQ(SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(4)), nullptr) << "the fifth was opened";
}

TEST_F(InputDevices, UnplugFreesTheSlotAndTheNextControllerTakesIt) {
    Input input;
    attachController("first");
    attachController("second");
    attachUnmapped("waiting");
    pumpDevices(input);
    // A value other than the default -1, so that the check after the unplugging can tell kept
    // bindings from reset ones. Bindings belong to the player, not to the device.
    input.bindings[0].padButtons[PadJump] = 3;
    LogCapture log;
    // Device indices close up after a detach: "second" moves from 1 to 0 and "waiting" from 2 to
    // 1. Player slots do not follow these indices, which is why "second" must still be player 2
    // below.
    ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0);
    pumpDevices(input);
    EXPECT_TRUE(log.contains("[info ] input: player 1's pad disconnected\n"));
    EXPECT_FALSE(input.hasPad(0));
    EXPECT_EQ(controllerName(input, 1), "second") << "slots are never re-packed";
    EXPECT_EQ(input.bindings[0].padButtons[PadJump], 3);

    attachController("third");
    pumpDevices(input);
    // The new controller takes the lowest free slot at once. "waiting" was there earlier but has
    // had no button pressed, so it has no prior right to the slot.
    EXPECT_EQ(controllerName(input, 0), "third");

    // An unclaimed joystick that goes away leaves the waiting list.
    ASSERT_EQ(input.unclaimedJoysticks.size(), 1u);
    ASSERT_EQ(SDL_JoystickDetachVirtual(1), 0);  // "waiting" is now device 1
    pumpDevices(input);
    EXPECT_TRUE(input.unclaimedJoysticks.empty());
    EXPECT_EQ(controllerName(input, 0), "third");
    EXPECT_EQ(controllerName(input, 1), "second");
}

TEST(HintLists, PairsInEveryNotation) {
    // The hint holds vendor/product pairs separated by commas. Each number may be hexadecimal,
    // decimal or octal by its prefix, as in C: 02155 is 1024 + 64 + 40 + 5 = 1133. Only the low 16
    // bits count, so 0x1046d becomes 0x046d and matches. One matching pair anywhere in the list is
    // enough.
    struct Case {
        const char* value;  // null: the hint is not set
        bool listed;
    };
    // The device: vendor 0x046d (1133), product 0xc24f (49743).
    const Case cases[] = {
        {nullptr, false},
        {"", false},
        {"0x046d/0xc24f", true},
        {"1133/49743", true},
        {"0X46D/0XC24F", true},
        {"02155/0141117", true},  // octal
        {" 0x046d/ 0xc24f", true},
        {"0x1046d/0xc24f", true},  // compared as 16-bit values
        {"0x045e/0x028e,0x046d/0xc24f", true},
        {"1133,49743", false},  // pieces without a slash are skipped
        {"0x046d/0xc24e", false},
        {"junk,0x046d", false},
    };
    for (const Case& c : cases) {
        // Hints are global to the process, so each case replaces the previous one's value; a null
        // value stands for the unset hint.
        SDL_SetHint("SDL_GAMECONTROLLER_IGNORE_DEVICES", c.value);
        EXPECT_EQ(hintListsDevice("SDL_GAMECONTROLLER_IGNORE_DEVICES", 0x046d, 0xc24f), c.listed) << (c.value ? c.value : "unset");
    }
    // Without this the last case's value would stay in force for tests that run later in the same
    // process.
    SDL_SetHint("SDL_GAMECONTROLLER_IGNORE_DEVICES", nullptr);
}

TEST_F(InputDevices, UnsuitableAndIgnoredJoysticksAreLeftOut) {
    // Two independent reasons can leave a joystick out: its type, and the ignore hints. The
    // message adds the hint's name when the hints apply, even if the type alone would do, as for
    // the wheel listed as 1133/49743. A set except hint leaves out whatever it does not list, even
    // with no ignore hint. The logged number is an SDL_JoystickType, not the controller type
    // logged for recognised pads.
    struct Case {
        const char* ignore;
        const char* except;
        int type;
        const char* logged;  // null: the joystick is connected
    };
    const Case cases[] = {
        {nullptr, nullptr, SDL_JOYSTICK_TYPE_WHEEL, "input: joystick 'dev' left out (type 2)\n"},
        {"1133/49743", nullptr, SDL_JOYSTICK_TYPE_WHEEL, "input: joystick 'dev' left out (type 2, SDL_GAMECONTROLLER_IGNORE_DEVICES)\n"},
        {"0x046d/0xc24f", nullptr, SDL_JOYSTICK_TYPE_UNKNOWN,
         "input: joystick 'dev' left out (type 0, SDL_GAMECONTROLLER_IGNORE_DEVICES)\n"},
        {nullptr, nullptr, SDL_JOYSTICK_TYPE_FLIGHT_STICK, "input: joystick 'dev' left out (type 4)\n"},
        {nullptr, nullptr, SDL_JOYSTICK_TYPE_DANCE_PAD, "input: joystick 'dev' left out (type 5)\n"},
        {nullptr, nullptr, SDL_JOYSTICK_TYPE_GUITAR, "input: joystick 'dev' left out (type 6)\n"},
        {nullptr, nullptr, SDL_JOYSTICK_TYPE_DRUM_KIT, "input: joystick 'dev' left out (type 7)\n"},
        {nullptr, nullptr, SDL_JOYSTICK_TYPE_THROTTLE, "input: joystick 'dev' left out (type 9)\n"},
        {nullptr, nullptr, SDL_JOYSTICK_TYPE_ARCADE_STICK, nullptr},
        {nullptr, nullptr, SDL_JOYSTICK_TYPE_ARCADE_PAD, nullptr},
        {nullptr, "0x046d/0xc24f", SDL_JOYSTICK_TYPE_UNKNOWN, nullptr},
        {nullptr, "0x045e/0x028e", SDL_JOYSTICK_TYPE_UNKNOWN,
         "input: joystick 'dev' left out (type 0, SDL_GAMECONTROLLER_IGNORE_DEVICES)\n"},
    };
    for (const Case& c : cases) {
        // Both hints must be in place before the device is attached and handled, since the
        // decision is made when it connects. Setting both in each case also clears what the case
        // before left behind.
        SDL_SetHint("SDL_GAMECONTROLLER_IGNORE_DEVICES", c.ignore);
        SDL_SetHint("SDL_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT", c.except);
        Input input;
        LogCapture log;
        const int index = attachDevice("dev", c.type, 2, 8, 0, 0x046d, 0xc24f);
        ASSERT_GE(index, 0);
        pumpDevices(input);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << c.logged << log.text();
            EXPECT_TRUE(input.unclaimedJoysticks.empty());
            // A joystick that is left out must not stay open either; SDL finds an instance only
            // while somebody holds it open.
            EXPECT_EQ(SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index)), nullptr);
        } else {
            EXPECT_EQ(input.unclaimedJoysticks.size(), 1u) << "type " << c.type;
        }
        // The device is removed and the removal handled while this case's Input still exists, so
        // the next case starts with no joystick and its own list empty.
        SDL_JoystickDetachVirtual(index);
        pumpDevices(input);
    }
    SDL_SetHint("SDL_GAMECONTROLLER_IGNORE_DEVICES", nullptr);
    SDL_SetHint("SDL_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT", nullptr);
}

TEST_F(InputDevices, TheExceptHintKeepsOnlyTheNamedJoystick) {
    // No ignore hint is set: the except hint alone turns the check into a list of permitted
    // devices. "other" differs only in the product and "third" only in the vendor, so both halves
    // of the pair have to match.
    SDL_SetHint("SDL_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT", "0x1234/0x5678");
    Input input;
    LogCapture log;
    attachUnmapped("kept", 0x1234, 0x5678);
    attachUnmapped("other", 0x1234, 0x5679);
    attachUnmapped("third", 0x4321, 0x5678);
    pumpDevices(input);
    ASSERT_EQ(input.unclaimedJoysticks.size(), 1u);
    EXPECT_STREQ(SDL_JoystickName(input.unclaimedJoysticks[0]), "kept");
    EXPECT_EQ(log.count(", SDL_GAMECONTROLLER_IGNORE_DEVICES)"), 2u);
    SDL_SetHint("SDL_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT", nullptr);
}

TEST(VirtualPadMode, ValuesOfTheSwitch) {
    struct Case {
        const char* value;
        int mode;
    };
    // Unset, empty and exactly "0" mean off. "raw" and "both" must match in lower case, and any
    // other text means 1. The value is compared as text, not as a number, so "00" switches the pad
    // on. Mode 3 is 1 and 2 together.
    const Case cases[] = {{nullptr, 0}, {"", 0}, {"0", 0}, {"raw", 2}, {"both", 3}, {"1", 1}, {"yes", 1}, {"RAW", 1}, {"00", 1}};
    for (const Case& c : cases) {
        if (c.value)
            setenv("VEXA_VIRTUAL_PAD", c.value, 1);
        else
            unsetenv("VEXA_VIRTUAL_PAD");
        // parseVirtualPadMode looks at the environment on each call, which is what lets one test
        // try all the values.
        EXPECT_EQ(parseVirtualPadMode(), c.mode) << (c.value ? c.value : "unset");
    }
    unsetenv("VEXA_VIRTUAL_PAD");
}

TEST_F(InputDevices, VirtualPadRecognisedBecomesPlayerOne) {
    // The variable has to be set before the first update, which is where the virtual pad is
    // attached.
    setenv("VEXA_VIRTUAL_PAD", "1", 1);
    Input input;
    LogCapture log;
    input.update();
    EXPECT_TRUE(input.virtualPadsAttached);
    ASSERT_NE(input.virtualController, nullptr);
    EXPECT_EQ(input.virtualJoystick, nullptr);
    // The update attaches the device and opens virtualController, but the player's slot is checked
    // only after the connection itself has been handled here.
    pumpDevices(input);
    EXPECT_TRUE(log.contains("[info ] input: virtual pad plugged in (VEXA_VIRTUAL_PAD: recognised)\n"));
    // SDL writes a GUID as 32 hexadecimal digits, and the closing null makes 33.
    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(input.virtualController), guid, sizeof guid);
    const std::string connected = "[info ] input: controller 'VEXA virtual pad' connected (type " +
                                  std::to_string(SDL_GameControllerGetType(input.padSlots[0].controller)) + ", " + guid + ")\n";
    EXPECT_TRUE(log.contains(connected)) << log.text();
    EXPECT_TRUE(input.hasPad(0) && !input.isRawPad(0));
    // SDL keeps one SDL_Joystick per open device and counts its users, so the slot and
    // virtualController hold the same pointer although each refers to the pad for its own purpose.
    EXPECT_EQ(input.padSlots[0].joystick, input.virtualController);
    EXPECT_EQ(SDL_JoystickNumButtons(input.virtualController), 21);
    EXPECT_EQ(SDL_JoystickNumAxes(input.virtualController), 6);
    // A further update must find virtualPadsAttached set and leave the devices alone.
    input.update();
    EXPECT_EQ(log.count("virtual pad plugged in"), 1u) << "attached once";
}

TEST_F(InputDevices, VirtualPadRawWaitsForAPress) {
    setenv("VEXA_VIRTUAL_PAD", "raw", 1);
    Input input;
    LogCapture log;
    // The first frame attaches the joystick; the pump after it makes sure the connection has been
    // handled before the checks.
    runFrame(input);
    pumpDevices(input);
    EXPECT_TRUE(log.contains("input: virtual pad plugged in (VEXA_VIRTUAL_PAD: raw)\n"));
    EXPECT_EQ(input.virtualController, nullptr);
    ASSERT_NE(input.virtualJoystick, nullptr);
    ASSERT_EQ(input.unclaimedJoysticks.size(), 1u);
    EXPECT_TRUE(log.contains("input: joystick 'VEXA virtual joystick' connected, no SDL mapping: read raw (12 buttons, 2 axes, 1 hats, "));
    EXPECT_FALSE(input.hasPad(0));
}

TEST_F(InputDevices, VirtualPadBothAttachesBoth) {
    setenv("VEXA_VIRTUAL_PAD", "both", 1);
    Input input;
    LogCapture log;
    runFrame(input);
    pumpDevices(input);
    EXPECT_TRUE(log.contains("input: virtual pad plugged in (VEXA_VIRTUAL_PAD: both)\n"));
    EXPECT_NE(input.virtualController, nullptr);
    EXPECT_NE(input.virtualJoystick, nullptr);
    // The two devices are treated differently at the same moment: the controller becomes player
    // 1's pad on connection, while the raw joystick waits for a press.
    EXPECT_TRUE(input.hasPad(0));
    EXPECT_EQ(input.unclaimedJoysticks.size(), 1u);
}

TEST(PadLabels, TheTablesByFamily) {
    // Buttons 21 and 22 are the triggers; anything outside 0 to 22 is "NONE". Virtual, unknown and
    // Stadia controllers use the Xbox names. The PlayStation generations share most names but
    // differ at 4, 6 and 15: button 4 is SELECT, SHARE or CREATE. The Joy-Cons use the same names
    // as the Switch Pro.
    struct Case {
        int type;
        int button;
        const char* label;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_TYPE_XBOXONE, 0, "A"},          {SDL_CONTROLLER_TYPE_XBOXONE, 21, "LT"},
        {SDL_CONTROLLER_TYPE_XBOXONE, 23, "NONE"},      {SDL_CONTROLLER_TYPE_XBOXONE, -1, "NONE"},
        {SDL_CONTROLLER_TYPE_VIRTUAL, 15, "SHARE"},     {SDL_CONTROLLER_TYPE_UNKNOWN, 22, "RT"},
        {SDL_CONTROLLER_TYPE_PS3, 4, "SELECT"},         {SDL_CONTROLLER_TYPE_PS3, 6, "START"},
        {SDL_CONTROLLER_TYPE_PS3, 0, "CROSS"},          {SDL_CONTROLLER_TYPE_PS4, 4, "SHARE"},
        {SDL_CONTROLLER_TYPE_PS4, 6, "OPTIONS"},        {SDL_CONTROLLER_TYPE_PS4, 15, "MIC"},
        {SDL_CONTROLLER_TYPE_PS5, 4, "CREATE"},         {SDL_CONTROLLER_TYPE_PS5, 5, "PS"},
        {SDL_CONTROLLER_TYPE_PS5, 22, "R2"},            {SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO, 21, "ZL"},
        {SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT, 4, "MINUS"},
        {SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT, 15, "CAPTURE"},
        {SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR, 9, "L"},
        {SDL_CONTROLLER_TYPE_GOOGLE_STADIA, 9, "LB"},
    };
    for (const Case& c : cases) EXPECT_EQ(controllerButtonLabel(c.type, c.button), c.label) << c.type << " " << c.button;
}

TEST_F(InputDevices, ButtonLabelsOfThePlayersPads) {
    Input input;
    attachController("ps5", 0x054c, 0x0ce6);
    attachController("ps3", 0x054c, 0x0268);
    attachController("pro", 0x057e, 0x2009);
    attachUnmapped("stick");
    pumpDevices(input);
    // SDL derives the type from the vendor and product numbers given above. Checking it first
    // keeps a failed detection from looking like a wrong label.
    ASSERT_EQ(SDL_GameControllerGetType(input.padSlots[0].controller), SDL_CONTROLLER_TYPE_PS5);
    ASSERT_EQ(SDL_GameControllerGetType(input.padSlots[1].controller), SDL_CONTROLLER_TYPE_PS3);
    ASSERT_EQ(SDL_GameControllerGetType(input.padSlots[2].controller), SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO);
    EXPECT_EQ(input.padButtonLabel(0, 4), "CREATE");
    EXPECT_EQ(input.padButtonLabel(1, 6), "START");
    EXPECT_EQ(input.padButtonLabel(2, 21), "ZL");
    EXPECT_EQ(input.padButtonLabel(3, 0), "A") << "no pad: the Xbox table";
    EXPECT_EQ(input.padButtonLabel(3, 23), "NONE");
    // Player 9 does not exist, and the answer is again the Xbox table rather than an access beyond
    // the slots.
    EXPECT_EQ(input.padButtonLabel(9, 1), "B");

    // A pad read raw is labelled by number.
    SDL_JoystickDetachVirtual(0);
    // With "ps5" gone, slot 0 is the first free one, so the press below makes the stick player 1's
    // pad while the others keep their places.
    pumpDevices(input);
    SDL_JoystickSetVirtualButton(input.unclaimedJoysticks[0], 0, 1);
    runFrame(input);
    ASSERT_TRUE(input.isRawPad(0));
    // Labels of raw buttons count from 1. The number is not checked against the pad's 12 buttons,
    // so 40 gives "BUTTON 41"; only a negative number, an unbound action, gives "NONE".
    EXPECT_EQ(input.padButtonLabel(0, 0), "BUTTON 1");
    EXPECT_EQ(input.padButtonLabel(0, -1), "NONE");
    EXPECT_EQ(input.padButtonLabel(0, 40), "BUTTON 41");
}

}  // namespace
}  // namespace vexa
