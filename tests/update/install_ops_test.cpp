/*
 * Checks the file and process helpers that an install is built from, on real temporary folders and
 * real processes. The file tests follow what an install does to a tree: write a file whole, move
 * one without overwriting, then clear the folders left empty. The last test starts copies of the
 * runner program, because a search for running copies can only be tried on processes that exist.
 * Its two helpers start a copy that sleeps and ask another how many it sees.
 */
#include "support/test_support.h"
#include "update/install_ops.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

// POSIX leaves it to the program to declare this; posix_spawn() gets it so that the child inherits
// the environment.
extern char** environ;

namespace vexa::update {
namespace {

TEST(InstallOps, QuotedArguments) {
    // Backslashes are doubled only where a quote follows them, including the closing quote that is
    // added at the end. That is why the folder's last backslash becomes two while the one after C:
    // stays single. A line break alone does not call for quotes.
    const std::pair<std::string, std::string> cases[] = {
        {"word", "word"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"C:\\Program Files\\", "\"C:\\Program Files\\\\\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},  // two backslashes before a quote become five
        {"line\nbreak", "line\nbreak"},
    };
    for (const auto& [argument, quoted] : cases) {
        EXPECT_EQ(quoteArg(argument), quoted) << argument;
    }
}

TEST(InstallOps, ArgsWithoutTheOptionLast) {
    // The texts are kept in strings because argv needs writable characters.
    std::string texts[] = {"game", "--windowed", "--update-wait"};
    char* argv[] = {texts[0].data(), texts[1].data(), texts[2].data()};
    // The program's name is dropped along with the option. The array has no entry after the third,
    // so looking for the option's value past the count would read outside it.
    EXPECT_EQ(argsWithout(3, argv, "--update-wait", 1), (std::vector<std::string>{"--windowed"}));
}

TEST(InstallOps, AtomicWritesAndMoves) {
    vexa::test::TempDir dir;
    EXPECT_TRUE(writeFileAtomic(dir / "sub/deeper/file.txt", "first"));
    // The second write replaces the first, and the first had to create both folders on the way.
    EXPECT_TRUE(writeFileAtomic(dir / "sub/deeper/file.txt", "second"));
    EXPECT_EQ(vexa::test::readFile(dir / "sub/deeper/file.txt"), "second");
    // A folder in the file's place cannot be replaced: the write fails and leaves no temporary file.
    std::filesystem::create_directories(dir / "taken/child");
    EXPECT_FALSE(writeFileAtomic(dir / "taken", "x"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken/child"));
    size_t entries = 0;
    // Only "sub" and "taken" may be there; a temporary file left by the failed write would be a
    // third entry.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 2u);

    vexa::test::writeFile(dir / "from.txt", "from");
    vexa::test::writeFile(dir / "to.txt", "to");
    // A plain rename would silently replace the target on this platform. moveFile() has to refuse
    // instead, so that no file is lost, and 17 is the system's EEXIST.
    try {
        moveFile(dir / "from.txt", dir / "to.txt");
        FAIL() << "moved onto a file";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "cannot move " + (dir / "from.txt").string() + " to " + (dir / "to.txt").string() + " (error 17)");
    }
    // After the refusal both files still hold their own text.
    EXPECT_EQ(vexa::test::readFile(dir / "from.txt"), "from");
    EXPECT_EQ(vexa::test::readFile(dir / "to.txt"), "to");
    moveFile(dir / "from.txt", dir / "new/folder/moved.txt");
    EXPECT_EQ(vexa::test::readFile(dir / "new/folder/moved.txt"), "from");
    EXPECT_FALSE(std::filesystem::exists(dir / "from.txt"));
    EXPECT_EQ(joinRelative(dir.path(), "a/b.txt"), dir.path() / "a" / "b.txt");
}

TEST(InstallOps, EmptiedFoldersArePruned) {
    vexa::test::TempDir dir;
    std::filesystem::create_directories(dir / "a/b/c");
    std::filesystem::create_directories(dir / "keep/sub");
    vexa::test::writeFile(dir / "keep/still.txt", "x");
    // The paths are those of files already removed, and the search climbs from each one's folder.
    // It takes a/b/c, then a/b, then a; from keep/sub it stops at keep, which still holds a file.
    pruneEmptyFolders(dir.path(), {"a/b/c/gone.txt", "keep/sub/gone.txt", "top.txt"});
    EXPECT_FALSE(std::filesystem::exists(dir / "a"));
    EXPECT_FALSE(std::filesystem::exists(dir / "keep/sub"));
    EXPECT_TRUE(std::filesystem::exists(dir / "keep/still.txt"));
    // The climb ends below the install folder, which stays in place itself.
    EXPECT_TRUE(std::filesystem::exists(dir.path()));
}

TEST(InstallOps, InstalledJsonIsReadFromTheInstall) {
    vexa::test::TempDir dir;
    Manifest manifest;
    std::string error;
    // A missing file and an unusable version are told apart by the error text, and both return
    // false without throwing.
    EXPECT_FALSE(readInstalled(dir.path(), manifest, error));
    EXPECT_EQ(error, "no installed.json");
    vexa::test::writeFile(dir / "installed.json", R"({"version": "1.0", "files": {}})");
    EXPECT_FALSE(readInstalled(dir.path(), manifest, error));
    EXPECT_EQ(error, "bad version 1.0");
    // A missing file reads as empty text, so a caller cannot tell it from an empty file.
    EXPECT_EQ(readFileText(dir / "missing"), "");
    // A folder named installed.json makes an install too.
    vexa::test::TempDir other;
    std::filesystem::create_directories(other / "installed.json");
    setenv("VEXA_UPDATE_DIR", other.path().c_str(), 1);
    EXPECT_EQ(installFolder(), other.path());
    // The variable belongs to the whole process, so it is taken away again before other tests run.
    unsetenv("VEXA_UPDATE_DIR");
}

// Returns while the copy is still running. The caller has to end it and wait for it, or it would
// sleep on after the test.
pid_t startSleeper(const std::filesystem::path& exe) {
    std::string program = exe.string();
    std::string mode = "--sleep";
    std::string seconds = "30";
    char* argv[] = {program.data(), mode.data(), seconds.data(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    return pid;
}

// The program is started from the given path and counts the other processes running from that same
// path. The result is -1 if it printed no count, which differs from finding none; 7 is the length
// of "copies=".
int copiesSeenBy(const std::filesystem::path& exe) {
    const vexa::test::ProcessResult result = vexa::test::runProcess({exe.string(), "--count"});
    const size_t at = result.out.find("copies=");
    return at == std::string::npos ? -1 : std::atoi(result.out.c_str() + at + 7);
}

TEST(InstallOps, OtherCopiesAreThoseOfTheSameFile) {
    vexa::test::TempDir dir;
    const std::filesystem::path first = dir / "one/update-install-runner";
    const std::filesystem::path second = dir / "two/update-install-runner";
    for (const auto& copy : {first, second}) {
        std::filesystem::create_directories(copy.parent_path());
        // Real copies in two folders, so the same program under the same file name exists at two
        // paths.
        std::filesystem::copy_file(vexa::test::buildFile("update-install-runner"), copy);
    }
    EXPECT_EQ(copiesSeenBy(first), 0);  // not itself
    const pid_t sleeper = startSleeper(first);
    // The sleeper's executable is known once it has started.
    for (int i = 0; i < 200 && copiesSeenBy(first) == 0; ++i) {
        // A fresh process may not show its executable at once, so the count is asked again after a
        // short pause, up to 200 times.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(copiesSeenBy(first), 1);
    EXPECT_EQ(copiesSeenBy(second), 0);  // a copy from another folder does not count
    kill(sleeper, SIGKILL);
    // kill() returns before the process is gone. Waiting for it makes sure that it has ended, so
    // that the count below cannot still find it.
    waitpid(sleeper, nullptr, 0);
    // Asked from the test program this time, which does not run from that path, so there is no
    // process of its own to leave out.
    EXPECT_EQ(otherCopiesRunning(first), 0);
}

}  // namespace
}  // namespace vexa::update
