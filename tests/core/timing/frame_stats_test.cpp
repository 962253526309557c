/*
 * Feeds made-up frames with exact spans into the frame statistics and checks the histogram, the
 * percentile and the summary text. Work on the CPU is what passes from the start of a frame to the
 * beginning of its wait; the wait and the swap are counted separately but belong to the whole
 * frame's length.
 */
#include "core/timing/frame_stats.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

constexpr uint64_t kStatsFreq = 1000000;  // microseconds, so the spans below are exact

// A frame starting at 'at' (µs) with the given spans in microseconds.
FramePoints frame(uint64_t at, uint64_t update, uint64_t render, uint64_t cpuRest, uint64_t wait, uint64_t swap) {
    FramePoints p;
    p.start = at;
    p.afterPump = at + 100;
    p.beforeUpdate = at + 200;
    p.afterUpdate = p.beforeUpdate + update;
    p.afterRender = p.afterUpdate + render;
    p.beforeWait = p.afterRender + cpuRest;
    p.afterWait = p.beforeWait + wait;
    p.gpuStamp = p.afterWait;
    p.end = p.afterWait + swap;
    return p;
}

TEST(FrameStatsTest, SummaryLine) {
    FrameStats stats;
    // CPU work 1.0 ms and 3.0 ms; whole frames 17 ms and 19 ms.
    stats.add(frame(0, 300, 400, 100, 15000, 1000), kStatsFreq);
    stats.add(frame(100000, 1300, 1400, 100, 15000, 1000), kStatsFreq);
    EXPECT_EQ(stats.frames, 2u);
    // Bins are 0.1 ms wide, so 1.0 ms falls into bin 10 and 3.0 ms into bin 30.
    EXPECT_EQ(stats.histogram[10], 1u);
    EXPECT_EQ(stats.histogram[30], 1u);
    EXPECT_EQ(stats.summary(60),
              "frame time: 2 frames, 18.0 ms a frame (capped at 60 fps): the game's work on the CPU 2.0 ms "
              "(update 0.8, render 0.9; 95 % of frames under 3.0 ms, the longest 3), the cap's wait 15.0 ms, "
              "the swap 1.0 ms (frames over 0.4 s left out: loads, a key awaited)");
    EXPECT_EQ(stats.summary(0).find("(capped"), std::string::npos);
    test::LogCapture log;
    stats.logSummary(0);
    EXPECT_TRUE(log.contains("[info ] frame time: 2 frames, 18.0 ms a frame: the game's work"));
}

// The limit applies to the whole frame: 1 ms of work plus 400 ms of wait or of swap makes 401 ms.
// With no frames counted, the summary is empty and nothing is logged.
TEST(FrameStatsTest, FramesOverFourHundredMillisecondsAreLeftOut) {
    FrameStats stats;
    stats.add(frame(0, 300, 400, 100, 400000, 0), kStatsFreq);
    stats.add(frame(0, 300, 400, 100, 0, 400000), kStatsFreq);
    EXPECT_EQ(stats.frames, 0u);
    EXPECT_EQ(stats.summary(0), "");
    test::LogCapture log;
    stats.logSummary(0);
    EXPECT_EQ(log.text(), "");
}

TEST(FrameStatsTest, LongWorkLandsInTheLastBinAndShowsTheLongest) {
    FrameStats stats;
    // Still under the 400 ms limit, but beyond the histogram's range. The last bin has no useful
    // upper edge, so the percentile falls back on the longest work.
    stats.add(frame(0, 100000, 150000, 0, 0, 0), kStatsFreq);  // 250.2 ms of CPU work
    EXPECT_EQ(stats.histogram[FrameStats::kBins - 1], 1u);
    EXPECT_NEAR(stats.percentile95(), 250.2, 1e-9);
    EXPECT_NE(stats.summary(0).find("95 % of frames under 250.2 ms, the longest 250)"), std::string::npos);
}

TEST(FrameStatsTest, TenFramesTakeTheLongestWorkAsPercentile) {
    FrameStats stats;
    for (int i = 0; i < 9; ++i) {
        stats.add(frame(0, 500, 0, 0, 0, 0), kStatsFreq);  // 0.7 ms
    }
    stats.add(frame(0, 4000, 0, 50, 0, 0), kStatsFreq);  // 4.25 ms
    // Nine of ten frames are only 90 %, so the tenth decides.
    EXPECT_NEAR(stats.percentile95(), 4.25, 1e-9);  // below the bin's upper edge of 4.3
    FrameStats nineteen;
    for (int i = 0; i < 19; ++i) {
        nineteen.add(frame(0, 500, 0, 0, 0, 0), kStatsFreq);
    }
    nineteen.add(frame(0, 4000, 0, 0, 0, 0), kStatsFreq);
    // Here 19 of 20 frames are exactly 95 %, so the single long frame no longer counts.
    EXPECT_NEAR(nineteen.percentile95(), 0.8, 1e-9);  // target 19: the upper edge of 0.7's bin
}

}  // namespace
}  // namespace vexa
