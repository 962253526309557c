// A temporary install for the install tests: 1.0.0 installed, 1.0.1 staged with the ready.json
// that a download writes for it, and the install runner copied beside it. By default 1.0.0 holds
// data/a.txt, data/gone.txt and keep.txt, and 1.0.1 a new data/a.txt and data/b/new.txt.
#pragma once

#include "support/test_support.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vexa::update::test {

// Every file outside .update by relative path, with its bytes; an empty folder as its path and "/".
using Snapshot = std::map<std::string, std::string>;

// A release's files by relative path, with their bytes.
using Files = std::map<std::string, std::string>;

struct RunnerResult {
    int exitCode = -1;
    int code = -1;
    std::string version;
    std::string from;
    std::string error;
    int changes = 0;
    std::string log;  // what it printed
};

class InstallFixture {
public:
    InstallFixture();
    // inMemory: under /dev/shm where there is one. A cut is the end of a process, which flushes to
    // the disk do not change, and the thousands of starts of the cut tests run far faster there.
    InstallFixture(const Files& oldFiles, const Files& newFiles, bool inMemory = false);

    const std::filesystem::path& install() const { return install_; }
    std::filesystem::path updates() const { return install_ / ".update"; }
    std::filesystem::path staging() const { return install_ / ".update" / "1.0.1" / "files"; }
    const std::filesystem::path& runner() const { return runner_; }
    const std::filesystem::path& appData() const { return appData_; }

    // Runs the install in the runner; killAfter above 0 ends it after that many changes.
    RunnerResult run(int killAfter = 0, unsigned waitPid = 0, const std::map<std::string, std::string>& env = {});

    Snapshot snapshot() const;
    // The trees of this fixture's two releases, installed.json and installed.txt included.
    Snapshot before() const;
    Snapshot after() const;
    // The default fixture's.
    static Snapshot oldRelease();
    static Snapshot newRelease();

    // Rewrites ready.json with one key changed.
    void setReady(const std::string& key, const std::string& jsonValue);

    static std::string installedJson(const std::string& version, const std::map<std::string, std::string>& files);

private:
    vexa::test::TempDir dir_;
    std::filesystem::path install_;
    std::filesystem::path runner_;
    std::filesystem::path appData_;
    Files old_;
    Files new_;
};

}  // namespace vexa::update::test
