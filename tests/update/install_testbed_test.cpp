/*
 * Runs the built testbed as a real child process through a staged install and judges the result
 * from its exit code, its log and the files left on disk. TestbedInstall lays out the old install
 * with the new release staged, and start() blocks until the process it launched has ended. A
 * successful install launches a further process that start() does not wait for, so waitForLine()
 * polls the log that the runs share. The tests cut the install short through an environment
 * variable: once, followed by an uncut start, and then on repeated starts until the updater gives
 * up.
 */
#include "update/install_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

namespace vexa::update::test {
namespace {

using vexa::test::readFile;
using vexa::test::writeFile;

// The testbed copied into the install, its new release staged beside the rest: a whole game
// start that installs, restarts and cleans up.
class TestbedInstall {
public:
    // The staged executable is the built one plus a trailing line. The two releases thus differ in
    // that file, and comparing bytes tells which one is installed, while the longer copy still
    // starts as a program.
    TestbedInstall()
        : newExe_(readFile(vexa::test::buildFile("thevexa-testbed")) + "\nthe new release"),
          fixture_(withExe(InstallFixture::oldRelease(), readFile(vexa::test::buildFile("thevexa-testbed"))),
                   withExe(InstallFixture::newRelease(), newExe_)) {
        // Both copies come from bytes held in memory, so the built file's mode is not carried
        // over. The installed one needs the execute bit for start(), the staged one for the
        // restart after the install.
        std::filesystem::permissions(exe(), std::filesystem::perms::owner_all);
        std::filesystem::permissions(fixture_.staging() / "thevexa-testbed", std::filesystem::perms::owner_all);
        std::filesystem::create_directories(runDir());
        writeFile(runDir() / "settings.json",
                  R"({"windowWidth": 320, "windowHeight": 240, "vsync": false, "checkUpdates": false})");
    }

    std::filesystem::path exe() const { return fixture_.install() / "thevexa-testbed"; }
    // A sibling of the install folder, so the settings and the log stay out of the tree that the
    // update rewrites.
    std::filesystem::path runDir() const { return fixture_.install().parent_path() / "run"; }
    // Read anew on each call, so a polling caller sees what another process has added since. A
    // copy kept by the caller does not change.
    std::string log() const { return readFile(runDir() / "thevexademo.log"); }
    const std::string& newExe() const { return newExe_; }
    InstallFixture& fixture() { return fixture_; }

    // Runs the installed executable, not the built one, so after an install the same call would
    // start the new release. cutAfter reaches the child only through its environment; a start that
    // gets as far as moving files with "1" is expected to exit with 3. VEXA_QUIT_ON names the
    // state that the --state argument ends with, so an uncut game ends by itself.
    vexa::test::ProcessResult start(const std::string& cutAfter) const {
        return vexa::test::runProcess({exe().string(), "--settings", (runDir() / "settings.json").string(), "--assets",
                                       vexa::test::packAssets().string(), "--state", "test:next:test:clear"},
                                      runDir(),
                                      // The game makes a GL context, and the drivers keep their
                                      // allocations to the end, as in the GL test folders.
                                      {{"VEXA_QUIT_ON", "test:clear"}, {"VEXA_UPDATE_CUT_AFTER", cutAfter},
                                       {"VEXA_UPDATE_DIR", ""}, {"APPDATA", fixture_.appData().string()},
                                       {"ASAN_OPTIONS", "detect_leaks=0"}},
                                      60);
    }

