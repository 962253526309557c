// The per-frame update and scripted input. The fixture has VEXA_VIRTUAL_PAD read afresh in each
// test; VEXA_KEYS is read at each input system's first update, so one process may try several
// values.
#include "io/input/input.h"
#include "io/input/input_names.h"

#include "support/test_support.h"
#include "virtual_devices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace vexa {
namespace {

using test::LogCapture;
using test::attachController;
using test::attachUnmapped;
using test::pumpDevices;
using test::runFrame;

class InputUpdate : public test::SdlDevices {
protected:
    void TearDown() override {
        // VEXA_KEYS lives in the process environment, so a value left here would script keys in
        // the next test's first update. The override replaces the base's TearDown, which therefore
        // has to be called by hand.
        unsetenv("VEXA_KEYS");
        SdlDevices::TearDown();
    }
};

// The updates (1 = the first) in which Space is down, over the first `updates` updates.
std::vector<int> spaceDownIn(const char* keys, int updates) {
    // The variable must be set before the first update, which reads it. Each call builds a new
    // Input, so its frame count starts again from 0 and the new value is picked up.
    setenv("VEXA_KEYS", keys, 1);
    Input input;
    std::vector<int> down;
    for (int u = 1; u <= updates; ++u) {
        input.update();
        if (input.keyDown(SDL_SCANCODE_SPACE)) down.push_back(u);
    }
    return down;
}

TEST_F(InputUpdate, ScriptedKeysFromTheEnvironment) {
    // An item is first update, key and number of updates, and the key is down from first to first
    // + number - 1: "4:Space:2" gives 4 and 5. Updates count from 1, so "0:Space:2" covers 0 and 1
    // and only 1 is seen. A number of zero or less covers nothing.
    struct Case {
        const char* keys;
        std::vector<int> down;
    };
    const Case cases[] = {
        {"1:Space:3", {1, 2, 3}},
        {"0:Space:1", {}},
        {"0:Space:2", {1}},
        {"4:Space:2", {4, 5}},
        {"junk,Space:2,2:Space:1", {2}},  // items without two colons are skipped
        {"1:Space:0", {}},
        {"1:Space:-3", {}},
        {"2:Return:3,3:space:1", {3}},  // SDL's key names match without regard to case
    };
    // Eight updates run past the end of the longest case, so a key that failed to come up again
    // would show in the list.
    for (const Case& c : cases) EXPECT_EQ(spaceDownIn(c.keys, 8), c.down) << c.keys;
}

TEST_F(InputUpdate, AScriptedKeyIsPressedInItsFirstUpdateOnly) {
    setenv("VEXA_KEYS", "1:Space:3", 1);
    Input input;
    LogCapture log;
    std::vector<bool> pressed;
    // Four updates, one more than the key is held: the press must show in update 1, where the key
    // was up before, and neither while it is held nor when it is released.
    for (int u = 0; u < 4; ++u) {
        input.update();
        pressed.push_back(input.keyPressed(SDL_SCANCODE_SPACE));
    }
    EXPECT_EQ(pressed, (std::vector<bool>{true, false, false, false}));
    EXPECT_TRUE(log.contains("[info ] input: scripted key Space held 3 frames\n"));
    EXPECT_EQ(input.frameCounter, 4);
}

TEST_F(InputUpdate, AnUnknownScriptedKeyWarns) {
    setenv("VEXA_KEYS", "50:nosuchkey:5,60:Space:1", 1);
    Input input;
    LogCapture log;
    // The item is due at update 50, but the warning comes now: names are looked up when the list
    // is read, not when they are due. The message shows the item without its frame and with the
    // kind "key", which an item has when it names none.
    input.update();
    EXPECT_TRUE(log.contains("[WARN ] input: scripted 'key:nosuchkey:5': no such key\n"));
    ASSERT_EQ(input.scriptedEvents.size(), 1u) << "the other items are still read";
    EXPECT_EQ(input.scriptedEvents[0].firstFrame, 60);
}

TEST_F(InputUpdate, ScriptedTexts) {
    // The form is kind:name:frames. For refused texts, kind, code and frames are not looked at. A
    // null in logged means two things: no check of the log if the text is accepted, and a log that
    // must stay empty if it is refused.
    struct Case {
        const char* text;
        bool accepted;
        int kind;
        int code;
        int frames;
        const char* logged;
    };
    // Raw buttons run from 0 to 31. Hat names must be in lower case, unlike key names. The count
    // comes after the last colon, so "key:a:b:3" asks for a key called "a:b". It is read up to the
    // first character that is no digit: "5x" gives 5 and "x" gives 0, which is still accepted.
    // Texts with fewer than two colons are refused without a message.
    const Case cases[] = {
        {"raw:07:3", true, ScriptedRaw, 7, 3, "[info ] input: scripted raw 07 held 3 frames\n"},
        {"raw:31:1", true, ScriptedRaw, 31, 1, nullptr},
        {"raw:32:3", false, 0, 0, 0, "[WARN ] input: scripted 'raw:32:3': no such raw\n"},
        {"raw:x:3", false, 0, 0, 0, "input: scripted 'raw:x:3': no such raw\n"},
        {"raw:-1:3", false, 0, 0, 0, "input: scripted 'raw:-1:3': no such raw\n"},
        {"hat:Up:3", false, 0, 0, 0, "input: scripted 'hat:Up:3': no such hat\n"},
        {"hat:right:3", true, ScriptedHat, SDL_HAT_RIGHT, 3, "input: scripted hat right held 3 frames\n"},
        {"hat:left:1", true, ScriptedHat, SDL_HAT_LEFT, 1, nullptr},
        {"pad:a:10", true, ScriptedPad, 0, 10, "input: scripted pad a held 10 frames\n"},
        {"pad:lefttrigger:2", true, ScriptedPad, PadLeftTrigger, 2, nullptr},
        {"pad:nosuch:2", false, 0, 0, 0, "input: scripted 'pad:nosuch:2': no such pad\n"},
        {"key:Return:5x", true, ScriptedKey, SDL_SCANCODE_RETURN, 5, nullptr},
        {"key:Return:x", true, ScriptedKey, SDL_SCANCODE_RETURN, 0, "input: scripted key Return held 0 frames\n"},
        {"key:a:b:3", false, 0, 0, 0, "input: scripted 'key:a:b:3': no such key\n"},
        {"joy:a:1", false, 0, 0, 0, "input: scripted 'joy:a:1': no such joy\n"},
        {"nocolon", false, 0, 0, 0, nullptr},
        {"key:5", false, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        Input input;
        // One update brings the frame counter to 1, so an event added now starts at 2. It also
        // gets the reading of VEXA_KEYS over with before the log is captured.
        input.update();
        LogCapture log;
        EXPECT_EQ(input.addScriptedEvent(c.text), c.accepted) << c.text;
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << c.text << ": " << log.text();
        } else if (!c.accepted) {
            EXPECT_EQ(log.text(), "") << c.text;
        }
        if (!c.accepted) {
            EXPECT_TRUE(input.scriptedEvents.empty()) << c.text;
            // A refused text must leave no event behind, so there is nothing further to compare.
            continue;
        }
        ASSERT_EQ(input.scriptedEvents.size(), 1u);
        const ScriptedInputEvent& e = input.scriptedEvents[0];
        EXPECT_EQ(e.kind, c.kind) << c.text;
        EXPECT_EQ(e.code, c.code) << c.text;
        EXPECT_EQ(e.frameCount, c.frames) << c.text;
        EXPECT_EQ(e.firstFrame, 2) << "active from the next update";
    }
}

TEST_F(InputUpdate, ScriptedPadInputWithoutAVirtualPadChangesNothing) {
    // Colons already separate the fields, so in the variable the kind is joined to the name by a
    // dot: "pad.a" is what addScriptedEvent takes as "pad:a".
    setenv("VEXA_KEYS", "100:pad.a:5,2:raw.3:4,3:hat.left:2", 1);
    Input input;
    // Jump is bound to button 0, the one "pad.a" presses, so that a scripted press reaching the
    // player without a device would be noticed. The hat needs no binding to act as a direction.
    input.bindings[0].padButtons[PadJump] = 0;
    LogCapture log;
    // The button is scripted for updates 100 to 104, and the loop runs two further to see its end
    // as well.
    for (int u = 1; u <= 106; ++u) {
        runFrame(input);
        EXPECT_FALSE(input.anyPadNow) << u;
        EXPECT_FALSE(input.playerInputs[0].jump || input.playerInputs[0].left) << u;
    }
    EXPECT_TRUE(log.contains("[info ] input: scripted pad a held 5 frames\n"));
    EXPECT_TRUE(log.contains("[info ] input: scripted raw 3 held 4 frames\n"));
    EXPECT_TRUE(log.contains("[info ] input: scripted hat left held 2 frames\n"));
    EXPECT_FALSE(input.virtualPadsAttached);
    // Events stay in the order of the list, not sorted by frame, and are not removed when they
    // have run out: the item for 100 is still the first.
    EXPECT_EQ(input.scriptedEvents[0].firstFrame, 100);
}

TEST_F(InputUpdate, ScriptedPadButtonOnTheVirtualController) {
    setenv("VEXA_VIRTUAL_PAD", "1", 1);
    setenv("VEXA_KEYS", "100:pad.a:5", 1);
    Input input;
    input.bindings[0].padButtons[PadJump] = SDL_CONTROLLER_BUTTON_A;
    // One list records what the virtual device reports and the other what the player gets. Equal
    // lists show that a scripted press passes through SDL and reaches the player within the same
    // update, not one later.
    std::vector<int> sdlDown, playerDown;
    for (int u = 1; u <= 110; ++u) {
        runFrame(input);
        // The virtual controller does not exist before the first update has attached it, hence the
        // check for null.
        if (input.virtualController && SDL_JoystickGetButton(input.virtualController, 0)) sdlDown.push_back(u);
        if (input.playerInputs[0].jump && input.padButtonDown(0, 0)) playerDown.push_back(u);
    }
    // Five updates from 100 on end at 100 + 5 - 1 = 104.
    const std::vector<int> expected = {100, 101, 102, 103, 104};
    EXPECT_EQ(sdlDown, expected);
    EXPECT_EQ(playerDown, expected);
}

TEST_F(InputUpdate, ScriptedTriggersAndTheOrOfKeyboardAndPad) {
    setenv("VEXA_VIRTUAL_PAD", "1", 1);
    Input input;
    // The triggers are bound like buttons, through the numbers that follow SDL's own buttons.
    input.bindings[0].padButtons[PadKick] = PadLeftTrigger;
    input.bindings[0].padButtons[PadRun] = PadRightTrigger;
    input.bindings[0].padButtons[PadJump] = SDL_CONTROLLER_BUTTON_A;
    input.bindings[0].keyboard[KeyJump] = SDL_SCANCODE_SPACE;
    input.bindings[0].keyboard[KeyPunch] = SDL_SCANCODE_X;
    runFrame(input);
    // One frame attaches the virtual pad and the second leaves room for its connection to be
    // handled, so the events added below find a pad in slot 0.
    runFrame(input);
    ASSERT_TRUE(input.hasPad(0));

    input.addScriptedEvent("pad:lefttrigger:1");
    input.addScriptedEvent("key:Space:2");
    input.addScriptedEvent("key:X:1");
    runFrame(input);
    // A scripted trigger is an axis on the device: fully pulled it stands at 32767, and one frame
    // later, when the event has run out, it must be back at -32768, since 0 would be half pulled.
    EXPECT_EQ(SDL_JoystickGetAxis(input.virtualController, SDL_CONTROLLER_AXIS_TRIGGERLEFT), 32767);
    EXPECT_TRUE(input.padButtonDown(0, PadLeftTrigger));
    EXPECT_FALSE(input.padButtonDown(0, PadRightTrigger));
    // The reference stays valid for the rest of the test; each update writes the new state into
    // the same element, so the checks after later frames see those frames.
    const PlayerInput& in = input.playerInputs[0];
    EXPECT_TRUE(in.kick && in.jump && in.punch);
    EXPECT_FALSE(in.run);

    // Space still has its second update to run, so in the next frame key and pad hold jump
    // together, while kick and punch have ended.
    input.addScriptedEvent("pad:a:1");
    input.addScriptedEvent("pad:righttrigger:1");
    runFrame(input);
    EXPECT_EQ(SDL_JoystickGetAxis(input.virtualController, SDL_CONTROLLER_AXIS_TRIGGERLEFT), -32768);
    EXPECT_TRUE(in.jump && in.run);  // key and pad both hold jump: still one jump
    EXPECT_FALSE(in.kick || in.punch);

    // All the events have run out, so this frame checks that nothing stays held, on the device or
    // in the player's state.
    runFrame(input);
    EXPECT_FALSE(in.jump || in.run || input.anyPadNow);
}

TEST_F(InputUpdate, ScriptedRawButtonsAndHatOnTheVirtualJoystick) {
    setenv("VEXA_VIRTUAL_PAD", "raw", 1);
    setenv("VEXA_KEYS", "3:raw.3:2,3:hat.left:3,4:hat.up:1", 1);
    Input input;
    // The virtual joystick is read raw, so the raw bindings apply and not padButtons. Button 3
    // does two things here: its press claims the joystick and it is the player's punch.
    input.bindings[0].rawPadButtons[PadPunch] = 3;
    LogCapture log;
    // Two frames without a scripted press: the joystick is attached and connected, but must stay
    // unclaimed.
    runFrame(input);
    runFrame(input);
    EXPECT_FALSE(input.hasPad(0)) << "no press yet";
    runFrame(input);  // update 3: the press claims the joystick and is read at once
    ASSERT_TRUE(input.isRawPad(0));
    EXPECT_TRUE(log.contains("[info ] input: joystick 'VEXA virtual joystick' is player 1's pad (read raw)\n"));
    EXPECT_EQ(input.padButtonCount(0), 12);
    EXPECT_TRUE(input.playerInputs[0].punch && input.playerInputs[0].left);
    runFrame(input);  // update 4: the hat bits are OR-ed
    EXPECT_EQ(SDL_JoystickGetHat(input.virtualJoystick, 0), SDL_HAT_LEFT | SDL_HAT_UP);
    EXPECT_TRUE(input.playerInputs[0].left && input.playerInputs[0].up && input.playerInputs[0].punch);
    runFrame(input);
    // Left runs over updates 3 to 5 and punch over 3 and 4, so update 6 is the first with nothing
    // held.
    runFrame(input);
    EXPECT_FALSE(input.playerInputs[0].left || input.playerInputs[0].punch);
}

// A controller attached by the test, as player 1's pad, with its joystick to drive.
SDL_Joystick* plugController(Input& input) {
    // The controller takes the lowest free slot, so this works only on an Input whose slot 0 is
    // empty. The result is null if the slot was not filled, and callers check for that. The
    // joystick belongs to the controller and must not be closed by the caller.
    attachController("pad");
    pumpDevices(input);
    return input.padSlots[0].controller ? SDL_GameControllerGetJoystick(input.padSlots[0].controller) : nullptr;
}

TEST_F(InputUpdate, StickAndTriggerThresholds) {
    Input input;
    // A trigger has no effect on a player unless it is bound; through kick the table can see it in
    // the player's input as well.
    input.bindings[0].padButtons[PadKick] = PadLeftTrigger;
    SDL_Joystick* pad = plugController(input);
    ASSERT_NE(pad, nullptr);
    // A stick has to go beyond 8000 to count: 8000 itself is still centred. On axis 1 negative
    // values are up. Each limit is tested from both sides, one step apart.
    struct Case {
        int axis;
        int value;  // on the virtual device
        bool left, right, up, down, kick;
    };
    // The trigger's device range -32768..32767 reaches the game as 0..32767: 0 reads 16383, 1 reads 16384.
    const Case cases[] = {
        {0, -8000, false, false, false, false, false}, {0, -8001, true, false, false, false, false},
        {0, 8000, false, false, false, false, false},  {0, 8001, false, true, false, false, false},
        {1, -8001, false, false, true, false, false},  {1, 8001, false, false, false, true, false},
        {4, 0, false, false, false, false, false},     {4, 1, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        // The virtual device keeps its axes from case to case, so they are all put to rest first;
        // a leftover -8001 would still hold left in the next case. Rest is 0 for the sticks but
        // -32768 for the triggers, axes 4 and 5, where 0 is the last value below the limit.
        for (int a = 0; a < 6; ++a) SDL_JoystickSetVirtualAxis(pad, a, a >= 4 ? -32768 : 0);
        SDL_JoystickSetVirtualAxis(pad, c.axis, Sint16(c.value));
        runFrame(input);
        const PlayerInput& in = input.playerInputs[0];
        EXPECT_EQ(in.left, c.left) << c.axis << " " << c.value;
        EXPECT_EQ(in.right, c.right) << c.axis << " " << c.value;
        EXPECT_EQ(in.up, c.up) << c.axis << " " << c.value;
        EXPECT_EQ(in.down, c.down) << c.axis << " " << c.value;
        EXPECT_EQ(in.kick, c.kick) << c.axis << " " << c.value;
        // The direct query and the bound action must agree on when the trigger is down.
        EXPECT_EQ(input.padButtonDown(0, PadLeftTrigger), c.kick);
    }
}

TEST_F(InputUpdate, DpadButtonsAreDirections) {
    Input input;
    SDL_Joystick* pad = plugController(input);
    ASSERT_NE(pad, nullptr);
    // Nothing has been bound in this test: the directions come from the D-pad itself, whatever the
    // player's bindings are.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
    runFrame(input);
    const PlayerInput& in = input.playerInputs[0];
    EXPECT_TRUE(in.up && in.right);
    EXPECT_FALSE(in.down || in.left);
    EXPECT_FALSE(in.jump) << "unbound buttons act on nothing";
}

// Claims the test's unmapped joystick for player 1 with button 0, its axis 1 resting at -32768.
void claimWithRestingAxis(Input& input, Input::AxisInitialStateFn initialState) {
    attachUnmapped("trigger stick");
    pumpDevices(input);
    // A failed ASSERT in a helper leaves only the helper, not the test that called it, so the
    // tests check the slot's state again for themselves.
    ASSERT_EQ(input.unclaimedJoysticks.size(), 1u);
    SDL_Joystick* stick = input.unclaimedJoysticks[0];
    // The function has to be in place before the frame below, in which the press claims the
    // joystick and each axis is judged by where it rested.
    input.axisInitialState = initialState;
    // The axis is fully deflected in every test using this helper. If axis 1 is read at all, the
    // player therefore goes up, which is how the tests tell a used axis from an unused one.
    SDL_JoystickSetVirtualAxis(stick, 1, -32768);
    SDL_JoystickSetVirtualButton(stick, 0, 1);
    runFrame(input);
    ASSERT_TRUE(input.isRawPad(0));
}

TEST_F(InputUpdate, ARawAxisRestingAtAnEndIsNotUsed) {
    Input input;
    // SDL 2.26 records a virtual joystick's initial axes as 0: the seam gives a resting trigger.
    claimWithRestingAxis(input, [](SDL_Joystick*, int axis, Sint16* state) {
        *state = axis == 1 ? -32768 : 0;
        return SDL_TRUE;
    });
    EXPECT_TRUE(input.padSlots[0].axisUsable[0]);
    // An axis that rests at its end is probably a trigger. Read as a stick, its resting -32768
    // would hold up without anybody touching the pad.
    EXPECT_FALSE(input.padSlots[0].axisUsable[1]);
    EXPECT_FALSE(input.playerInputs[0].up);
    SDL_Joystick* stick = input.padSlots[0].joystick;
    SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_UP);
    // -9000 is past the limit of 8000, so axis 0 has to show as left: leaving out one axis must
    // not disable the other.
    SDL_JoystickSetVirtualAxis(stick, 0, -9000);
    runFrame(input);
    EXPECT_TRUE(input.playerInputs[0].up) << "the hat still counts";
    EXPECT_TRUE(input.playerInputs[0].left) << "axis 0 is read";
}

TEST_F(InputUpdate, ARawAxisWhoseRestIsUnknownOrCentredIsUsed) {
    // The rest position is unknown, half way out, or as SDL recorded it. None of these is taken
    // for an axis resting at its end, so axis 1 stays in use and its present -32768 reads as up.
    const Input::AxisInitialStateFn cases[] = {
        [](SDL_Joystick*, int, Sint16*) { return SDL_FALSE; },
        [](SDL_Joystick*, int, Sint16* state) {
            *state = -16383;
            return SDL_TRUE;
        },
        SDL_JoystickGetAxisInitialState,
    };
    for (const auto& initialState : cases) {
        Input input;
        claimWithRestingAxis(input, initialState);
        EXPECT_TRUE(input.padSlots[0].axisUsable[1]);
        EXPECT_TRUE(input.playerInputs[0].up);
        // The stick is the only device, so its index is 0. It has to go before the next round, or
        // that round would find two joysticks and its helper would stop at the size check.
        SDL_JoystickDetachVirtual(0);
        pumpDevices(input);
    }
}

TEST_F(InputUpdate, TwoJoysticksPressedTogetherForOneFreeSlot) {
    Input input;
    attachController("one");
    attachController("two");
    attachController("three");
    attachUnmapped("early");
    attachUnmapped("late");
    // The three controllers take slots 0 to 2 and leave only slot 3 for the two joysticks, which
    // wait in the order they were attached.
    pumpDevices(input);
    ASSERT_EQ(input.unclaimedJoysticks.size(), 2u);
    // Both buttons go down before the same frame, so only the place in the waiting list can
    // decide: "early" is tried first, and "late" keeps waiting because no slot is left.
    SDL_JoystickSetVirtualButton(input.unclaimedJoysticks[0], 2, 1);
    SDL_JoystickSetVirtualButton(input.unclaimedJoysticks[1], 2, 1);
    runFrame(input);
    ASSERT_TRUE(input.isRawPad(3));
    EXPECT_STREQ(SDL_JoystickName(input.padSlots[3].joystick), "early");
    ASSERT_EQ(input.unclaimedJoysticks.size(), 1u);
    EXPECT_STREQ(SDL_JoystickName(input.unclaimedJoysticks[0]), "late");

    // When a slot frees up, the waiting joystick, still pressed, takes it.
    SDL_JoystickDetachVirtual(1);
    // Device 1 is "two", player 2's controller. The removal is handled before the next frame, so
    // that slot 1 is free when the pressed joystick is looked at.
    pumpDevices(input);
    runFrame(input);
    EXPECT_TRUE(input.isRawPad(1));
    EXPECT_STREQ(SDL_JoystickName(input.padSlots[1].joystick), "late");
}

TEST_F(InputUpdate, AnyPressedAndAnyDownFromPads) {
    Input input;
    SDL_Joystick* pad = plugController(input);
    ASSERT_NE(pad, nullptr);
    struct Step {
        int a, b;  // buttons A and B held
        bool pressed, down;
    };
    // Each step builds on the one before. A press is reported only when something goes down after
    // a frame with nothing held, so adding B to a held A, or changing from A to B, reports none.
    // After the step with both up, B alone counts again.
    const Step steps[] = {
        {0, 0, false, false}, {1, 0, true, true},  {1, 0, false, true}, {1, 1, false, true},
        {0, 1, false, true},  {0, 0, false, false}, {0, 1, true, true},
    };
    for (const Step& s : steps) {
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, Uint8(s.a));
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, Uint8(s.b));
        runFrame(input);
        EXPECT_EQ(input.anyPressed(), s.pressed) << s.a << s.b;
        EXPECT_EQ(input.anyDown(), s.down) << s.a << s.b;
    }
}

