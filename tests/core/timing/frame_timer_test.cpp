#include "core/timing/frame_timer.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace vexa {
namespace {

constexpr uint64_t kTimerFreq = 1000000000;  // SDL's counter on Linux counts nanoseconds

struct StepCase {
    uint64_t elapsedNs;
    float scale;
    float dt;
};

TEST(FrameTimerTest, StepsAndTheirLimits) {
    const std::vector<StepCase> cases = {
        {400000000, 1.0f, 0.4f},    // exactly 0.4 s stays
        {410000000, 1.0f, 0.01f},   // a stall gives one ordinary step
        {0, 1.0f, 0.01f},           // a counter that did not move
        {12500000, 1.0f, 0.0125f},
        {12500000, 0.5f, 0.00625f},
        {500000000, 2.0f, 0.02f},
    };
    for (const StepCase& c : cases) {
        FrameTimer timer;
        timer.last = 5000;
        const float dt = timer.tickAt(5000 + c.elapsedNs, kTimerFreq, c.scale);
        EXPECT_EQ(dt, c.dt) << c.elapsedNs;
        EXPECT_EQ(timer.dt, c.dt);
        EXPECT_EQ(timer.ticks, c.dt / 0.0125f);
        EXPECT_EQ(timer.last, 5000 + c.elapsedNs);
    }
}

TEST(FrameTimerTest, FixedStepReplacesTheMeasuredOne) {
    const test::ScopedEnv fixed("VEXA_FRAME_DT", "0.0125");
    FrameTimer timer;
    for (uint64_t elapsed : {uint64_t(3000000), uint64_t(900000000), uint64_t(0)}) {
        timer.tickAt(timer.last + elapsed, kTimerFreq, 1.0f);
        EXPECT_EQ(timer.ticks, 1.0f);
    }
}

// No number, zero, a negative number or nothing: the measured step stays.
TEST(FrameTimerTest, FixedStepThatIsNotAboveZeroLeavesTheMeasuredStep) {
    for (const char* value : {"fast", "0", "-1", "", static_cast<const char*>(nullptr)}) {
        const test::ScopedEnv fixed("VEXA_FRAME_DT", value);
        FrameTimer timer;
        EXPECT_EQ(timer.tickAt(25000000, kTimerFreq, 1.0f), 0.025f) << (value ? value : "unset");
    }
}

}  // namespace
}  // namespace vexa
