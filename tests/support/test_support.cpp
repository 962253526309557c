/*
 * Gives the tests their files, waits, log and child processes. The scoped classes change state of
 * the whole process, such as the environment, the working folder or the log's target, in the
 * constructor and act on it again in the destructor, so two that touch the same thing must end in
 * the reverse order of their making. runProcess builds on the rest: the child's output goes to
 * files in a TempDir and is read back once the child has ended.
 */
#include "support/test_support.h"

#include "core/base/env_switch.h"

#include "core/base/log.h"
#include "platform/child_process.h"

#include <cstdlib>
#include <chrono>
#include <fstream>
#include <thread>
#include <sstream>
#include <stdexcept>

namespace vexa::test {

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path()) {}

TempDir::TempDir(const std::filesystem::path& base) : path_(makeUniqueFolder(base / "vexa-test-")) {
    // An empty path means that no folder was made. Throwing here leaves the object unconstructed,
    // so the destructor never runs on that path.
    if (path_.empty()) {
        throw std::runtime_error("no temporary folder could be made");
    }
}

TempDir::~TempDir() {
    // With an error code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::filesystem::path& path) {
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool waitFor(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the clock, so done runs at least once even with seconds at 0.
    // The steady clock keeps the wait independent of changes to the system time.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    // A bare file name has no parent folder to create.
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::filesystem::path packData() {
    const char* pack = std::getenv("VEXA_TEST_PACK");
    // The environment is asked on each call and wins over the folder compiled in.
    return std::filesystem::path(pack ? pack : VEXA_PACK_DIR);
}

std::filesystem::path packAssets() { return packData() / "TheVexa" / "assets"; }

std::filesystem::path buildFile(const std::string& name) {
    const char* bin = std::getenv("VEXA_TEST_BIN");
    // Without the variable the path is relative, so it depends on the working folder at the time
    // of use.
    return (bin ? std::filesystem::path(bin) : std::filesystem::path(".")) / name;
}

LogCapture::LogCapture() { logOpen((dir_.path() / "log.txt").c_str(), false); }

// The body runs before dir_ is destroyed, so the log has left the file by the time its folder is
// deleted. The log then goes to /dev/null and not to its target before the capture.
LogCapture::~LogCapture() { logOpen("/dev/null", true); }

std::string LogCapture::text() const { return readFile(dir_.path() / "log.txt"); }

size_t LogCapture::count(const std::string& needle) const {
    const std::string all = text();
    size_t n = 0;
    // The search resumes behind each match, so matches do not overlap: "aa" is found twice in
    // "aaaa".
    for (size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + needle.size())) {
        ++n;
    }
    return n;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    // The value is copied because a later setenv may invalidate the pointer from getenv. had_
    // tells a variable that was set but empty from one that was not set.
    if (const char* old = std::getenv(name)) {
        had_ = true;
        before_ = old;
    }
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
    rereadEnvSwitches();
}

ScopedEnv::~ScopedEnv() {
    if (had_) {
        setenv(name_.c_str(), before_.c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
    rereadEnvSwitches();
}

// The old folder is stored by the initialiser, before the change below.
ScopedWorkingFolder::ScopedWorkingFolder(const std::filesystem::path& folder)
    : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

ScopedWorkingFolder::~ScopedWorkingFolder() {
    std::error_code ignored;  // a destructor must not throw; the folder before was there
    std::filesystem::current_path(before_, ignored);
}

namespace {

std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& extra) {
    std::map<std::string, std::string> all;
    for (const std::string& entry : environmentEntries()) {
        // Only the first equals sign splits, so "A=b=c" gives the key A and the value "b=c". An
        // entry without one is dropped.
        const size_t eq = entry.find('=');
        if (eq != std::string::npos) {
            all[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
    }
    for (const auto& [key, value] : extra) {
        // Since an empty value erases the key, extra cannot hand the child a variable that is set
        // but empty.
        if (value.empty()) {
            all.erase(key);
        } else {
            all[key] = value;
        }
    }
    std::vector<std::string> out;
    for (const auto& [key, value] : all) {
        out.push_back(key + "=" + value);
    }
    return out;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                         const std::map<std::string, std::string>& env, double timeoutSeconds) {
    // The folder lives until the return, after both output files have been copied into the result.
    TempDir io;
    ChildOptions options;
    options.folder = cwd;
    options.environment = mergedEnvironment(env);
    options.out = io / "out";
    options.err = io / "err";
    const ChildEnd end = runChild(argv, options, timeoutSeconds);
    ProcessResult result;
    // A program that did not start leaves the defaults: exitCode -1 with signal 0 and timedOut
    // false.
    if (!end.started) {
        return result;
    }
    result.exitCode = end.exitCode;
    result.signal = end.signal;
    result.timedOut = end.timedOut;
    result.out = readFile(options.out);
    result.err = readFile(options.err);
    return result;
}

}  // namespace vexa::test
