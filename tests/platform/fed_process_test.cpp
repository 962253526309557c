// A process fed through a pipe, its output and errors in one file.
#include "platform/pipe.h"
#include "platform/process.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace vexa {
namespace {

TEST(FedProcess, ReadsThePipeAndWritesTheFile) {
    test::TempDir dir;
    Pipe pipe;
    ASSERT_EQ(makePipe(pipe, 8u << 20), 0);
    int out = createFileForWriting(dir / "out.txt");
    ASSERT_GE(out, 0);
    int pid = -1;
    // cat copies its input until the pipe ends, then the shell writes to its error stream and
    // exits with 3, so one run covers input, both outputs and the exit code.
    ASSERT_EQ(startFedProcess({"sh", "-c", "cat; echo done >&2; exit 3"}, pipe.readEnd, out, pid), 0);
    closeDescriptor(pipe.readEnd);
    closeDescriptor(out);
    int error = 0;
    EXPECT_EQ(writeDescriptor(pipe.writeEnd, "frames\n", 7, error), 7);
    // cat sees the end of its input only when no write end is open. Without this close it would go
    // on waiting and the exit code would not come.
    closeDescriptor(pipe.writeEnd);
    EXPECT_EQ(waitForExitCode(pid, 10000), 3);
    EXPECT_EQ(test::readFile(dir / "out.txt"), "frames\ndone\n");
}

TEST(FedProcess, AMissingProgramGivesItsErrorNumber) {
    Pipe pipe;
    ASSERT_EQ(makePipe(pipe, 4096), 0);
    int pid = 0;
    EXPECT_EQ(startFedProcess({"no-such-program-here"}, pipe.readEnd, pipe.writeEnd, pid), ENOENT);
    // A failed start overwrites the 0 set above with -1, and both pipe ends are still the caller's
    // to close.
    EXPECT_EQ(pid, -1);
    closeDescriptor(pipe.readEnd);
    closeDescriptor(pipe.writeEnd);
}

// With SIGPIPE ignored, writing to a pipe nobody reads is an error, not the end of the program.
TEST(FedProcess, AClosedReaderGivesAWriteError) {
    ignoreBrokenPipes();
    Pipe pipe;
    ASSERT_EQ(makePipe(pipe, 4096), 0);
    // This was the last read end, which is what turns the write below into EPIPE.
    closeDescriptor(pipe.readEnd);
    int error = 0;
    EXPECT_EQ(writeDescriptor(pipe.writeEnd, "x", 1, error), -1);
    EXPECT_EQ(error, EPIPE);
    closeDescriptor(pipe.writeEnd);
}

TEST(FedProcess, AProcessStillRunningGivesMinusOne) {
    test::TempDir dir;
    Pipe pipe;
    ASSERT_EQ(makePipe(pipe, 4096), 0);
    int out = createFileForWriting(dir / "out.txt");
    int pid = -1;
    ASSERT_EQ(startFedProcess({"cat"}, pipe.readEnd, out, pid), 0);
    closeDescriptor(pipe.readEnd);
    closeDescriptor(out);
    // cat is still waiting for input, as the write end is open. A wait that runs out leaves the
    // process alone, so the same pid can be waited for again below.
    EXPECT_EQ(waitForExitCode(pid, 50), -1);
    closeDescriptor(pipe.writeEnd);
    EXPECT_EQ(waitForExitCode(pid, 10000), 0);
}

}  // namespace
}  // namespace vexa
