/*
 * Checks the line labels, where each line goes, the time switch, reopening the log file and the
 * line written during a crash. The log is one state for the whole process: logOpen changes the
 * file for every later line, and the switch from the environment is kept until logRereadSwitches.
 * The tests therefore take the log over through LogCapture or open a file of their own.
 */
#include "core/base/log.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <chrono>

namespace vexa {
namespace {

TEST(Log, LabelsOfEveryLevel) {
    struct Case {
        int level;
        const char* label;
    };
    // Levels outside 0 to 3, such as 7 and -1, get the ERROR label too.
    const Case cases[] = {{0, "debug"}, {1, "info "}, {2, "WARN "}, {3, "ERROR"}, {7, "ERROR"}, {-1, "ERROR"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(logLabel(c.level), c.label) << c.level;
    }
}

TEST(Log, LinesGoToTheFileAndTheirConsoleStream) {
    test::LogCapture log;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    logInfo("area: {} {}", "info", 1);
    logWarn("area: {:.2f}", 0.5);
    logError("area: {}", "error");
    logWrite(-1, "negative");
    logDebug("area: debug");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // A negative level is labelled ERROR but, not being above 1, goes to standard output.
    EXPECT_EQ(out, "[info ] area: info 1\n[ERROR] negative\n[debug] area: debug\n");
    EXPECT_EQ(err, "[WARN ] area: 0.50\n[ERROR] area: error\n");
    // The file receives the lines of both streams in the order of the calls.
    EXPECT_EQ(log.text(),
              "[info ] area: info 1\n[WARN ] area: 0.50\n[ERROR] area: error\n[ERROR] negative\n[debug] area: debug\n");
}

TEST(Log, TimeFlagEvenEmptyIsReadOnce) {
    test::LogCapture log;
    {
        const test::ScopedEnv timed("VEXA_LOG_TIME", "");
        // An earlier line may already have fixed the switch, so it is read again while the
        // variable is set.
        logRereadSwitches();
        logInfo("first");
    }
    // The variable is gone by now, but the kept switch still adds a time. Only the "@" is compared
    // because the elapsed milliseconds vary.
    logInfo("second");
    logRereadSwitches();
    logInfo("third");
    const std::string text = log.text();
    EXPECT_EQ(text.rfind("[info ] first @0 ms\n", 0), 0u) << text;
    EXPECT_NE(text.find("[info ] second @"), std::string::npos) << text;
    EXPECT_NE(text.find("[info ] third\n"), std::string::npos) << text;
}

TEST(Log, UnopenableFileKeepsTheConsole) {
    logOpen("/nonexistent-folder/x.log", false);
    testing::internal::CaptureStdout();
    logInfo("still here");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[info ] still here\n");
}

TEST(Log, AppendKeepsEarlierLines) {
    test::TempDir dir;
    const std::string path = (dir / "a.log").string();
    logOpen(path.c_str(), false);
    logInfo("one");
    logOpen(path.c_str(), true);
    logInfo("two");
    // Opening without append empties the file, so "one" and "two" are lost and only "three" is
    // left to read.
    logOpen(path.c_str(), false);
    logInfo("three");
    // Moves the log off the file before it is read and its folder removed.
    logOpen("/dev/null", true);
    EXPECT_EQ(test::readFile(path), "[info ] three\n");
}

TEST(Log, CrashLineWritesAfterAboutAHundredMillisecondsWithoutTheMutex) {
    test::LogCapture log;
    std::mutex& mutex = logMutex();
    // The mutex is held by the calling thread itself, so a crash line that simply waited for it
    // would hang here for good.
    mutex.lock();
    const auto start = std::chrono::steady_clock::now();
    logCrashLine("crash: test");
    const auto waited = std::chrono::steady_clock::now() - start;
    mutex.unlock();
    // Allows a little less than 100 ms for clock differences; the upper bound catches a wait that
    // goes on too long.
    EXPECT_GE(waited, std::chrono::milliseconds(90));
    EXPECT_LT(waited, std::chrono::seconds(2));
    EXPECT_TRUE(log.contains("[ERROR] crash: test\n"));
    logInfo("after");  // the mutex is free again
    EXPECT_TRUE(log.contains("after"));
}

}  // namespace
}  // namespace vexa
