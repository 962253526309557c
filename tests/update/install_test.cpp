/*
 * Each test lays out an install folder with a staged update beside its files, starts the runner on
 * it in a process of its own, and compares the printed result, the log and a snapshot of the
 * folder with what that start should leave. What one start hands to the next lies on disk:
 * ready.json describes the download, apply.json is the journal of the moves, and old holds the
 * backups. The tests therefore set up a half-done state by writing and renaming those files before
 * the run. The codes they expect are 0 for nothing installed, 1 for installed, 2 for cleaned up
 * after an install, 3 for a failure and 4 for put off. The parameterised test at the end kills
 * starts after chosen changes and asks for one whole release afterwards.
 */
#include "update/install_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

// POSIX leaves this declaration to the program. The tests hand it to posix_spawn so that the
// processes they start inherit the test's environment.
extern char** environ;

namespace vexa::update::test {
namespace {

using vexa::test::readFile;
using vexa::test::writeFile;

// An exact, case-sensitive search, so a test can pin one log line without depending on what else
// the runner logged.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Puts a journal where an earlier start would have left it. It must be written before the run,
// because the start reads it to decide between cleaning up, rolling back and refusing.
void writeJournal(const InstallFixture& fixture, const nlohmann::json& journal) {
    writeFile(fixture.updates() / "apply.json", journal.dump(1));
}

// The two lists have to match the fixture's default releases: four files written and one removed
// in going from 1.0.0 to 1.0.1. A rollback works through these paths, so a file moved by a test
// but not listed here would not be described by the journal.
nlohmann::json journalOf(const std::string& state) {
    // The outer braces become a JSON object because each element is a pair that starts with a
    // string; the write list holds plain strings and so stays an array.
    return {{"from", "1.0.0"}, {"version", "1.0.1"}, {"state", state},
            {"write", {"data/a.txt", "data/b/new.txt", "installed.json", "installed.txt"}},
            {"remove", {"data/gone.txt"}}};
}

// With neither ready.json nor a journal there is nothing to install, so the start must not wait
// for the process it was given. Only the leftover backup folder is cleared.
TEST(Install, NothingStagedReturnsAtOnceWithoutWaiting) {
    InstallFixture fixture;
    std::filesystem::remove_all(fixture.updates());
    std::filesystem::create_directories(fixture.updates() / "old/x");
    // A live process: a wait would take 30 s.
    std::string program = "/bin/sleep";
    // Longer than the 30 s a wait could take, so the process cannot end by itself during the run
    // and hide a wait.
    std::string seconds = "60";
    // posix_spawn takes pointers to writable characters, which is why the arguments are
    // std::string locals and not literals. They must stay alive until the call returns.
    char* argv[] = {program.data(), seconds.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    // A first argument of 0 means no kill: the runner counts its changes from 1 and compares each
    // count with this number, so 0 is never met. The second argument is the process to wait for.
    const RunnerResult result = fixture.run(0, unsigned(pid));
    // The process lived all along: a wait would have ended only by its time-out, with its line.
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0);
    // The process is killed only after the WNOHANG check above, which returns 0 while the child
    // still runs. The blocking waitpid then reaps it, so no zombie outlives the test.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_FALSE(contains(result.log, "still running")) << result.log;
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.changes, 1);  // the stray backup folder went, nothing else
    EXPECT_FALSE(std::filesystem::exists(fixture.updates() / "old"));
    EXPECT_EQ(fixture.snapshot(), InstallFixture::oldRelease());
}

// An install takes two starts: the first moves the files and returns 1, the second finds the
// finished journal, removes the update folder and returns 2. A third start finds nothing and
// returns 0.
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
    // The four written files are data/a.txt, data/b/new.txt, installed.json and installed.txt; the
    // removed one is data/gone.txt.
    EXPECT_TRUE(contains(result.log, "[info ] update: installing 1.0.1 over 1.0.0: 4 files written, 1 removed"));
    EXPECT_TRUE(contains(result.log, "[info ] update: the Apps list says 1.0.1"));
    EXPECT_EQ(fixture.snapshot(), InstallFixture::newRelease());
    EXPECT_EQ(readFile(fixture.install() / "data/a.txt"), "new a");
    // The parsed list is const, so operator[] cannot add a missing key: the lookups below need the
    // entries to be there.
    const nlohmann::json apps = nlohmann::json::parse(readFile(fixture.appData() / "uninstall.json"));
    EXPECT_EQ(apps["TheVexaDemo"]["DisplayVersion"], "1.0.1");
    EXPECT_EQ(apps["TheVexaDemo"]["EstimatedSize"], 0);  // 17 bytes: 0 KiB
    // This entry began without a version, so one appearing here would mean that an entry was
    // written without its location being compared.
    EXPECT_FALSE(apps["Other"].contains("DisplayVersion"));

