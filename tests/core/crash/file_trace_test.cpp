// The file-access trace: a child program touches files in known ways with VEXA_FILE_TRACE set,
// and the tests read the trace file and the log.
#include "core/crash/file_access_trace.h"
#include "platform/file_trace.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vexa {
namespace {

// Splitting on getline means the newline that ends the last line adds no empty entry, and empty
// text gives no lines at all.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// An empty lines field may mean that no trace file was made, so tests that expect entries check
// for exact lines.
struct TraceRun {
    test::ProcessResult process;
    std::string log;
    std::vector<std::string> lines;  // of the trace file
};

// Runs the child inside a fresh work folder and collects what it left there. Each call needs its
// own TempDir, because mkfifo fails on a path that already exists. Only work/t.txt is read back as
// the trace, so another traceValue leaves lines empty.
TraceRun runTrace(const test::TempDir& dir, const std::string& traceValue) {
    const std::filesystem::path work = dir / "work";
    std::filesystem::create_directory(work);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // TraceRun does not allow.
    EXPECT_EQ(test::runProcess({"/usr/bin/mkfifo", (work / "fifo").string()}).exitCode, 0);
    TraceRun run;
    run.process = test::runProcess(
        {test::buildFile("tests/crash_child").string(), "trace", test::packAssets().string(), work.string()}, work,
        {{"VEXA_FILE_TRACE", traceValue}, {"VEXA_CRASH_TEST", ""}}, 60);
    run.log = test::readFile(work / "crash_child.log");
    if (std::filesystem::exists(work / "t.txt")) {
        run.lines = linesOf(test::readFile(work / "t.txt"));
    }
    return run;
}

// Compares whole lines, so the letter counts too: "W /a" and "R /a" are different entries.
size_t countLine(const std::vector<std::string>& lines, const std::string& line) {
    size_t n = 0;
    for (const std::string& each : lines) {
        n += each == line;
    }
    return n;
}

TEST(FileTrace, RecordsEachFileEventOnce) {
    test::TempDir dir;
    const TraceRun run = runTrace(dir, "t.txt");
    // Fatal, since the checks below mean nothing if the child did not finish its file accesses.
    ASSERT_EQ(run.process.exitCode, 0) << run.process.err;
    EXPECT_NE(run.log.find("[info ] file trace: every file opened or asked for, into t.txt ("), std::string::npos)
        << run.log;
    EXPECT_NE(run.log.find(" modules swapped)\n"), std::string::npos);
    // The bracket belongs to the search: "(0 modules" matches a count of zero but not one of 10 or
    // 20.
    EXPECT_EQ(run.log.find("(0 modules"), std::string::npos);

    // Whole lines are compared, so both roots are spelled with links resolved and without dot
    // parts; another spelling of the same folder would count as zero.
    const std::string assets = std::filesystem::weakly_canonical(test::packAssets()).lexically_normal().string();
    const std::string work = std::filesystem::canonical(dir / "work").string();
    const std::string index = assets + "/textures/index.json";
    EXPECT_EQ(countLine(run.lines, "R " + index), 1u);  // opened six times, three ways
    // Once means once for each letter and path: writing a file and then reading it gives two
    // lines, one W and one R.
    EXPECT_EQ(countLine(run.lines, "W " + work + "/written.txt"), 1u);
    EXPECT_EQ(countLine(run.lines, "R " + work + "/written.txt"), 1u);
    EXPECT_EQ(countLine(run.lines, "M " + work + "/missing.txt"), 1u);
    EXPECT_EQ(countLine(run.lines, "M " + work + "/no-such-file.txt"), 1u);
    EXPECT_EQ(countLine(run.lines, "S " + assets + "/textures"), 1u);
    EXPECT_EQ(countLine(run.lines, "L " + assets + "/textures"), 1u);
    // A relative path is taken against the working folder and made normal: "./sub/../x" is x.
    EXPECT_EQ(countLine(run.lines, "W " + work + "/relative.txt"), 1u);
    EXPECT_EQ(countLine(run.lines, "R " + work + "/relative.txt"), 1u);
    EXPECT_EQ(countLine(run.lines, "R " + work + "/video.mpg"), 1u);  // fileTraceOpened

    // insert() reports false for a line already in the set, which catches a repeat of any path,
    // not just of those counted above.
    std::set<std::string> distinct;
    for (const std::string& line : run.lines) {
        EXPECT_TRUE(distinct.insert(line).second) << "twice: " << line;
        // Fatal, because line[0] and substr(1, 2) below need the characters to be there. The
        // shortest line that passes is a letter, a space and a slash, as in "R /".
        ASSERT_GE(line.size(), 3u);
        EXPECT_NE(std::string("RWMSL").find(line[0]), std::string::npos) << line;
        EXPECT_EQ(line.substr(1, 2), " /") << line;
        EXPECT_EQ(line.find("/dev/"), std::string::npos) << line;
        EXPECT_EQ(line.find("/proc/"), std::string::npos) << line;
        // runTrace made a fifo in the work folder, and no line may name it.
        EXPECT_EQ(line.find("fifo"), std::string::npos) << line;
        EXPECT_EQ(line.find("/./"), std::string::npos) << line;
        EXPECT_EQ(line.find("/../"), std::string::npos) << line;
    }
    // "M" only for what is not there: a folder that cannot be opened for writing gives no line.
    EXPECT_EQ(countLine(run.lines, "M " + index), 0u);
    EXPECT_EQ(countLine(run.lines, "M " + work + "/sub"), 0u);
    EXPECT_EQ(countLine(run.lines, "W " + work + "/sub"), 0u);
}

TEST(FileTrace, UnsetOrEmptyTracesNothing) {
    test::TempDir dir;
    const TraceRun run = runTrace(dir, "");
    EXPECT_EQ(run.process.exitCode, 0);
    EXPECT_EQ(run.log.find("file trace"), std::string::npos) << run.log;
    // This asks about the test program itself; the child's state shows only through its log and
    // trace file.
    EXPECT_FALSE(fileTraceOn());
}

TEST(FileTrace, TraceFileThatCannotBeWrittenLeavesTheRunUntraced) {
    test::TempDir dir;
    const TraceRun run = runTrace(dir, "no-such-folder/t.txt");
    EXPECT_EQ(run.process.exitCode, 0);
    // The warning repeats the path as it was given, still relative, while the child goes on and
    // exits with 0.
    EXPECT_NE(run.log.find("[WARN ] file trace: cannot write no-such-folder/t.txt\n"), std::string::npos) << run.log;
}

// This test program has no wrappers: the trace says so and stays off.
TEST(FileTrace, ProgramWithoutWrappersIsNotTraced) {
    test::TempDir dir;
    test::LogCapture log;
    // Set in this process, not in a child, because installFileTrace() is called right here.
    setenv("VEXA_FILE_TRACE", (dir / "t.txt").c_str(), 1);
    installFileTrace();
    EXPECT_TRUE(log.contains("[WARN ] file trace: this program does not wrap open - not traced")) << log.text();
    EXPECT_FALSE(fileTraceOn());
    // The path could have been written, so its absence shows that the wrapper check stops the
    // trace before the file is created.
    EXPECT_FALSE(std::filesystem::exists(dir / "t.txt"));
}

TEST(FileTrace, PathsAreMadeAbsoluteAndNormal) {
    // The base matters only for a relative path: "../c.txt" against "/x/y" is joined to
    // "/x/y/../c.txt" and becomes "/x/c.txt". Surplus ".." parts stop at the root, and a trailing
    // slash is dropped.
    const struct {
        const char* path;
        const char* base;
        const char* expected;
    } cases[] = {
        {"/a/b/c.txt", "/x", "/a/b/c.txt"},
        {"c.txt", "/x/y", "/x/y/c.txt"},
        {"./c.txt", "/x/y", "/x/y/c.txt"},
        {"../c.txt", "/x/y", "/x/c.txt"},
        {"a//b/./c/../d", "/", "/a/b/d"},
        {"/a/b/", "/x", "/a/b"},
        {"../../../..", "/x", "/"},
        {"link/../f", "/x", "/x/f"},  // lexical: a link named link is not followed
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalTracePath(c.path, c.base), c.expected) << c.path << " against " << c.base;
    }
}

}  // namespace
}  // namespace vexa
