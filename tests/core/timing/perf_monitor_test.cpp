#include "core/timing/perf_monitor.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace vexa {
namespace {

constexpr uint64_t kMonitorFreq = 1000000;  // microseconds

// Frame f runs from f * 20 ms; 'slow' frames take 80 ms of update.
FramePoints framePoints(uint64_t start, uint64_t update) {
    FramePoints p;
    p.start = start;
    p.afterPump = start + 1000;
    p.beforeUpdate = start + 1500;
    p.afterUpdate = p.beforeUpdate + update;
    p.afterRender = p.afterUpdate + 2000;
    p.beforeWait = p.afterRender;
    p.afterWait = p.afterRender + 500;
    p.gpuStamp = p.afterWait;
    p.end = p.gpuStamp + 3000;
    return p;
}

// GPU queries whose results are available only for the queries listed.
struct FakeGpu {
    std::map<uint32_t, bool> available;
    uint32_t next = 1;
    int64_t clock = 1000000;

    GpuTimestamps timestamps() {
        GpuTimestamps gpu;
        gpu.makeQuery = [this] { return next++; };
        gpu.gpuTimeNs = [this] { return clock; };
        gpu.stamp = [](uint32_t) {};
        gpu.resultAvailable = [this](uint32_t q) { return available[q]; };
        gpu.result = [this](uint32_t) { return static_cast<uint64_t>(clock + 2500000); };
        return gpu;
    }
};

// Runs frames 1..count through the monitor the way the main loop does; returns the end time.
uint64_t runFrames(PerfMonitor& monitor, int first, int count, uint64_t start, uint64_t update) {
    uint64_t at = start;
    for (int f = first; f < first + count; ++f) {
        const FramePoints p = framePoints(at, update);
        monitor.stampGpu(f);
        monitor.onFrame(f, p, p.end, kMonitorFreq, "menu", 640, 480);
        at = p.end;
    }
    return at;
}

TEST(PerfMonitorTest, OffDoesNothing) {
    PerfMonitor monitor(false, true, 50.0);
    test::LogCapture log;
    runFrames(monitor, 1, 400, 0, 80000);
    EXPECT_EQ(log.text(), "");
    EXPECT_FALSE(monitor.splitEnabled());
}

// A switch counts as set when it is present, an empty value too.
TEST(PerfMonitorTest, SwitchesAreSetWhenPresent) {
    struct Row {
        const char* perf;
        const char* split;
        bool enabled;
        bool splitEnabled;
    };
    for (const Row& row : {Row{nullptr, nullptr, false, false}, Row{"", nullptr, true, false}, Row{"", "", true, true},
                           Row{"0", "0", true, true}, Row{nullptr, "", false, false}}) {
        const test::ScopedEnv perf("VEXA_PERF", row.perf);
        const test::ScopedEnv split("VEXA_PERF_SPLIT", row.split);
        const PerfMonitor monitor;
        EXPECT_EQ(monitor.enabled(), row.enabled) << (row.perf ? row.perf : "unset");
        EXPECT_EQ(monitor.splitEnabled(), row.splitEnabled) << (row.split ? row.split : "unset");
    }
}

TEST(PerfMonitorTest, StallLineAndWindowLine) {
    PerfMonitor monitor(true, false, 50.0);
    monitor.resetPoint(0);
    test::LogCapture log;
    uint64_t at = runFrames(monitor, 1, 1, 0, 80000);  // 87 ms
    EXPECT_TRUE(log.contains("[info ] perf: frame 1 took 87 ms (update 80, render 2) in menu\n")) << log.text();
    // 7.5 ms frames: 87 + 655 * 7.5 is just short of the window's 5000 ms.
    at = runFrames(monitor, 2, 655, at, 500);
    EXPECT_EQ(log.count("perf menu 640x480: "), 0u);
    runFrames(monitor, 657, 1, at, 500);
    EXPECT_EQ(log.count("[info ] perf menu 640x480: 657 frames, frame avg 7.62 ms max 87.00 | update avg 0.62 max 80.00 "
                        "| render avg 2.00 max 2.00\n"),
              1u)
        << log.text();
    EXPECT_EQ(log.count("perf split"), 0u);
    EXPECT_EQ(monitor.current().n, 0);
}

TEST(PerfMonitorTest, SplitReadsAvailableResultsAndGivesUpAfterSevenFrames) {
    PerfMonitor monitor(true, true, 50.0);
    FakeGpu gpu;
    gpu.available[2] = true;  // the query of frame 2 answers, frame 1's never does
    monitor.setGpu(gpu.timestamps());
    monitor.resetPoint(0);
    test::LogCapture log;
    uint64_t at = runFrames(monitor, 1, 2, 0, 80000);
    EXPECT_EQ(monitor.current().splitCount, 0);
    at = runFrames(monitor, 3, 1, at, 500);  // frame 1 still pending, frame 2 not yet old enough
    EXPECT_EQ(monitor.current().splitCount, 0);
    at = runFrames(monitor, 4, 1, at, 500);  // frame 2 read
    EXPECT_EQ(monitor.current().splitCount, 1);
    EXPECT_EQ(monitor.current().gpuReads, 1);
    EXPECT_NEAR(monitor.current().gpuSum, 2.5, 1e-9);
    EXPECT_TRUE(log.contains("perf: frame 2 split: log 0.0, pump 1.0, tick 0.5, update 80.0, render 2.0, shots 0.5, "
                             "swap 3.0 ms; gpu done 2.5 ms after the swap began [at 0.0870]"))
        << log.text();
    at = runFrames(monitor, 5, 3, at, 500);  // up to frame 7 frame 1 may still answer
    EXPECT_EQ(monitor.current().splitCount, 1);
    runFrames(monitor, 8, 1, at, 500);
    EXPECT_EQ(monitor.current().splitCount, 2);  // frame 2 and the given-up frame 1
    EXPECT_EQ(monitor.current().gpuReads, 1);
    EXPECT_TRUE(log.contains("perf: frame 1 split:"));
    EXPECT_TRUE(log.contains("gpu done -1.0 ms after the swap began [at 0.0000]"));
}

}  // namespace
}  // namespace vexa