TEST_F(InputUpdate, PauseFromThePadAndFromEscape) {
    Input input;
    input.bindings[0].padButtons[PadPause] = SDL_CONTROLLER_BUTTON_START;
    SDL_Joystick* pad = plugController(input);
    ASSERT_NE(pad, nullptr);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 1);
    runFrame(input);
    EXPECT_TRUE(input.pauseDown() && input.pausePressed());
    runFrame(input);
    EXPECT_TRUE(input.pauseDown());
    EXPECT_FALSE(input.pausePressed());
    // Start comes up in the same frame in which Escape goes down, so pause is down without a gap.
    // A press is still expected: each source has its own before and now, and one does not hide the
    // other.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 0);
    input.addScriptedEvent("key:Escape:2");
    runFrame(input);
    EXPECT_TRUE(input.pauseDown() && input.pausePressed());
    runFrame(input);
    EXPECT_TRUE(input.pauseDown());
    EXPECT_FALSE(input.pausePressed());
    // Escape was scripted for two updates, and this is the third.
    runFrame(input);
    EXPECT_FALSE(input.pauseDown());
}

TEST(InputQueries, KeysThatCountAsAnyKey) {
    struct Case {
        int scancode;
        bool counts;
    };
    // F9, F12 and the modifier keys tested do not count, while F8 and F10 do, so the function keys
    // are not left out as one block. 511 is the last scancode in the array.
    const Case cases[] = {{SDL_SCANCODE_F9, false},     {SDL_SCANCODE_F12, false},   {SDL_SCANCODE_LCTRL, false},
                          {SDL_SCANCODE_RGUI, false},   {SDL_SCANCODE_LSHIFT, false}, {SDL_SCANCODE_ESCAPE, true},
                          {SDL_SCANCODE_F8, true},      {SDL_SCANCODE_A, true},      {511, true},
                          {SDL_SCANCODE_F10, true}};
    for (const Case& c : cases) {
        Input input;
        // The state is written directly instead of running an update. With keysBefore still 0 the
        // key counts as just pressed; setting it below turns the same key into a held one.
        input.keysNow[c.scancode] = 1;
        EXPECT_EQ(input.anyDown(), c.counts) << c.scancode;
        EXPECT_EQ(input.anyPressed(), c.counts) << c.scancode;
        input.keysBefore[c.scancode] = 1;
        EXPECT_FALSE(input.anyPressed()) << c.scancode << " held";
        // The direct queries have no exceptions: a key that is ignored as "any key" can still be
        // asked for by its scancode.
        EXPECT_TRUE(input.keyDown(c.scancode));
        EXPECT_FALSE(input.keyPressed(c.scancode));
    }
}

