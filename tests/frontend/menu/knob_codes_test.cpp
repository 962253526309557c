/*
 * Checks the menu's knob bank and its hidden code detector with no window or content pack. The
 * bank tests place, turn and slide knobs, then read matrix elements 12 and 13, the x and y of the
 * translation. The code tests feed symbols one by one to a detector that remembers its progress
 * between calls, so a release has to be fed between two presses. A bank starts with init() and a
 * detector with reset(), and calling either again starts over.
 */
#include "frontend/menu/knob_bank.h"
#include "frontend/menu/menu_codes.h"

#include "io/input/player_input.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::frontend {
namespace {

TEST(KnobBank, HoldsTwentyKnobs) {
    KnobBank bank;
    bank.init(Mat4(), Mat4(), {0, 0, 1});
    for (int i = 0; i < KnobBank::kMaxKnobs; ++i) {
        EXPECT_EQ(bank.add({float(i), 0, 0}, 0.0f), i);
    }
    // A full bank refuses the knob with -1 and keeps its size.
    EXPECT_EQ(bank.add({0, 0, 0}, 0.0f), -1);
    EXPECT_EQ(bank.size(), 20);
    bank.init(Mat4(), Mat4(), {0, 0, 1});
    EXPECT_EQ(bank.size(), 0);
}

TEST(KnobBank, SetAngleTurnsAboutTheKnobsOwnPosition) {
    Mat4 knob;
    knob[12] = 0.1f;  // the knob's mark sits off its centre
    KnobBank bank;
    bank.init(Mat4(), knob, {0, 0, 1});
    const int i = bank.add({2, 1, 0}, 0.0f);
    EXPECT_FLOAT_EQ(bank[i].knob[12], 2.1f);
    bank.setAngle(i, 3.14159265f / 2);
    EXPECT_NEAR(bank[i].knob[12], 2.0f, 1e-5f);
    // A quarter turn about (2, 1) moves the 0.1 offset from x to y. The absolute value accepts
    // either direction of turn.
    EXPECT_NEAR(std::fabs(bank[i].knob[13] - 1.0f), 0.1f, 1e-5f);
    // The angle is absolute, so zero brings back the starting place however the knob was turned
    // before.
    bank.setAngle(i, 0.0f);
    EXPECT_NEAR(bank[i].knob[12], 2.1f, 1e-5f);
    EXPECT_NEAR(bank[i].knob[13], 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(bank[i].base[12], 2.0f);
}

TEST(KnobBank, SlidingKnobsLeaveOncePastTheirLimit) {
    KnobBank bank;
    bank.init(Mat4(), Mat4(), {0, 0, 1});
    bank.add({0, 0, 0}, 0.0f);
    bank.add({1, 0, 0}, 0.0f);
    bank.slideAll(SlidePlusX, 1.0f, 0.02f);
    // 45 steps of 0.02 make 0.9, short of the 1.0 limit, so both knobs remain. Ten more would make
    // 1.1.
    for (int i = 0; i < 45; ++i) bank.step(1.0f);
    ASSERT_EQ(bank.size(), 2);
    EXPECT_NEAR(bank[1].position.x, 1.9f, 1e-4f);
    EXPECT_NEAR(bank[1].base[12], 1.9f, 1e-4f);
    for (int i = 0; i < 10 && bank.size() > 0; ++i) bank.step(1.0f);
    EXPECT_EQ(bank.size(), 0);
}

int feed(MenuCodeDetector& detector, int symbol) { return detector.feedSymbol(symbol); }

// A code's symbols, each pressed and released.
int enter(MenuCodeDetector& detector, int code) {
    int result = -1;
    for (const int symbol : kMenuCodes[code]) {
        // Only the last press decides the result; what the release returns is dropped.
        result = feed(detector, symbol);
        feed(detector, CodeNone);
    }
    return result;
}

TEST(MenuCodes, EachCodeCompletesOnceBetweenResets) {
    for (int code = 0; code < kCodeCount; ++code) {
        MenuCodeDetector detector;
        detector.reset();
        EXPECT_EQ(enter(detector, code), code);
        EXPECT_EQ(enter(detector, code), -1);
        detector.reset();
        EXPECT_EQ(enter(detector, code), code);
    }
}

TEST(MenuCodes, AHeldSymbolCountsOnce) {
    MenuCodeDetector detector;
    detector.reset();
    const int first = kMenuCodes[0][0];
    feed(detector, first);
    feed(detector, first);
    feed(detector, first == CodeUp ? CodeDown : CodeUp);  // another symbol while still held
    EXPECT_EQ(detector.progress(0), 1);
}

TEST(MenuCodes, AWrongSymbolRestartsWithoutCountingAsTheFirst) {
    MenuCodeDetector detector;
    detector.reset();
    // Code 0 begins up, up: a third up is wrong (down comes next) and does not start it again.
    feed(detector, CodeUp), feed(detector, CodeNone);
    feed(detector, CodeUp), feed(detector, CodeNone);
    EXPECT_EQ(detector.progress(0), 2);
    feed(detector, CodeUp), feed(detector, CodeNone);
    EXPECT_EQ(detector.progress(0), 0);
}

TEST(MenuCodes, TheSymbolIsTheFirstHeldInItsOrder) {
    PlayerInput input;
    EXPECT_EQ(codeSymbol(input), CodeNone);
    input.up = true;
    EXPECT_EQ(codeSymbol(input), CodeUp);
    // Up stays held, so this shows that left comes before it in the order, as punch then does
    // before left.
    input.left = true;
    EXPECT_EQ(codeSymbol(input), CodeLeft);
    input.punch = true;
    EXPECT_EQ(codeSymbol(input), CodePunch);
}

}  // namespace
}  // namespace vexa::frontend
