#include "update/install_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace vexa::update::test {
namespace {

using vexa::test::readFile;
using vexa::test::writeFile;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

void writeJournal(const InstallFixture& fixture, const nlohmann::json& journal) {
    writeFile(fixture.updates() / "apply.json", journal.dump(1));
}

nlohmann::json journalOf(const std::string& state) {
    return {{"from", "1.0.0"}, {"version", "1.0.1"}, {"state", state},
            {"write", {"data/a.txt", "data/b/new.txt", "installed.json", "installed.txt"}},
            {"remove", {"data/gone.txt"}}};
}

TEST(Install, NothingStagedReturnsAtOnceWithoutWaiting) {
    InstallFixture fixture;
    std::filesystem::remove_all(fixture.updates());
    std::filesystem::create_directories(fixture.updates() / "old/x");
    // A live process: a wait would take 30 s.
    std::string program = "/bin/sleep";
    std::string seconds = "60";
    char* argv[] = {program.data(), seconds.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    const RunnerResult result = fixture.run(0, unsigned(pid));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.changes, 1);  // the stray backup folder went, nothing else
    EXPECT_FALSE(std::filesystem::exists(fixture.updates() / "old"));
    EXPECT_EQ(fixture.snapshot(), InstallFixture::oldRelease());
}

TEST(Install, InstallsAndThenCleansUp) {
    InstallFixture fixture;
    writeFile(fixture.appData() / "uninstall.json",
              nlohmann::json({{"TheVexaDemo", {{"InstallLocation", fixture.install().string()},
                                               {"DisplayVersion", "1.0.0"}, {"EstimatedSize", 1}}},
                              {"Other", {{"InstallLocation", fixture.appData().string()}}}})
                  .dump());
    RunnerResult result = fixture.run();
    EXPECT_EQ(result.code, 1) << result.log;
    EXPECT_EQ(result.version, "1.0.1");
    EXPECT_EQ(result.from, "1.0.0");
    EXPECT_TRUE(contains(result.log, "[info ] update: installing 1.0.1 over 1.0.0: 4 files written, 1 removed"));
    EXPECT_TRUE(contains(result.log, "[info ] update: the Apps list says 1.0.1"));
    EXPECT_EQ(fixture.snapshot(), InstallFixture::newRelease());
    EXPECT_EQ(readFile(fixture.install() / "data/a.txt"), "new a");
    const nlohmann::json apps = nlohmann::json::parse(readFile(fixture.appData() / "uninstall.json"));
    EXPECT_EQ(apps["TheVexaDemo"]["DisplayVersion"], "1.0.1");
    EXPECT_EQ(apps["TheVexaDemo"]["EstimatedSize"], 0);  // 17 bytes: 0 KiB
    EXPECT_FALSE(apps["Other"].contains("DisplayVersion"));

    result = fixture.run();
    EXPECT_EQ(result.code, 2) << result.log;
    EXPECT_TRUE(contains(result.log, "[info ] update: 1.0.1 installed (over 1.0.0)"));
    EXPECT_FALSE(std::filesystem::exists(fixture.updates()));
    EXPECT_EQ(fixture.run().code, 0);
}

TEST(Install, TheAppsListOfAnotherFolderStaysAsItIs) {
    InstallFixture fixture;
    const std::string list = nlohmann::json({{"TheVexaDemo", {{"InstallLocation", fixture.appData().string()},
                                                              {"DisplayVersion", "1.0.0"}}}})
                                 .dump();
    writeFile(fixture.appData() / "uninstall.json", list);
    const RunnerResult result = fixture.run();
    EXPECT_EQ(result.code, 1);
    EXPECT_FALSE(contains(result.log, "Apps list"));
    EXPECT_EQ(readFile(fixture.appData() / "uninstall.json"), list);
}

TEST(Install, ADoneJournalIsCleanedUpWithOrWithoutReadyJson) {
    for (const bool withReady : {true, false}) {
        InstallFixture fixture;
        writeJournal(fixture, journalOf("done"));
        if (!withReady) {
            std::filesystem::remove(fixture.updates() / "ready.json");
        }
        const RunnerResult result = fixture.run();
        EXPECT_EQ(result.code, 2);
        EXPECT_EQ(result.version, "1.0.1");
        EXPECT_EQ(result.from, "1.0.0");
        EXPECT_TRUE(contains(result.log, "update: 1.0.1 installed (over 1.0.0)"));
        EXPECT_FALSE(std::filesystem::exists(fixture.updates()));
    }
}

TEST(Install, ACutOffJournalIsRolledBackAndInstalledAgain) {
    for (const std::string state : {"moving", "", "odd"}) {
        InstallFixture fixture;
        nlohmann::json journal = journalOf(state);
        if (state.empty()) {
            journal.erase("state");
        }
        writeJournal(fixture, journal);
        // The cut came after the first file: the old one is in the backups, the new one in place.
        std::filesystem::create_directories(fixture.updates() / "old/data");
        std::filesystem::rename(fixture.install() / "data/a.txt", fixture.updates() / "old/data/a.txt");
        std::filesystem::rename(fixture.staging() / "data/a.txt", fixture.install() / "data/a.txt");
        const RunnerResult result = fixture.run();
        EXPECT_TRUE(contains(result.log, "[WARN ] update: the install of 1.0.1 was cut off: rolled back"));
        EXPECT_EQ(result.code, 1) << result.log;
        EXPECT_EQ(fixture.snapshot(), InstallFixture::newRelease());
    }
}

TEST(Install, DownloadsNotForThisInstallAreRemoved) {
    const std::pair<std::string, std::string> cases[] = {
        {"from", "\"0.9.0\""}, {"product", "\"OtherGame\""}, {"version", "\"1.0.0\""}, {"product", "null"}};
    for (const auto& [key, value] : cases) {
        InstallFixture fixture;
        if (value == "null") {
            std::filesystem::remove(fixture.install() / "installed.json");
        } else {
            fixture.setReady(key, value);
        }
        const RunnerResult result = fixture.run();
        EXPECT_EQ(result.code, 0) << key;
        EXPECT_EQ(result.version, "");
        EXPECT_TRUE(contains(result.log, "[WARN ] update: the download of ")) << result.log;
        EXPECT_TRUE(contains(result.log, "is not for this install (")) << result.log;
        EXPECT_FALSE(std::filesystem::exists(fixture.updates()));
    }
    InstallFixture fixture;
    std::filesystem::remove(fixture.install() / "installed.json");
    EXPECT_TRUE(contains(fixture.run().log,
                         "update: the download of 1.0.1 is not for this install ( no installed.json): removed"));
}

TEST(Install, FailuresThatKeepTheDownload) {
    struct Case {
        const char* name;
        std::string key;
        std::string value;
        std::string error;
    };
    const Case cases[] = {
        {"missing file", "", "", "the download lacks data/b/new.txt"},
        {"unsafe remove", "remove", R"(["../x"])", "bad path ../x"},
        {"version with a path", "version", R"("2.0.0/../../x")", "bad version 2.0.0/../../x"},
        {"not a string", "write", "[1]", "[json.exception.type_error.302] type must be string, but is number"},
    };
    for (const Case& test : cases) {
        InstallFixture fixture;
        if (test.key.empty()) {
            std::filesystem::remove(fixture.staging() / "data/b/new.txt");
        } else {
            fixture.setReady(test.key, test.value);
        }
        const std::string ready = readFile(fixture.updates() / "ready.json");
        for (int start = 0; start < 2; ++start) {
            const RunnerResult result = fixture.run();
            EXPECT_EQ(result.code, 3) << test.name;
            EXPECT_EQ(result.error, test.error) << test.name;
            EXPECT_TRUE(contains(result.log, "[ERROR] update: " + test.error)) << result.log;
        }
        EXPECT_EQ(readFile(fixture.updates() / "ready.json"), ready) << test.name;  // no attempt counted
        EXPECT_EQ(fixture.snapshot(), InstallFixture::oldRelease()) << test.name;
    }
}

TEST(Install, APlantedJournalMovesNothing) {
    const std::pair<nlohmann::json, std::string> cases[] = {
        {{{"state", "moving"}, {"version", "1.0.1"}, {"write", {"../x"}}}, "bad path ../x"},
        {{{"state", "moving"}, {"version", "1.0.1"}, {"remove", {"/etc/x"}}}, "bad path /etc/x"},
        {{{"state", "moving"}, {"version", "2.0.0/../../x"}, {"write", {"keep.txt"}}}, "bad version 2.0.0/../../x"},
    };
    for (const auto& [journal, error] : cases) {
        InstallFixture fixture;
        writeFile(fixture.install() / "../x", "outside");
        writeJournal(fixture, journal);
        const RunnerResult result = fixture.run();
        EXPECT_EQ(result.code, 3);
        EXPECT_EQ(result.error, error);
        EXPECT_EQ(result.changes, 0);
        EXPECT_EQ(readFile(fixture.install() / "../x"), "outside");
        EXPECT_EQ(fixture.snapshot(), InstallFixture::oldRelease());
    }
}

TEST(Install, TheThirdFailedAttemptGivesUp) {
    InstallFixture fixture;
    fixture.setReady("attempts", "2");
    // The last attempt fails: a file stands where the new file's folder goes.
    writeFile(fixture.install() / "data/b", "in the way");
    RunnerResult result = fixture.run();
    EXPECT_EQ(result.code, 3);
    EXPECT_TRUE(contains(result.log, "[ERROR] update: cannot move ")) << result.log;
    EXPECT_TRUE(contains(result.log, "(error 20): rolled back")) << result.log;
    EXPECT_EQ(nlohmann::json::parse(readFile(fixture.updates() / "ready.json"))["attempts"], 3);
    EXPECT_FALSE(std::filesystem::exists(fixture.updates() / "apply.json"));
    std::filesystem::remove(fixture.install() / "data/b");
    EXPECT_EQ(fixture.snapshot(), InstallFixture::oldRelease());

    result = fixture.run();
    EXPECT_EQ(result.code, 3);
    EXPECT_EQ(result.error, "gave up");
    EXPECT_TRUE(contains(result.log, "[ERROR] update: 1.0.1 failed to install 3 times: its download removed "
                                     "(the game will offer it again)"));
    EXPECT_FALSE(std::filesystem::exists(fixture.updates()));
    EXPECT_EQ(fixture.snapshot(), InstallFixture::oldRelease());
}

TEST(Install, AnotherCopyRunningWaits) {
    InstallFixture fixture;
    std::string program = fixture.runner().string();
    std::string mode = "--sleep";
    std::string seconds = "30";
    char* argv[] = {program.data(), mode.data(), seconds.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string ready = readFile(fixture.updates() / "ready.json");
    const RunnerResult result = fixture.run();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(result.code, 4);
    EXPECT_TRUE(contains(result.log, "[info ] update: another copy of the game runs from " +
                                         fixture.install().string() + ": installed at a later start"));
    EXPECT_EQ(result.changes, 0);
    EXPECT_EQ(readFile(fixture.updates() / "ready.json"), ready);
}

// Cut the install after each of its changes, and the start after it after each change of its
// rollback: every call that returns leaves exactly one release, and uncut starts end with the new
// one. One test per first cut, so they run side by side.
class CutInstall : public testing::TestWithParam<int> {};

TEST_P(CutInstall, LosesNothing) {
    const int cut = GetParam();
    const Snapshot before = InstallFixture::oldRelease();
    const Snapshot after = InstallFixture::newRelease();
    for (int secondCut = 1; secondCut <= 12; ++secondCut) {
        InstallFixture fixture;
        const RunnerResult first = fixture.run(cut);
        if (first.exitCode == 0) {
            const Snapshot now = fixture.snapshot();
            ASSERT_TRUE(now == before || now == after) << "cut " << cut;
        }
        const RunnerResult second = fixture.run(secondCut);
        if (second.exitCode == 0) {
            const Snapshot now = fixture.snapshot();
            ASSERT_TRUE(now == before || now == after) << "cut " << cut << ", then " << secondCut;
        }
        for (int start = 0; start < 2; ++start) {
            const RunnerResult uncut = fixture.run();
            ASSERT_EQ(uncut.exitCode, 0);
            ASSERT_NE(uncut.code, 3) << uncut.log;
        }
        EXPECT_EQ(fixture.snapshot(), after) << "cut " << cut << ", then " << secondCut;
        EXPECT_FALSE(std::filesystem::exists(fixture.updates())) << "cut " << cut << ", then " << secondCut;
        if (first.exitCode == 0 || second.exitCode == 0) {
            break;  // a start ran to its end before its cut: later cuts change nothing more
        }
    }
}

TEST(Install, AWholeInstallMakesAKnownNumberOfChanges) {
    InstallFixture fixture;
    // The cut tests below go up to 20 changes.
    EXPECT_LE(fixture.run().changes, 20);
}

INSTANTIATE_TEST_SUITE_P(Install, CutInstall, testing::Range(1, 21));

}  // namespace
}  // namespace vexa::update::test
