/*
 * Exercises the config folder lookup, durable file replacement, link-based moves and a timer
 * against the real system, with files kept in temporary folders. The move test drives two
 * process-wide switches, the link-only mode and the file change hook, and puts both back when it
 * is done. Its hook throws to stop a move halfway, so the next calls meet the state that a killed
 * process would leave.
 */
#include "platform/app_data.h"
#include "platform/durable_file.h"
#include "platform/waitable_timer.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace vexa {
namespace {

TEST(AppDataTest, EmptyVariablesCountAsUnset) {
    setenv("APPDATA", "", 1);
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    // The empty APPDATA is passed over, and the XDG folder comes back as it is, with nothing
    // appended.
    EXPECT_EQ(appDataFolder(), std::filesystem::path("/xdg"));
}

TEST(DurableFileTest, ReplacesAndKeepsPermissions) {
    test::TempDir dir;
    const auto path = dir / "f.txt";
    test::writeFile(path, "old");
    // Owner-only access differs from what a new file usually gets, so a replacement that did not
    // copy the mode would show.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::string error;
    ASSERT_TRUE(replaceFileDurably(path, "new", error)) << error;
    EXPECT_EQ(test::readFile(path), "new");
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(DurableFileTest, AMissingFolderFailsWithAReason) {
    test::TempDir dir;
    std::string error;
    EXPECT_FALSE(replaceFileDurably(dir / "no" / "f.txt", "x", error));
    EXPECT_NE(error.find("create"), std::string::npos);
}

TEST(DurableFileTest, ALinkIsFollowedOrReplacedAsAsked) {
    for (const LinkMode mode : {LinkMode::Follow, LinkMode::Replace}) {
        test::TempDir dir;
        test::writeFile(dir / "elsewhere/target.txt", "target");
        std::filesystem::create_directories(dir / "here");
        std::filesystem::create_symlink(dir / "elsewhere/target.txt", dir / "here/link.txt");
        std::string error;
        ASSERT_TRUE(replaceFileDurably(dir / "here/link.txt", "new", error, mode)) << error;
        EXPECT_EQ(test::readFile(dir / "here/link.txt"), "new");
        // Follow writes through the link and keeps it. Replace puts a plain file in the link's
        // place and leaves the target's text alone.
        EXPECT_EQ(std::filesystem::is_symlink(dir / "here/link.txt"), mode == LinkMode::Follow);
        EXPECT_EQ(test::readFile(dir / "elsewhere/target.txt"), mode == LinkMode::Follow ? "new" : "target");
    }
}

// The hook's throw stands for a kill at that change: the process goes no further.
struct Cut {};
// Set this before installing the hook: 1 throws at the first change, 2 at the second. Starting
// from 0, the first call makes it -1 and nothing is thrown.
int cutCountdown = 0;
void cutAtCountdown() {
    if (--cutCountdown == 0) {
        throw Cut{};
    }
}

TEST(DurableFileTest, LinkMovesRefuseToReplaceAndSurviveACutBetweenTheirCalls) {
    setLinkMovesOnly(true);
    test::TempDir dir;
    test::writeFile(dir / "from.txt", "moved");
    test::writeFile(dir / "taken.txt", "taken");
    EXPECT_EQ(moveFileNoReplace(dir / "from.txt", dir / "taken.txt"), EEXIST);
    EXPECT_EQ(test::readFile(dir / "taken.txt"), "taken");

    // Cut right after the link: one file under both names, which counts as a move not done.
    cutCountdown = 1;
    setFileChangeHook(cutAtCountdown);
    EXPECT_THROW(moveFileNoReplace(dir / "from.txt", dir / "to.txt"), Cut);
    setFileChangeHook(nullptr);
    EXPECT_TRUE(std::filesystem::equivalent(dir / "from.txt", dir / "to.txt"));
    EXPECT_FALSE(forgetHalfMove(dir / "to.txt", dir / "taken.txt"));  // two files: nothing to forget
    // Both names are the same file here, so the second name is dropped and the first stays.
    EXPECT_TRUE(forgetHalfMove(dir / "from.txt", dir / "to.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "to.txt"));
    EXPECT_EQ(test::readFile(dir / "from.txt"), "moved");

    // The same cut, then the move again: it completes.
    cutCountdown = 1;
    setFileChangeHook(cutAtCountdown);
    EXPECT_THROW(moveFileNoReplace(dir / "from.txt", dir / "to.txt"), Cut);
    setFileChangeHook(nullptr);
    // to.txt already exists, yet this is no EEXIST as with taken.txt: it is the same file as
    // from.txt, so only the old name is left to remove.
    EXPECT_EQ(moveFileNoReplace(dir / "from.txt", dir / "to.txt"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "from.txt"));
    EXPECT_EQ(test::readFile(dir / "to.txt"), "moved");
    setLinkMovesOnly(false);
}

TEST(WaitableTimerTest, SleepsOnlyOnceOpened) {
    WaitableTimer timer;
    EXPECT_FALSE(timer.sleepFor(1000));
    ASSERT_TRUE(timer.open());
    // Once the timer is open, zero and negative times count as success.
    EXPECT_TRUE(timer.sleepFor(0));
    EXPECT_TRUE(timer.sleepFor(-5));
    EXPECT_TRUE(timer.sleepFor(100000));
}

}  // namespace
}  // namespace vexa
