// The crash handler, seen from outside: a child program fails in each way and the tests read its
// log, its exit and its dump file.
#include "core/crash/crash_handler.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>

namespace vexa {
namespace {

// What one run of the child leaves behind: how the process ended with its output, and the two
// files it wrote, read after it has ended.
struct ChildRun {
    test::ProcessResult process;
    std::string log;   // crash_child.log
    std::string dump;  // crash_child.dmp, empty when absent
};

// Runs crash_child with the mode as its argv[1]. The child opens its log and dump by relative
// names, so they land in dir; give each run a fresh folder, or an old dump could be taken for a
// new one. Both variables are set explicitly, so values from the environment of the tests do not
// reach the child.
ChildRun runChild(const test::TempDir& dir, const std::string& mode, const std::string& crashTest = "0") {
    ChildRun run;
    run.process = test::runProcess({test::buildFile("tests/crash_child").string(), mode}, dir.path(),
                                   {{"VEXA_CRASH_TEST", crashTest}, {"VEXA_FILE_TRACE", ""}}, 60);
    run.log = test::readFile(dir / "crash_child.log");
    if (std::filesystem::exists(dir / "crash_child.dmp")) {
        run.dump = test::readFile(dir / "crash_child.dmp");
    }
    return run;
}

size_t countOf(const std::string& text, const std::string& needle) {
    size_t n = 0;
    // The search goes on one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++n;
    }
    return n;
}

TEST(CrashHandler, CrashTestReportsAWriteToAddressZero) {
    test::TempDir dir;
    // The "idle" mode does nothing by itself; the crash comes from crashTestIfAsked, which the
    // child calls after installing the handler.
    const ChildRun run = runChild(dir, "idle", "1");
    ASSERT_FALSE(run.process.timedOut);
    // The child must die of the signal itself, not exit with a code, even though the handler has
    // written its report first.
    EXPECT_EQ(run.process.signal, SIGSEGV);
    const size_t said = run.log.find("[info ] VEXA_CRASH_TEST: crashing on purpose\n");
    // The report names a SIGSEGV by the Windows code for an access violation. The match stops at
    // "+0x" because the offset changes from build to build.
    const size_t line = run.log.find("[ERROR] crash: access violation (0xC0000005) in crash_child+0x");
    // Both positions must be real before they are used below: substr throws when it starts at
    // npos.
    ASSERT_NE(said, std::string::npos) << run.log;
    ASSERT_NE(line, std::string::npos) << run.log;
    EXPECT_LT(said, line);
    // Cuts out this one line, so the access detail has to stand on it and not somewhere later in
    // the report.
    const std::string crashLine = run.log.substr(line, run.log.find('\n', line) - line);
    EXPECT_NE(crashLine.find(", writing address 0x0"), std::string::npos) << crashLine;
    EXPECT_NE(run.log.find("[ERROR] crash:   #0  crash_child+0x"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("writeToAddressZero"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("[ERROR] crash: minidump crash_child.dmp\n"), std::string::npos) << run.log;
    EXPECT_NE(run.dump.find("signal 11 SIGSEGV"), std::string::npos) << run.dump;
    EXPECT_NE(run.dump.find("exception 0xc0000005"), std::string::npos);
    EXPECT_NE(run.dump.find("\nmodules\n"), std::string::npos);
    // Standard error carries the same report.
    EXPECT_NE(run.process.err.find("[ERROR] crash: access violation (0xC0000005)"), std::string::npos);
}

TEST(CrashHandler, CrashTestOffOrNotANumberDoesNothing) {
    // The texts here are zero, a word and nothing at all; the child then runs through to a normal
    // exit.
    for (const char* value : {"0", "crash", ""}) {
        test::TempDir dir;
        const ChildRun run = runChild(dir, "idle", value);
        EXPECT_EQ(run.process.exitCode, 0) << value;
        // Even the notice about crashing on purpose must be missing, since it contains the word
        // too.
        EXPECT_EQ(run.log.find("crash"), std::string::npos) << value << "\n" << run.log;
        EXPECT_FALSE(std::filesystem::exists(dir / "crash_child.dmp"));
    }
}

// The ways that end with exit code 3, each with its message as the report's first line.
TEST(CrashHandler, AbortTerminateAndPureCallExitWithThree) {
    const struct {
        const char* mode;
        const char* line;
    } cases[] = {
        {"abort", "[ERROR] crash: abort()\n"},
        {"noexcept", "[ERROR] crash: std::terminate (an exception nobody caught, or a noexcept function threw)\n"},
        {"uncaught", "[ERROR] crash: std::terminate (an exception nobody caught, or a noexcept function threw)\n"},
        {"purecall", "[ERROR] crash: pure virtual function called\n"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const ChildRun run = runChild(dir, c.mode);
        EXPECT_EQ(run.process.exitCode, 3) << c.mode;
        // The first crash line of the log must be the expected message. If neither were found,
        // both sides would be npos and equal, but the count below would then fail with 0 against
        // 2.
        EXPECT_EQ(run.log.find("[ERROR] crash: "), run.log.find(c.line)) << c.mode << "\n" << run.log;
        // Frame lines begin with the same text, so the total is the frames plus two: the message
        // and the minidump line. Twelve frames make fourteen lines, and a second report would
        // break the sum.
        EXPECT_EQ(countOf(run.log, "[ERROR] crash: "), countOf(run.log, "[ERROR] crash:   #") + 2) << run.log;
        EXPECT_NE(run.log.find("[ERROR] crash: minidump crash_child.dmp\n"), std::string::npos) << c.mode;
    }
    test::TempDir dir;
    const ChildRun aborted = runChild(dir, "abort");
    // The exit code is 3, yet the dump still names the signal that abort() raised.
    EXPECT_NE(aborted.dump.find("signal 6 SIGABRT"), std::string::npos) << aborted.dump;
}

// Faults other than access violations are named by their code, without an access detail.
TEST(CrashHandler, OtherFaultsAreNamedByTheirCode) {
    const struct {
        const char* mode;
        int signal;
        const char* line;
    } cases[] = {
        {"divide", SIGFPE, "[ERROR] crash: integer division by zero (0xC0000094) in crash_child+0x"},
        {"trap", SIGILL,
         "[ERROR] crash: illegal instruction (a CPU without an instruction the code uses?) (0xC000001D) in crash_child+0x"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const ChildRun run = runChild(dir, c.mode);
        // These faults end the child by their own signal, unlike the cases that exit with 3.
        EXPECT_EQ(run.process.signal, c.signal) << c.mode;
        const size_t at = run.log.find(c.line);
        ASSERT_NE(at, std::string::npos) << run.log;
        // Searches from the fault line to the end of the log, so an access detail would be found
        // on any later line as well.
        EXPECT_EQ(run.log.find("address", at), std::string::npos) << run.log;
    }
}

// Deep stacks, on the main thread, on a thread with its own crash stack and on the background
// loader's worker and GL threads (which take theirs when they start), give one stack overflow
// report cut after frame 39.
TEST(CrashHandler, StackOverflowGivesOneReport) {
    for (const char* mode : {"overflow", "thread-overflow", "loader-worker-overflow", "loader-gl-overflow"}) {
        test::TempDir dir;
        const ChildRun run = runChild(dir, mode);
        // A child that hangs is reported as such here, before its unfinished log is compared.
        ASSERT_FALSE(run.process.timedOut) << mode;
        EXPECT_EQ(run.process.signal, SIGSEGV) << mode;
        EXPECT_EQ(countOf(run.log, "[ERROR] crash: stack overflow (0xC00000FD) in crash_child+0x"), 1u) << run.log;
        // Counts fault codes of any kind, so a second fault raised while the report is being
        // written would show up even under another name.
        EXPECT_EQ(countOf(run.log, "(0xC0"), 1u) << run.log;
        // A frame numbered 39 must be there and 40 must not: the report fills its limit and then
        // stops.
        EXPECT_NE(run.log.find("crash:   #39 "), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("crash:   #40"), std::string::npos);
        EXPECT_NE(run.log.find("recurse"), std::string::npos);
        EXPECT_NE(run.log.find("[ERROR] crash: minidump crash_child.dmp\n"), std::string::npos) << mode;
    }
}

TEST(CrashHandler, DeepStackIsCutAfterFrame39) {
    test::TempDir dir;
    // The child recurses to depth 60 and calls writeNull there, so more than 60 frames are on the
    // stack when it faults. The innermost ones are kept, which is why writeNull must still be in
    // the log.
    const ChildRun run = runChild(dir, "deep");
    EXPECT_NE(run.log.find("crash: access violation (0xC0000005)"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("crash:   #0  crash_child+0x"), std::string::npos);
    EXPECT_NE(run.log.find("writeNull"), std::string::npos);
    // Frames count from #0, so stopping after #39 makes 40 lines.
    EXPECT_EQ(countOf(run.log, "[ERROR] crash:   #"), 40u);
    EXPECT_EQ(run.log.find("crash:   #40"), std::string::npos);
}

TEST(CrashHandler, TwoThreadsCrashingGiveOneReport) {
    test::TempDir dir;
    // Both threads of the child wait until the other is ready and then write to null, so their
    // faults come almost together.
    const ChildRun run = runChild(dir, "two-threads");
    ASSERT_FALSE(run.process.timedOut);
    EXPECT_EQ(run.process.signal, SIGSEGV);
    EXPECT_EQ(countOf(run.log, "crash: access violation"), 1u) << run.log;
    // Every stack listing starts with a #0 line, so finding one means that only one thread listed
    // its frames.
    EXPECT_EQ(countOf(run.log, "crash:   #0 "), 1u) << run.log;
    // The report is whole: the second thread did not end the process in its middle.
    EXPECT_NE(run.log.find("[ERROR] crash: minidump crash_child.dmp\n"), std::string::npos) << run.log;
}

TEST(CrashHandler, ReportIsWholeWhileAnotherThreadHoldsTheLog) {
    test::TempDir dir;
    // A detached thread in the child takes the log mutex and sleeps for an hour before the main
    // thread faults. The report therefore has to get past the mutex without waiting for its
    // release.
    const ChildRun run = runChild(dir, "log-held");
    ASSERT_FALSE(run.process.timedOut);
    EXPECT_EQ(run.process.signal, SIGSEGV);
    EXPECT_NE(run.log.find("crash: access violation (0xC0000005)"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("crash:   #0  crash_child+0x"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("[ERROR] crash: minidump crash_child.dmp\n"), std::string::npos) << run.log;
}

TEST(CrashHandler, DumpThatCannotBeCreatedLeavesOnlyTheLogLines) {
    test::TempDir dir;
    // A folder of that name cannot be opened for writing, so creating the dump fails. The message
    // and the exit code 3 must not depend on it.
    std::filesystem::create_directory(dir / "crash_child.dmp");  // a folder in the dump's place
    const ChildRun run = runChild(dir, "abort");
    EXPECT_EQ(run.process.exitCode, 3);
    EXPECT_NE(run.log.find("crash: abort()"), std::string::npos);
    // The minidump line may be logged only when there is a dump to point to.
    EXPECT_EQ(run.log.find("minidump"), std::string::npos) << run.log;
}

// The report's own files (the dump, the modules read for symbols) stay out of the file trace.
TEST(CrashHandler, ReportLeavesTheFileTraceAlone) {
    test::TempDir dir;
    // Starts the child directly because runChild does not let a test choose the trace file. The
    // relative name t.txt lands in dir, the child's working folder.
    const test::ProcessResult process = test::runProcess({test::buildFile("tests/crash_child").string(), "abort"},
                                                         dir.path(), {{"VEXA_FILE_TRACE", "t.txt"}}, 60);
    EXPECT_EQ(process.exitCode, 3);
    const std::string log = test::readFile(dir / "crash_child.log");
    // Shows that the trace was really on; otherwise the missing names below would prove nothing.
    EXPECT_NE(log.find("file trace: every file opened or asked for, into t.txt"), std::string::npos) << log;
    EXPECT_NE(log.find("[ERROR] crash: minidump crash_child.dmp"), std::string::npos) << log;
    const std::string trace = test::readFile(dir / "t.txt");
    EXPECT_EQ(trace.find("crash_child.dmp"), std::string::npos) << trace;
    // The newline limits the match to lines that end in the program's own name, so an entry for
    // crash_child.log does not fail the test.
    EXPECT_EQ(trace.find("crash_child\n"), std::string::npos) << trace;
    EXPECT_EQ(trace.find(".so"), std::string::npos) << trace;
}

// A game thread that ends normally gives its crash stack back, many times over.
TEST(CrashHandler, ThreadCrashStacksComeAndGo) {
    // Each thread is joined before the next one starts, so its stacks are given back 50 times in a
    // row, not held side by side.
    for (int i = 0; i < 50; ++i) {
        std::thread worker([] {
            ThreadCrashStack stack;
            ThreadCrashStack inner;  // nested: each gives back the one before it
        });
        worker.join();
    }
    // The main thread can take a crash stack of its own in the same way.
    ThreadCrashStack onThisThread;
    // There is no value to compare; the test passes by getting through without a fault.
    SUCCEED();
}

TEST(CrashHandler, ExceptionNamesByCode) {
    EXPECT_STREQ(exceptionName(0xC0000005u), "access violation");
    EXPECT_STREQ(exceptionName(0xC00000FDu), "stack overflow");
    EXPECT_STREQ(exceptionName(0x80000002u), "misaligned data");
    EXPECT_STREQ(exceptionName(0xE06D7363u), "C++ exception not caught");
    // A code without a name of its own gets the plain word "exception", even one right next to a
    // known code such as 0x80000002.
    EXPECT_STREQ(exceptionName(0x80000003u), "exception");
    EXPECT_STREQ(exceptionName(0u), "exception");
}

TEST(CrashHandler, ModuleOfAnAddressInThisProgram) {
    // The function is linked into this test program, so the module found is the program itself;
    // renaming the test binary means changing the name below.
    const ModuleOfAddress module = moduleOfAddress(reinterpret_cast<uintptr_t>(&exceptionName));
    EXPECT_STREQ(module.name, "test_core_crash");
    EXPECT_NE(module.base, 0u);
    // Address 16 lies in the lowest page, where no module is loaded. The answer is then "?" with
    // base 0, a name that can still be printed.
    const ModuleOfAddress none = moduleOfAddress(16);
    EXPECT_STREQ(none.name, "?");
    EXPECT_EQ(none.base, 0u);
}

}  // namespace
}  // namespace vexa
