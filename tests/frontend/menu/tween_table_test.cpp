/*
 * Steps a table of menu objects and checks how their moves, turns and swings combine. An object is
 * added with its base matrix and its travel distances, then given a move or a turn with a speed,
 * and each step() advances it and rebuilds its matrix. A move holds back the turn, and an
 * unfinished turn about one axis holds back the next, unless that axis swings. busy() reports
 * moves and turns still under way but not swings.
 */
#include "frontend/menu/tween_table.h"

#include "core/math/angles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::frontend {
namespace {

Mat4 at(float x, float y, float z) {
    Mat4 m;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// Indices follow the order of adding, not the node number, and even a node of -1 takes one.
// Objects stay hidden until they are shown.
TEST(TweenTable, AddGivesIndicesInTurnAndHiddenObjects) {
    TweenTable table;
    EXPECT_EQ(table.add(3, Mat4(), 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(table.add(4, Mat4(), 0, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(table.add(-1, Mat4(), 0, 0, 0, 0, 0, 0), 2);
    EXPECT_TRUE(table[0].hidden);
    EXPECT_EQ(table[1].node, 4);
    table.show(1);
    EXPECT_FALSE(table[1].hidden);
    EXPECT_TRUE(table[2].hidden);
}

TEST(TweenTable, AMoveUpEndsExactlyOnItsTarget) {
    TweenTable table;
    table.add(0, at(2, 0.5f, 0), 1.8f, 0, 0, 0, 0, 0);
    table.moveUniform(0, MoveUp, 0.02f, true, false, -1);
    EXPECT_TRUE(table.busy());
    int steps = 0;
    while (table[0].moveKind != MoveNone && steps < 1000) {
        table.step(1.0f);
        ++steps;
    }
    // The last step is cut to the target, so the offset is exact. 1.8 / 0.02 gives 90 steps, and
    // rounding may save one.
    EXPECT_EQ(table[0].offset.y, 1.8f);
    EXPECT_EQ(table[0].moveKind, MoveNone);
    EXPECT_NEAR(table[0].matrix[13], 0.5f + 1.8f, 1e-5f);
    EXPECT_EQ(table[0].matrix[12], 2.0f);
    EXPECT_GE(steps, 89);
    table.step(1.0f);
    EXPECT_FALSE(table.busy());
}

TEST(TweenTable, AMoveHoldsTheTurnUntilItEnds) {
    TweenTable table;
    table.add(0, Mat4(), 0, 0, 0.1f, 0, 0, 0);
    table.turnBy(0, 0, 1.0f, 0, 0.05f);
    table.moveUniform(0, MovePlusX, 0.05f, true, false, -1);
    // The distance is 0.1 at 0.05 a step, so the move needs two steps and the angle stays 0 during
    // the first.
    table.step(1.0f);
    EXPECT_EQ(table[0].moveKind, MovePlusX);
    EXPECT_EQ(table[0].angle.y, 0.0f);
    table.step(1.0f);  // the move ends in this step, and the turn goes on from it
    EXPECT_EQ(table[0].moveKind, MoveNone);
    EXPECT_NEAR(table[0].angle.y, 0.05f, 1e-6f);
}

TEST(TweenTable, AnUnfinishedXTurnHoldsYAndZUnlessXSwings) {
    for (const float amplitude : {0.0f, 0.5f}) {
        TweenTable table;
        table.add(0, Mat4(), 0, 0, 0, 0, 0, 0);
        table.turnToUniform(0, 1.0f, 1.0f, 1.0f, 0.1f, true, false, false, false);
        // An amplitude other than 0 marks the axis as swinging. A swing has no end, so waiting for
        // x would hold y for good.
        table[0].amplitude.x = amplitude;
        table.step(1.0f);
        EXPECT_NEAR(table[0].angle.x, 0.1f, 1e-6f) << amplitude;
        if (amplitude == 0.0f) {
            EXPECT_EQ(table[0].angle.y, 0.0f);
            EXPECT_EQ(table[0].angle.z, 0.0f);
            EXPECT_TRUE(table.busy());
        } else {
            EXPECT_NEAR(table[0].angle.y, 0.1f, 1e-6f);
            EXPECT_EQ(table[0].angle.z, 0.0f);  // y is still turning without a swing of its own
        }
    }
}

TEST(TweenTable, ATurnAboutZKeepsTheObjectWhereItStands) {
    TweenTable table;
    table.add(0, at(1, 2, 3), 0, 0, 0, 0, 0, 0);
    // A speed of 0 sets the angle at once, without a step. Turned about the origin, the object
    // would land at (-1, -2).
    table.turnToUniform(0, 0, 0, kPi, 0, true, false, false, true);
    EXPECT_FLOAT_EQ(table[0].matrix[12], 1.0f);
    EXPECT_FLOAT_EQ(table[0].matrix[13], 2.0f);
    EXPECT_NEAR(table[0].matrix[0], -1.0f, 1e-6f);  // x axis turned round
    EXPECT_EQ(table[0].angle.z, kPi);
}

TEST(TweenTable, WrapFirstKeepsTheRemainderOfWholeTurns) {
    const struct {
        float angle;
        float kept;
    } cases[] = {{-7.0f, -0.7168145f}, {7.0f, 0.7168145f}, {3.0f, 3.0f}};
    // Whole turns of 6.2831853 are taken off towards zero: -7 becomes -0.7168 and 3 stays. Both
    // turn calls must do this, so y and x are tried in turn.
    for (const auto& c : cases) {
        TweenTable table;
        table.add(0, Mat4(), 0, 0, 0, 0, 0, 0);
        table[0].angle.y = c.angle;
        table.turnToUniform(0, 0, 0, 0, 0.1f, false, false, true, false);
        EXPECT_NEAR(table[0].angle.y, c.kept, 1e-5f) << c.angle;
        table[0].angle.x = c.angle;
        table.turnTo(0, 0, 0, 0, 0, 0, 0, false, false, true, false);
        EXPECT_NEAR(table[0].angle.x, c.kept, 1e-5f) << c.angle;
    }
}

TEST(TweenTable, TheTitlesPendulumStaysWithinItsAmplitude) {
    TweenTable table;
    table.add(0, at(0, 2, 0), 0, 0, 0, 0, 0, 0);
    table.swing(0, 0, 0, kPi / 20, 0, 0, 0.003f, true);
    table.turnTo(0, 0, 0, kPi / 20, 0, 0, 0.003f, false, false, false, true);
    float lowest = 1.0f;
    for (int i = 0; i < 3000; ++i) {
        table.step(1.0f);
        EXPECT_LE(std::fabs(table[0].angle.z), kPi / 20 + 1e-6f);
        EXPECT_FALSE(table.busy());
        lowest = std::min(lowest, table[0].angle.z);
    }
    // The bound is 0.9 * 0.157 = 0.141 on the negative side, so a swing that stopped in the middle
    // would fail.
    EXPECT_LT(lowest, -kPi / 20 * 0.9f);  // it swings through to the other side
    EXPECT_FLOAT_EQ(table[0].matrix[13], 2.0f);
}

TEST(TweenTable, ASwingRocksWithoutMakingTheTableBusy) {
    TweenTable table;
    table.add(0, Mat4(), 0, 0, 0, 0, 0, 0);
    table.swing(0, 0, 0.2f, 0, 0, 0.01f, 0, false);
    float highest = 0.0f;
    float lowest = 0.0f;
    for (int i = 0; i < 200; ++i) {
        table.step(1.0f);
        // Code that waits for the table to come to rest would wait forever if a swing counted as
        // busy.
        EXPECT_FALSE(table.busy());
        highest = std::max(highest, table[0].angle.y);
        lowest = std::min(lowest, table[0].angle.y);
    }
    EXPECT_NEAR(highest, 0.2f, 1e-5f);
    EXPECT_NEAR(lowest, -0.2f, 1e-5f);
}

TEST(TweenTable, SettlingHidesItselfOrAnother) {
    TweenTable table;
    table.add(0, Mat4(), 0, 0, 0, 0, 0, 0);
    table.add(1, Mat4(), 0.1f, 0, 0, 0, 0, 0);
    table.show(0);
    // The speed of 0.2 exceeds the distance of 0.1, so one step settles the move. Both hide orders
    // are then cleared, so they cannot hide an object that is shown again later.
    table.moveUniform(1, MoveUp, 0.2f, true, true, 0);
    table.step(1.0f);
    EXPECT_TRUE(table[0].hidden);
    EXPECT_TRUE(table[1].hidden);
    EXPECT_EQ(table[1].hideOther, -1);
    EXPECT_FALSE(table[1].hideWhenSettled);
}

TEST(TweenTable, DoorSpeedsFollowTheirScale) {
    TweenTable table;
    table.add(0, Mat4(), 0, 0, 1.15f, 0, 0, 0);
    // The scale is applied when the move starts, 0.02 * 0.5 = 0.01, so it has to be set before
    // moveUniform.
    table[0].scale = 0.5f;
    table.moveUniform(0, MovePlusX, 0.02f, true, false, -1);
    EXPECT_FLOAT_EQ(table[0].speed.x, 0.01f);
}

}  // namespace
}  // namespace vexa::frontend
