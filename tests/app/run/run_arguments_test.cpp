/*
 * Checks the arguments a game passes on when it restarts, the names of its log and dump files, and
 * the update's install folder and process start. Restart arguments take two steps: argsWithout
 * drops the program's name and the update wait, then restartArguments adds a state if none is
 * given. The last tests touch the real environment, files and processes, so they need a POSIX
 * system.
 */
#include "app/run/run_arguments.h"
#include "support/test_support.h"
#include "update/install.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vexa {
namespace {

// argv-style pointers over a list of texts.
struct Argv {
    explicit Argv(std::vector<std::string> args) : texts(std::move(args)) {
        for (std::string& text : texts) {
            // The pointers lead into the strings of texts, so texts must not change afterwards,
            // and a copied Argv would still point into the original.
            pointers.push_back(text.data());
        }
    }
    // No null pointer closes the list, so readers have to go by this count.
    int argc() const { return int(pointers.size()); }
    char** argv() { return pointers.data(); }

    std::vector<std::string> texts;
    std::vector<char*> pointers;
};

TEST(RunArguments, LogAndDumpNames) {
    EXPECT_EQ(logFileName("TheVexaDemo"), "thevexademo.log");
    // A .log ending is replaced; a name without one just gets .dmp added.
    EXPECT_EQ(dumpFileName("thevexademo.log"), "thevexademo.dmp");
    EXPECT_EQ(dumpFileName("abc"), "abc.dmp");
}

TEST(RunArguments, TheUpdateWaitIsDroppedFromARestart) {
    Argv args({"game", "--state", "stage:stage2", "--update-wait", "1234", "--windowed"});
    EXPECT_EQ(updateWaitId(args.argc(), args.argv()), 1234u);
    // The 1 is the number of values that go with the option, so 1234 is dropped along with it.
    const auto kept = update::argsWithout(args.argc(), args.argv(), "--update-wait", 1);
    EXPECT_EQ(kept, (std::vector<std::string>{"--state", "stage:stage2", "--windowed"}));
    EXPECT_EQ(restartArguments(kept), kept);  // the given state is kept

    Argv plain({"game", "--windowed"});
    EXPECT_EQ(updateWaitId(plain.argc(), plain.argv()), 0u);
    EXPECT_EQ(restartArguments(update::argsWithout(plain.argc(), plain.argv(), "--update-wait", 1)),
              (std::vector<std::string>{"--windowed", "--state", "menu"}));
}

TEST(RunArguments, TheLastUpdateWaitWins) {
    Argv args({"game", "--update-wait", "12", "--update-wait", "x", "--update-wait", "77"});
    // The unreadable x in the middle neither ends the search nor resets the result; alone, as
    // below, it gives 0, the same as no option.
    EXPECT_EQ(updateWaitId(args.argc(), args.argv()), 77u);
    Argv notNumber({"game", "--update-wait", "x"});
    EXPECT_EQ(updateWaitId(notNumber.argc(), notNumber.argv()), 0u);
    EXPECT_TRUE(update::argsWithout(args.argc(), args.argv(), "--update-wait", 1).empty());
}

TEST(UpdateServices, TheInstallFolderNeedsAnInstalledCopy) {
    test::TempDir dir;
    setenv("VEXA_UPDATE_DIR", dir.path().c_str(), 1);
    EXPECT_TRUE(update::installFolder().empty());
    // The file's presence turns the folder into an install; an empty JSON object is enough.
    test::writeFile(dir / "installed.json", "{}");
    EXPECT_EQ(update::installFolder(), dir.path());
    setenv("VEXA_UPDATE_DIR", "", 1);  // empty: the executable's folder, which is no install
    EXPECT_TRUE(update::installFolder().empty());
    EXPECT_EQ(update::installPending(dir.path(), {}, 0).code, 0);
}

TEST(UpdateServices, RestartSelfStartsAProcessAndSaysSo) {
    test::LogCapture log;
    EXPECT_TRUE(update::restartSelf("/bin/true", {"--state", "menu"}, true));
    // The word true is the program's file name, taken from /bin/true, not a result.
    EXPECT_TRUE(log.contains("[info ] update: started true again"));
    EXPECT_FALSE(update::restartSelf("/nonexistent/game", {}, false));
    // Error 2 is ENOENT, no such file: a program that can't be started is reported back to the
    // caller.
    EXPECT_TRUE(log.contains("[ERROR] update: cannot start /nonexistent/game (error 2)")) << log.text();
    EXPECT_FALSE(update::executablePath().empty());
}

}  // namespace
}  // namespace vexa