    result = fixture.run();
    EXPECT_EQ(result.code, 2) << result.log;
    EXPECT_TRUE(contains(result.log, "[info ] update: 1.0.1 installed (over 1.0.0)"));
    EXPECT_FALSE(std::filesystem::exists(fixture.updates()));
    EXPECT_EQ(fixture.run().code, 0);
}

// The entry has the right name but another location, as when a second copy of the game is
// installed elsewhere. The install itself still succeeds, and the list is compared as text, so
// even a change of layout would fail.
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

// A journal marked done is enough for the clean-up: both versions are reported even when
// ready.json is already gone, as after a clean-up that was itself cut short. The install folder
// still holds the old release here, so the test looks at the result and the update folder.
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

// Whatever is not marked done counts as cut off: the state moving, an unknown state, and a journal
// without a state. The start rolls back first and then installs from the same download.
TEST(Install, ACutOffJournalIsRolledBackAndInstalledAgain) {
    for (const std::string state : {"moving", "", "odd"}) {
        InstallFixture fixture;
        nlohmann::json journal = journalOf(state);
        if (state.empty()) {
            // The empty string in the loop stands for a journal that lacks the key altogether, not
            // for one with an empty value.
            journal.erase("state");
        }
        writeJournal(fixture, journal);
        // The cut came after the first file: the old one is in the backups, the new one in place.
        std::filesystem::create_directories(fixture.updates() / "old/data");
        // The backup has to come first: on POSIX a rename replaces an existing file, so moving the
        // new file in before this would destroy the old one.
        std::filesystem::rename(fixture.install() / "data/a.txt", fixture.updates() / "old/data/a.txt");
        std::filesystem::rename(fixture.staging() / "data/a.txt", fixture.install() / "data/a.txt");
        const RunnerResult result = fixture.run();
        EXPECT_TRUE(contains(result.log, "[WARN ] update: the install of 1.0.1 was cut off: rolled back"));
        // Code 1 and not 3: the rollback put the new file back into staging, so the same start
        // could install the whole release.
        EXPECT_EQ(result.code, 1) << result.log;
        EXPECT_EQ(fixture.snapshot(), InstallFixture::newRelease());
    }
}

// A rollback that is blocked must give up nothing it needs for another try. The journal and the
// backup stay until a later start can finish the job.
TEST(Install, ARollbackThatCannotFinishKeepsItsJournalAndItsBackups) {
    InstallFixture fixture;
    writeJournal(fixture, journalOf("moving"));
    std::filesystem::create_directories(fixture.updates() / "old/data");
    std::filesystem::rename(fixture.install() / "data/a.txt", fixture.updates() / "old/data/a.txt");
    std::filesystem::rename(fixture.staging() / "data/a.txt", fixture.install() / "data/a.txt");
    // The old file cannot return: a file stands where its folder was.
    const std::filesystem::path aside = fixture.install().parent_path() / "data aside";
    // The whole folder is set aside with the new a.txt in it, and a plain file takes its name. The
    // backup then has no folder to return to.
    std::filesystem::rename(fixture.install() / "data", aside);
    writeFile(fixture.install() / "data", "in the way");
    const std::string error = "the rollback of 1.0.1 is not complete: tried again at the next start";
    // Two starts, because the first failure must leave everything as the second one needs it: the
    // same error, the journal still there and the backup unchanged.
    for (int start = 0; start < 2; ++start) {
        const RunnerResult result = fixture.run();
        EXPECT_EQ(result.code, 3) << result.log;
        EXPECT_EQ(result.error, error);
        EXPECT_TRUE(contains(result.log, "[ERROR] update: rollback: cannot move ")) << result.log;
        EXPECT_TRUE(std::filesystem::exists(fixture.updates() / "apply.json"));
        EXPECT_EQ(readFile(fixture.updates() / "old/data/a.txt"), "old a");
    }
    // With the obstacle gone and the folder back, the kept journal and backup let the next start
    // complete the rollback and go on to install.
    std::filesystem::remove(fixture.install() / "data");
    std::filesystem::rename(aside, fixture.install() / "data");
    const RunnerResult result = fixture.run();
    EXPECT_TRUE(contains(result.log, "update: the install of 1.0.1 was cut off: rolled back"));
    EXPECT_EQ(result.code, 1) << result.log;
    EXPECT_EQ(fixture.snapshot(), InstallFixture::newRelease());
}

