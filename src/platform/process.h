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

// Starts exe with the arguments (after the program name) as a new process that inherits no
// descriptor beyond the standard three. Returns 0 when it was started, else the system's error
// number.
int startProcess(const std::filesystem::path& exe, const std::vector<std::string>& args);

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