TEST(InputQueries, OutOfRangeArgumentsAreFalse) {
    Input input;
    // Entry 0 is set on purpose, so that the false results below come from the check of the
    // argument and not from an empty array.
    input.keysNow[0] = 1;
    EXPECT_FALSE(input.keyDown(0));
    EXPECT_FALSE(input.keyDown(512));
    EXPECT_FALSE(input.keyDown(-1));
    EXPECT_FALSE(input.keyPressed(0));
    EXPECT_FALSE(input.anyDown()) << "scancode 0 is no key";
    input.padButtonsDown[0][31] = true;
    // Each player has room for 32 buttons, 0 to 31, and there are four players, so 32 and player 4
    // are the first values beyond the end.
    EXPECT_TRUE(input.padButtonDown(0, 31));
    EXPECT_FALSE(input.padButtonDown(0, 32));
    EXPECT_FALSE(input.padButtonDown(4, 0));
    EXPECT_FALSE(input.hasPad(-1));
    EXPECT_FALSE(input.isRawPad(4));
}

TEST(InputQueries, AFreshInputHasNoBindings) {
    Input input;
    // The two defaults differ because 0 means different things: scancode 0 is no key and never
    // reads as down, but button 0 is a real one, A on a controller. An unbound pad action
    // therefore needs -1.
    for (const PlayerBindings& b : input.bindings) {
        for (int k : b.keyboard) EXPECT_EQ(k, 0);
        for (int p : b.padButtons) EXPECT_EQ(p, -1);
        for (int r : b.rawPadButtons) EXPECT_EQ(r, -1);
    }
    EXPECT_EQ(input.frameCounter, 0);
    EXPECT_FALSE(input.virtualPadsAttached);
}

}  // namespace
}  // namespace vexa