// A download made for another version or product, or for the version already installed, is out of
// place and not a failure: the code is 0, no version is reported and the update folder goes.
TEST(Install, DownloadsNotForThisInstallAreRemoved) {
    // The values are JSON text, which is why the strings carry quotes of their own. The installed
    // release is 1.0.0, so a download from 0.9.0 does not fit, and neither does one whose version
    // is 1.0.0 again.
    const std::pair<std::string, std::string> cases[] = {
        {"from", "\"0.9.0\""}, {"product", "\"OtherGame\""}, {"version", "\"1.0.0\""}, {"product", "null"}};
    for (const auto& [key, value] : cases) {
        InstallFixture fixture;
        // This value is not written to ready.json. It selects the case in which the install folder
        // has no installed.json and so cannot say what it holds.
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
    // The loop checks only fragments that its cases share; this run pins the full line, with the
    // reason between the brackets.
    InstallFixture fixture;
    std::filesystem::remove(fixture.install() / "installed.json");
    EXPECT_TRUE(contains(fixture.run().log,
                         "update: the download of 1.0.1 is not for this install ( no installed.json): removed"));
}

// A ready.json with unusable contents is refused before an attempt is counted, so its bytes stay
// the same and each start fails in the same way. The paths and the version matter because they
// become parts of file paths: 2.0.0/../../x would lead out of the update folder.
TEST(Install, FailuresThatKeepTheDownload) {
    struct Case {
        const char* name;
        std::string key;
        std::string value;
        std::string error;
    };
    // A bad written path is reported as lacking from the download, while a bad removed path is
    // named as bad. The last case expects the JSON library's own message, which passes through
    // unchanged.
    const Case cases[] = {
        {"unsafe write", "write", R"(["../x"])", "the download lacks ../x"},
        {"unsafe remove", "remove", R"(["../x"])", "bad path ../x"},
        {"version with a path", "version", R"("2.0.0/../../x")", "bad version 2.0.0/../../x"},
        {"not a string", "write", "[1]", "[json.exception.type_error.302] type must be string, but is number"},
    };
    for (const Case& test : cases) {
        InstallFixture fixture;
        fixture.setReady(test.key, test.value);
        // Read after setReady, so that the later comparison is with the altered text and not with
        // the fixture's original.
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

// The journal's paths and version are checked before the first move, although a rollback would
// otherwise act on them. The staged download is in order here, yet the start stops at the journal
// and makes no change.
TEST(Install, APlantedJournalMovesNothing) {
    const std::pair<nlohmann::json, std::string> cases[] = {
        {{{"state", "moving"}, {"version", "1.0.1"}, {"write", {"../x"}}}, "bad path ../x"},
        {{{"state", "moving"}, {"version", "1.0.1"}, {"remove", {"/etc/x"}}}, "bad path /etc/x"},
        {{{"state", "moving"}, {"version", "2.0.0/../../x"}, {"write", {"keep.txt"}}}, "bad version 2.0.0/../../x"},
    };
    for (const auto& [journal, error] : cases) {
        InstallFixture fixture;
        // This file lies beside the install folder, exactly where the first case's ../x leads, so
        // a rollback that followed the path would touch it.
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

// Attempts are counted in ready.json across starts. The count goes from 2 to 3 in this run, which
// still tries and rolls back; the next start sees 3, tries no more and removes the download.
TEST(Install, TheThirdFailedAttemptGivesUp) {
    InstallFixture fixture;
    fixture.setReady("attempts", "2");
    // The last attempt fails among the moves: a path both written and removed finds its backup
    // taken by the file it replaced.
    fixture.setReady("remove", R"(["data/gone.txt", "data/a.txt"])");
    RunnerResult result = fixture.run();
    EXPECT_EQ(result.code, 3);
    EXPECT_TRUE(contains(result.log, "[ERROR] update: cannot move ")) << result.log;
    // Error 17 is EEXIST on Linux. Writing data/a.txt has put the old file at old/data/a.txt;
    // removing the same path then needs that name again, and the move refuses to overwrite the
    // backup.
    EXPECT_TRUE(contains(result.log, "(error 17): rolled back")) << result.log;
    EXPECT_EQ(nlohmann::json::parse(readFile(fixture.updates() / "ready.json"))["attempts"], 3);
    EXPECT_FALSE(std::filesystem::exists(fixture.updates() / "apply.json"));
    // Whole, folders included: the folder the writes made went with the rollback.
    EXPECT_EQ(fixture.snapshot(), InstallFixture::oldRelease());

    result = fixture.run();
    EXPECT_EQ(result.code, 3);
    EXPECT_EQ(result.error, "gave up");
    EXPECT_TRUE(contains(result.log, "[ERROR] update: 1.0.1 failed to install 3 times: its download removed "
                                     "(the game will offer it again)"));
    EXPECT_FALSE(std::filesystem::exists(fixture.updates()));
    EXPECT_EQ(fixture.snapshot(), InstallFixture::oldRelease());
}

// Unlike a failed move, a download that does not match its own installed.json cannot get better by
// trying again. It is dropped at the first start, before the installed files change.
TEST(Install, ADamagedDownloadIsDroppedAndTheOldReleaseStays) {
    struct Case {
        const char* name;
        std::string file;     // in the staging folder
        std::string bytes;    // its new bytes; empty: removed
        // Compared whole with the result's error, and as the beginning of the log line, which goes
        // on to say that the download was removed.
        std::string error;
    };
    // NEW A has the same 5 bytes in length as new a, so a check of sizes alone would let it pass.
    // The cut file has 3 bytes where new file has 8.
    const Case cases[] = {
        {"missing file", "data/b/new.txt", "", "the download lacks data/b/new.txt"},
        {"same size, other bytes", "data/a.txt", "NEW A", "data/a.txt differs from the download's installed.json"},
        {"cut short", "data/b/new.txt", "new", "data/b/new.txt differs from the download's installed.json"},
        {"installed.txt changed", "installed.txt", "x", "installed.txt differs from the download's installed.json"},
        {"installed.json missing", "installed.json", "", "the download lacks installed.json"},
        {"installed.json of another release", "installed.json",
         InstallFixture::installedJson("1.0.2", {{"data/a.txt", "new a"}}),
         "the download's installed.json is for 1.0.2"},
    };
    for (const Case& test : cases) {
        InstallFixture fixture;
        if (test.bytes.empty()) {
            std::filesystem::remove(fixture.staging() / test.file);
        } else {
            writeFile(fixture.staging() / test.file, test.bytes);
        }
        const RunnerResult result = fixture.run();
        EXPECT_EQ(result.code, 3) << test.name;
        EXPECT_EQ(result.error, test.error) << test.name;
        EXPECT_TRUE(contains(result.log, "[ERROR] update: " + test.error +
                                             ": its download removed (the game will offer it again)"))
            << result.log;
        EXPECT_FALSE(std::filesystem::exists(fixture.updates())) << test.name;
        EXPECT_EQ(fixture.snapshot(), InstallFixture::oldRelease()) << test.name;
    }
}

// The name data/a.txt is a file in the old release and a folder in the new one, so the old file
// must leave for the backups before the folder for inner.txt can be made. The second start checks
// that the clean-up leaves the new folder alone.
TEST(Install, AFileBecomesAFolder) {
    InstallFixture fixture({{"data/a.txt", "old a"}, {"keep.txt", "keep"}},
                           {{"data/a.txt/inner.txt", "inner"}, {"keep.txt", "keep"}});
    const RunnerResult result = fixture.run();
    EXPECT_EQ(result.code, 1) << result.log;
    EXPECT_EQ(fixture.snapshot(), fixture.after());
    EXPECT_EQ(fixture.run().code, 2);
    EXPECT_EQ(fixture.snapshot(), fixture.after());
}

// A planted link or file in the install's paths fails the install before anything moves.
TEST(Install, LinksAndFilesInTheWayMoveNothing) {
    struct Case {
        const char* name;
        std::string planted;  // in the install folder
        bool link;            // a link to a folder outside, or a file
        std::string error;
    };
    const Case cases[] = {
        {"a written path through a link", "data/b", true, "the path of data/b/new.txt runs through a link: data/b"},
        {"a removed path through a link", "lib", true, "the path of lib/old.txt runs through a link: lib"},
        {"a file in the way that is not the release's", "data/b", false,
         "a file stands where data/b/new.txt needs a folder: data/b"},
    };
    for (const Case& test : cases) {
        // data/b/new.txt is only in the new release and lib/old.txt only in the old one, which
        // gives one path to write and one to remove for the planted entries to block.
        InstallFixture fixture({{"data/a.txt", "old a"}, {"lib/old.txt", "lib"}},
                               {{"data/a.txt", "new a"}, {"data/b/new.txt", "new file"}});
        const std::filesystem::path outside = fixture.install().parent_path() / "outside";
        // The same name and bytes as the release's own lib/old.txt, so a removal that went through
        // the link would find just the file it expects.
        writeFile(outside / "old.txt", "lib");
        writeFile(outside / "photos/holiday.jpg", "photo");
        const std::filesystem::path planted = fixture.install() / test.planted;
        // lib is a real folder of the old release and must go before a link can take its name.
        // Where data/b does not exist, remove_all does nothing.
        std::filesystem::remove_all(planted);
        if (test.link) {
            std::filesystem::create_directory_symlink(outside, planted);
        } else {
            writeFile(planted, "in the way");
        }
        // Taken after the planting, because the link or file must itself still be there when the
        // install has failed.
        const Snapshot before = fixture.snapshot();
        const RunnerResult result = fixture.run();
        EXPECT_EQ(result.code, 3) << test.name;
        EXPECT_EQ(result.error, test.error) << result.log;
        EXPECT_TRUE(contains(result.log, "[ERROR] update: " + test.error)) << result.log;
        EXPECT_FALSE(std::filesystem::exists(fixture.updates() / "apply.json")) << test.name;
        EXPECT_EQ(fixture.snapshot(), before) << test.name;
        EXPECT_EQ(readFile(outside / "old.txt"), "lib") << test.name;
        EXPECT_EQ(readFile(outside / "photos/holiday.jpg"), "photo") << test.name;
        EXPECT_FALSE(std::filesystem::exists(outside / "new.txt")) << test.name;
        // These obstacles are met after the attempt was counted, so the download stays with one
        // attempt used, unlike a ready.json that is refused outright.
        EXPECT_EQ(nlohmann::json::parse(readFile(fixture.updates() / "ready.json"))["attempts"], 1) << test.name;
    }
}

// Links inside the update folder: nothing is written, renamed or removed through them.
TEST(Install, LinksInTheUpdateFolderAreNeverFollowed) {
    struct Case {
        const char* name;
        // Empty means the update folder itself.
        std::string planted;  // under .update
        int code;
        std::string line;
    };
    // A linked folder is treated as if it held nothing: the files are there behind the link, yet
    // the download is said to lack data/a.txt. If the update folder itself is the link, the start
    // does not use it at all and returns 0.
    const Case cases[] = {
        {"the update folder", "", 0, "[WARN ] update: {U} is a link: not used"},
        {"the version folder", "1.0.1", 3, "[ERROR] update: the download lacks data/a.txt: its download removed"},
        {"the staged folder", "1.0.1/files", 3, "[ERROR] update: the download lacks data/a.txt: its download removed"},
        {"a staged sub-folder", "1.0.1/files/data", 3, "[ERROR] update: the download lacks data/a.txt: its download removed"},
    };
    for (const Case& test : cases) {
        InstallFixture fixture;
        // The link leads to a copy of what it replaces, holding a file of the player's too.
        const std::filesystem::path outside = fixture.install().parent_path() / "outside";
        // Appending an empty path would leave a trailing separator, and a link cannot be created
        // under such a name.
        const std::filesystem::path planted = test.planted.empty() ? fixture.updates() : fixture.updates() / test.planted;
        // The copy has to come before the removal below, as it is the only source of what the link
        // will lead to.
        std::filesystem::copy(planted, outside, std::filesystem::copy_options::recursive);
        writeFile(outside / "photos/holiday.jpg", "photo");
        std::filesystem::remove_all(planted);
        std::filesystem::create_directory_symlink(outside, planted);
        // The bytes of each file behind the link, keyed by full path, so that after the run each
        // can be read again and compared.
        const Snapshot kept = [&outside] {
            Snapshot files;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(outside)) {
                if (entry.is_regular_file()) {
                    files[entry.path().string()] = readFile(entry.path());
                }
            }
            return files;
        }();
        const RunnerResult result = fixture.run();
        EXPECT_EQ(result.code, test.code) << result.log;
        std::string line = test.line;
        // The folder's path is known only at run time, so the table holds a three-character mark
        // that is replaced here.
        if (const size_t at = line.find("{U}"); at != std::string::npos) {
            line.replace(at, 3, fixture.updates().string());
        }
        EXPECT_TRUE(contains(result.log, line)) << result.log;
        EXPECT_EQ(fixture.snapshot(), InstallFixture::oldRelease()) << test.name;
        for (const auto& [path, bytes] : kept) {
            EXPECT_EQ(readFile(path), bytes) << test.name << ": " << path;
        }
    }
}

// Undoing the install means taking the new a.txt out of the install folder, and its place in
// staging is now a link. The old release must come back without that file landing behind the link.
TEST(Install, TheRollbackMovesNothingThroughALinkedStagedFolder) {
    InstallFixture fixture;
    writeJournal(fixture, journalOf("moving"));
    std::filesystem::create_directories(fixture.updates() / "old/data");
    std::filesystem::rename(fixture.install() / "data/a.txt", fixture.updates() / "old/data/a.txt");
    std::filesystem::rename(fixture.staging() / "data/a.txt", fixture.install() / "data/a.txt");
    const std::filesystem::path outside = fixture.install().parent_path() / "outside";
    // a.txt has already moved to the install folder, so the copy holds b/new.txt but no a.txt. One
    // found there after the run could only have come through the link.
    std::filesystem::copy(fixture.staging() / "data", outside, std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(fixture.staging() / "data");
    std::filesystem::create_directory_symlink(outside, fixture.staging() / "data");
    const RunnerResult result = fixture.run();
    EXPECT_TRUE(contains(result.log, "update: the install of 1.0.1 was cut off: rolled back")) << result.log;
    // The link went with the rollback, and with it the files staged behind it: the download is dropped.
    EXPECT_EQ(result.error, "the download lacks data/b/new.txt") << result.log;
    EXPECT_EQ(fixture.snapshot(), InstallFixture::oldRelease());
    EXPECT_FALSE(std::filesystem::exists(outside / "a.txt"));
    EXPECT_EQ(readFile(outside / "b/new.txt"), "new file");
}

// Reading through a link is allowed, writing is not: the start must put a file of its own in the
// link's place and leave the outside text as it was.
TEST(Install, LinkedReadyAndJournalFilesAreReplacedNotWrittenThrough) {
    for (const std::string name : {"ready.json", "apply.json"}) {
        InstallFixture fixture;
        const std::filesystem::path outside = fixture.install().parent_path() / "outside.json";
        // A journal that rolls back nothing, or the ready.json itself: both are read through the link.
        const std::string text = name == "ready.json"
                                     ? readFile(fixture.updates() / "ready.json")
                                     : nlohmann::json({{"state", "moving"}, {"version", "1.0.1"}}).dump();
        writeFile(outside, text);
        // The fixture has no apply.json at this point; remove then just returns false, so one line
        // serves both names.
        std::filesystem::remove(fixture.updates() / name);
        std::filesystem::create_symlink(outside, fixture.updates() / name);
        const RunnerResult result = fixture.run();
        EXPECT_EQ(result.code, 1) << result.log;
        EXPECT_EQ(fixture.snapshot(), InstallFixture::newRelease()) << name;
        EXPECT_EQ(readFile(outside), text) << name;
        EXPECT_FALSE(std::filesystem::is_symlink(fixture.updates() / "ready.json")) << name;
    }
}

// Files are not replaced while another process runs from the same install. The start returns 4
// without a single change and keeps the download for later.
TEST(Install, AnotherCopyRunningWaits) {
    InstallFixture fixture;
    // The sleeping process must be this fixture's own runner, because other copies are looked up
    // by the path of the executable.
    std::string program = fixture.runner().string();
    std::string mode = "--sleep";
    std::string seconds = "30";
    char* argv[] = {program.data(), mode.data(), seconds.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    // Gives the other copy time to be up before the start looks for it.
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

// The cut tests' releases: 1.0.1 changes a file, removes one, empties the folder lib (which goes),
// makes the folder data/b, and turns the file doc/readme into a folder.
const Files kCutOld = {{"data/a.txt", "old a"}, {"data/gone.txt", "gone"}, {"doc/readme", "readme"},
                       {"keep.txt", "keep"}, {"lib/old.txt", "lib"}};
const Files kCutNew = {{"data/a.txt", "new a"}, {"data/b/new.txt", "new file"}, {"doc/readme/en.txt", "english"},
                       {"keep.txt", "keep"}};
// Changes an uncut install of them makes at most, with either kind of move; every one is cut.
constexpr int kCutChanges = 32;

// The runner looks for exactly 1 here; any other value leaves its moves as plain renames.
std::map<std::string, std::string> moveEnv(bool linkMoves) {
    return {{"VEXA_TEST_LINK_MOVES", linkMoves ? "1" : ""}};
}

// Cut the first start after each of its changes and, for each such cut, the second start after
// each of its changes: the next start that runs to its end leaves exactly one whole release,
// folders included, and the one after it the new release. One test per first cut and kind of move
// (the rename, or the link and unlink that stand in for it), so they run side by side.
class CutInstall : public testing::TestWithParam<std::tuple<bool, int>> {};

// Each round makes four starts on a fresh fixture: one cut at the parameter, one cut at secondCut,
// and two that run to their end. A start that exits with 0 was not cut, so it must leave a whole
// release at once; a killed one exits with 9 and may leave a mixture.
TEST_P(CutInstall, LeavesOneWholeRelease) {
    const auto [linkMoves, cut] = GetParam();
    const std::map<std::string, std::string> env = moveEnv(linkMoves);
    // No upper bound is needed. If the second start makes 5 changes, the rounds 1 to 5 kill it and
    // round 6 lets it finish, which ends the loop.
    for (int secondCut = 1;; ++secondCut) {
        // Built anew for each round, since the second cut must always start from the same state
        // that the first cut left.
        InstallFixture fixture(kCutOld, kCutNew, true);
        const Snapshot before = fixture.before();
        const Snapshot after = fixture.after();
        const RunnerResult first = fixture.run(cut, 0, env);
        if (first.exitCode == 0) {
            const Snapshot now = fixture.snapshot();
            ASSERT_TRUE(now == before || now == after) << "cut " << cut;
        }
        const RunnerResult second = fixture.run(secondCut, 0, env);
        const Snapshot now = fixture.snapshot();
        if (second.exitCode == 0) {
            ASSERT_TRUE(now == before || now == after) << "cut " << cut << ", then " << secondCut;
        }
        const RunnerResult uncut = fixture.run(0, 0, env);
        // ASSERT leaves the test function, so a runner that fails on each start ends the test here
        // and does not keep the loop going for ever.
        ASSERT_EQ(uncut.exitCode, 0);
        ASSERT_NE(uncut.code, 3) << uncut.log;
        const Snapshot whole = fixture.snapshot();
        ASSERT_TRUE(whole == before || whole == after) << "cut " << cut << ", then " << secondCut << "\n" << uncut.log;
        // The third start may have installed the release and left the clean-up to the next one, so
        // only after this fourth start must the new release be in place and the update folder
        // gone.
        ASSERT_EQ(fixture.run(0, 0, env).exitCode, 0);
        EXPECT_EQ(fixture.snapshot(), after) << "cut " << cut << ", then " << secondCut;
        EXPECT_FALSE(std::filesystem::exists(fixture.updates())) << "cut " << cut << ", then " << secondCut;
        if (second.exitCode == 0) {
            break;  // the second start ran to its end: each of its changes has been cut
        }
    }
}

// Guards the constant the cuts are built on. If an install came to make 33 changes, the cut after
// the last one would be left out without notice; this test fails instead.
TEST(Install, EveryChangeOfAnUncutInstallIsCut) {
    for (const bool linkMoves : {false, true}) {
        InstallFixture fixture(kCutOld, kCutNew);
        const RunnerResult result = fixture.run(0, 0, moveEnv(linkMoves));
        EXPECT_EQ(result.code, 1) << result.log;
        EXPECT_LE(result.changes, kCutChanges) << linkMoves;
    }
}

// Range leaves out its end, so the cuts run from 1 to 32; 0 would mean no cut. With both kinds of
// move that makes 64 tests.
INSTANTIATE_TEST_SUITE_P(Install, CutInstall, testing::Combine(testing::Bool(), testing::Range(1, kCutChanges + 1)));

}  // namespace
}  // namespace vexa::update::test
