// Processes: this program's own file and id, and starting another program without a shell.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vexa {

// The running executable's full path, read once (an install may move the running file later).
const std::filesystem::path& executableFile();

// This process's id.
unsigned currentProcessId();

// Pointers into the owned strings, closed by a null, as exec wants them.
std::vector<char*> argumentPointers(std::vector<std::string>& owned);

// Starts exe with the arguments (after the program name) as a new process that inherits no
// descriptor beyond the standard three. Returns 0 when it was started, else the system's error
// number.
int startProcess(const std::filesystem::path& exe, const std::vector<std::string>& args);

// Starts argv (argv[0] the program, looked up on PATH when it holds no slash; no shell) with
// standard input the descriptor input and standard output and error the descriptor output; no
// other descriptor is inherited, and SIGPIPE is back at its default in the new process. pid gets
// the process id. Returns 0 when it was started, else the system's error number.
int startFedProcess(const std::vector<std::string>& argv, int input, int output, int& pid);

// Waits at most timeoutMs for the started child pid to end and reaps it: its exit status, or -1
// when it is still running then or a signal ended it.
int waitForExitCode(int pid, int timeoutMs);

// Waits at most timeoutMs for the process pid to end. Ended also when it was gone already (it
// cannot be opened, and then there is nothing to wait for).
enum class ProcessWait {
    Ended,     // the process ended, or was not there
    TimedOut,  // still running after timeoutMs
};
ProcessWait waitForProcessEnd(unsigned pid, int timeoutMs);

// The other processes (not this one) whose executable is exe, compared byte for byte.
int countOtherProcessesOf(const std::filesystem::path& exe);

// Writes to a closed connection fail with an error instead of ending the process.
void ignoreBrokenPipes();

// The system's text for an error number.
std::string errorText(int error);

}  // namespace vexa
