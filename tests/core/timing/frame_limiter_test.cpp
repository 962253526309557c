/*
 * Runs the frame limiter against a simulated clock, so that waits take no real time and due times
 * can be compared exactly. Each wait call reads the clock, sleeps or spins up to the due time and
 * sets the next one; the tests move the clock between calls to arrive early, late or after a
 * pause. The last test uses the real timer.
 */
#include "core/timing/frame_limiter.h"
#include "core/timing/perf_counter.h"

#include <gtest/gtest.h>

#include <vector>

namespace vexa {
namespace {

constexpr uint64_t kLimiterFreq = 1000000;  // microseconds
// 1000000 / 50 is 20000 ticks with no remainder, so the sums below are exact.
constexpr uint64_t kPeriod = kLimiterFreq / 50;

// A clock that moves only when read (a spin step) or slept on.
struct FakeClock {
    uint64_t now = 1000000;
    uint64_t spinStep = 10;
    std::vector<double> sleeps;

    // The callbacks hold a pointer to this object, so it has to outlive the limiter and stay in
    // place.
    LimiterClock clock() {
        return {[] { return kLimiterFreq; },
                [this] {
                    const uint64_t t = now;
                    // Every read moves the time on, otherwise a spin loop waiting for the due time
                    // would never end.
                    now += spinStep;
                    return t;
                },
                [this](double ms) {
                    sleeps.push_back(ms);
                    now += static_cast<uint64_t>(ms * 1000.0);
                }};
    }
};

TEST(FrameLimiterTest, FirstFrameDoesNotWaitAndStartsTheCadence) {
    FakeClock fake;
    FrameLimiter limiter(fake.clock());
    limiter.wait(50);
    EXPECT_EQ(limiter.dueTime(), 1000000 + kPeriod);
    EXPECT_TRUE(fake.sleeps.empty());
}

TEST(FrameLimiterTest, InTimeSleepsHalfAMillisecondEarlyAndSpinsTheRest) {
    FakeClock fake;
    FrameLimiter limiter(fake.clock());
    limiter.wait(50);
    const uint64_t due = limiter.dueTime();
    // The limiter sees 5.0 ms left and sleeps 5.0 - 0.5 = 4.5 ms; spinning covers the rest.
    fake.now = due - 5000;  // 5 ms early
    limiter.wait(50);
    ASSERT_FALSE(fake.sleeps.empty());
    EXPECT_NEAR(fake.sleeps[0], 4.5, 1e-9);
    for (double ms : fake.sleeps) {
        EXPECT_GT(ms, 0.5);
    }
    EXPECT_GE(fake.now, due);
    EXPECT_LT(fake.now, due + 1000);
    // The next due time counts from the last one, not from the moment of waking, so small overruns
    // do not add up.
    EXPECT_EQ(limiter.dueTime(), due + kPeriod);
}

struct LateCase {
    double periodsLate;
    bool resync;
};

// Up to one whole period late, the old cadence holds and the next frame can catch up. Beyond that
// it restarts from the arrival: with a due time of 1020000, 1.5 periods late arrives at 1050000
// and the next is due at 1070000, not 1040000.
TEST(FrameLimiterTest, LateFrames) {
    const std::vector<LateCase> cases = {{0.5, false}, {1.0, false}, {1.5, true}, {3.0, true}};
    for (const LateCase& c : cases) {
        FakeClock fake;
        FrameLimiter limiter(fake.clock());
        limiter.wait(50);
        const uint64_t due = limiter.dueTime();
        const uint64_t arrive = due + static_cast<uint64_t>(c.periodsLate * kPeriod);
        fake.now = arrive;
        limiter.wait(50);
        EXPECT_TRUE(fake.sleeps.empty());
        EXPECT_EQ(limiter.dueTime(), c.resync ? arrive + kPeriod : due + kPeriod) << c.periodsLate;
    }
}

TEST(FrameLimiterTest, CapOfZeroClearsTheDueTimeAndAChangedCapAppliesAtOnce) {
    FakeClock fake;
    FrameLimiter limiter(fake.clock());
    limiter.wait(50);
    limiter.wait(0);
    EXPECT_EQ(limiter.dueTime(), 0u);
    fake.now = 5000000;
    limiter.wait(50);  // a fresh cadence, no wait
    EXPECT_TRUE(fake.sleeps.empty());
    EXPECT_EQ(limiter.dueTime(), 5000000 + kPeriod);

    fake.now = limiter.dueTime();
    limiter.wait(100);  // the due time already set holds, the new period follows it
    // 5020000 was set under the old cap; the new period of 10000 gives 5030000.
    EXPECT_EQ(limiter.dueTime(), 5000000 + kPeriod + kLimiterFreq / 100);
}

TEST(FrameLimiterTest, RealTimerReachesTheDueTime) {
    FrameLimiter limiter;
    limiter.wait(200);
    const uint64_t due = limiter.dueTime();
    limiter.wait(200);
    EXPECT_GE(perfCounter(), due);
    // Exact even on the real clock, since the second due time is built on the first.
    EXPECT_EQ(limiter.dueTime() - due, perfFrequency() / 200);
}

}  // namespace
}  // namespace vexa
