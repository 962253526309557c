// Helpers shared by the tests: temporary folders, files, the content pack, the log, child processes.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vexa::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    // A folder of its own under base in place of the system's temporary folder.
    explicit TempDir(const std::filesystem::path& base);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Polls done every few milliseconds until it holds (true) or seconds pass (false).
bool waitFor(const std::function<bool()>& done, double seconds);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& text);

// The generated content pack of this build (VEXA_TEST_PACK names another): <build>/data and
// <build>/data/TheVexa/assets.
std::filesystem::path packData();
std::filesystem::path packAssets();
// An executable at the top of the build folder (thevexa-demo, thevexa-testbed, tools/vexa-content).
std::filesystem::path buildFile(const std::string& name);

// Sends the log to a temporary file for the life of the object; text() reads what was written.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::string text() const;
    bool contains(const std::string& needle) const { return text().find(needle) != std::string::npos; }
    size_t count(const std::string& needle) const;

private:
    TempDir dir_;
};

// Sets one environment variable (null: removes it) for the life of the object, then puts back
// what was there before, so a test that sets a switch leaves the next test of its binary alone.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    bool had_ = false;     // the variable was set before
    std::string before_;  // its value then
};

// Makes a folder the working folder for the life of the object, then goes back to the one before,
// so a test that works in a temporary folder does not leave the next test in a deleted one.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::filesystem::path& folder);
    ~ScopedWorkingFolder();
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    std::filesystem::path before_;
};

struct ProcessResult {
    int exitCode = -1;     // the exit status, or -1 when a signal ended the process
    int signal = 0;        // the signal that ended it, or 0
    std::string out;       // standard output
    std::string err;       // standard error
    bool timedOut = false;
};

// Runs a program with arguments (no shell), in cwd, with extra environment variables on top of
// this process's own (an empty value removes the variable). Killed after timeoutSeconds.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::filesystem::path& cwd = {},
                         const std::map<std::string, std::string>& env = {}, double timeoutSeconds = 60);

}  // namespace vexa::test
