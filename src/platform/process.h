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

// Starts exe with the arguments (after the program name) as a new process. Returns 0 when it was
// started, else the system's error number.
int startProcess(const std::filesystem::path& exe, const std::vector<std::string>& args);

// Writes to a closed connection fail with an error instead of ending the process.
void ignoreBrokenPipes();

// The system's text for an error number.
std::string errorText(int error);

}  // namespace vexa