    // The restarted game runs on its own; its last line ends the wait.
    bool waitForLine(const std::string& line) const {
        // 600 polls 100 ms apart give up after about a minute, plus the time spent reading the
        // log.
        for (int i = 0; i < 600; ++i) {
            if (log().find(line) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

private:
    // A release's own files with the testbed as its executable.
    static Files withExe(const Snapshot& release, const std::string& exe) {
        Files files;
        for (const auto& [path, bytes] : release) {
            // These two list the release's files with sizes and hashes. With the testbed added,
            // copies of them would no longer match the files.
            if (path != "installed.json" && path != "installed.txt") {
                files[path] = bytes;
            }
        }
        files["thevexa-testbed"] = exe;
        return files;
    }

    // Must stay declared before fixture_: members are initialised in declaration order, and the
    // constructor passes newExe_ on to fixture_.
    std::string newExe_;
    InstallFixture fixture_;
};

TEST(InstallTestbed, ACutInstallIsRolledBackAndTheNewExecutableStarts) {
    TestbedInstall install;
    const vexa::test::ProcessResult cut = install.start("1");
    EXPECT_EQ(cut.exitCode, 3) << install.log();
    // The cut process leaves its record behind in the middle of the moves, and the next start is
    // expected to log the rollback.
    EXPECT_EQ(nlohmann::json::parse(readFile(install.fixture().updates() / "apply.json"))["state"], "moving");
    EXPECT_EQ(install.log().find("state ->"), std::string::npos);  // no window, no state

    const vexa::test::ProcessResult second = install.start("");
    EXPECT_EQ(second.exitCode, 0) << second.err;
    // This is the last of the five lines looked up below, written after the restart, so once it is
    // there the log holds whatever the order checks need.
    ASSERT_TRUE(install.waitForLine("update: 1.0.1 installed (over 1.0.0)")) << install.log();
    const std::string log = install.log();
    const size_t rolledBack = log.find("update: the install of 1.0.1 was cut off: rolled back");
    const size_t installing = log.find("update: installing 1.0.1 over 1.0.0: 5 files written, 1 removed");
    const size_t starts = log.find("update: 1.0.1 installed: the new executable starts");
    const size_t restarted = log.find("update: started thevexa-testbed again");
    const size_t cleaned = log.find("update: 1.0.1 installed (over 1.0.0)");
    // A missing line gives npos, the largest size_t, and fails the comparison where it stands on
    // the left. The wait above has already proved the last line, so the chain shows presence as
    // well as order.
    EXPECT_LT(rolledBack, installing);
    EXPECT_LT(installing, starts);
    EXPECT_LT(starts, restarted);
    EXPECT_LT(restarted, cleaned);
    EXPECT_EQ(readFile(install.exe()), install.newExe());
    EXPECT_EQ(readFile(install.fixture().install() / "data/a.txt"), "new a");
    // The restarted process found "done": nothing is left to install.
    for (int i = 0; i < 100 && std::filesystem::exists(install.fixture().updates()); ++i) {
        // Up to 100 waits, about ten seconds, since the folder may go a little after the log line
        // appears.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(std::filesystem::exists(install.fixture().updates()));
}

TEST(InstallTestbed, FourCutStartsGiveUp) {
    TestbedInstall install;
    for (int start = 0; start < 3; ++start) {
        EXPECT_EQ(install.start("1").exitCode, 3);
    }
    // The cut is still asked for, yet this start has to end with 0: after three failed installs
    // there is no fourth attempt, so no move is left to cut.
    const vexa::test::ProcessResult last = install.start("1");
    EXPECT_EQ(last.exitCode, 0) << last.err;
    const std::string log = install.log();
    EXPECT_NE(log.find("update: the install of 1.0.1 was cut off: rolled back"), std::string::npos);
    EXPECT_NE(log.find("[ERROR] update: 1.0.1 failed to install 3 times: its download removed"), std::string::npos);
    EXPECT_NE(log.find("state -> test:clear"), std::string::npos);  // the game ran on, as it was
    // Old bytes in both the data file and the executable show that the third cut was undone as
    // well, not just that the download was dropped.
    EXPECT_EQ(readFile(install.fixture().install() / "data/a.txt"), "old a");
    EXPECT_EQ(readFile(install.exe()), readFile(vexa::test::buildFile("thevexa-testbed")));
    EXPECT_FALSE(std::filesystem::exists(install.fixture().updates()));
}

}  // namespace
}  // namespace vexa::update::test
