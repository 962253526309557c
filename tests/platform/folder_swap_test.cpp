/*
 * Checks that two folders trade names with their contents, and that a failed swap returns the
 * error number and leaves the disk as it was.
 */
#include "platform/folder_swap.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace vexa {
namespace {

namespace fs = std::filesystem;

TEST(FolderSwap, TheTwoFoldersTradeNamesWithAllTheyHold) {
    test::TempDir dir;
    test::writeFile(dir / "fresh" / "inner" / "a.txt", "new");
    test::writeFile(dir / "old" / "b.txt", "old");
    ASSERT_EQ(swapFolders(dir / "fresh", dir / "old"), 0);
    EXPECT_EQ(test::readFile(dir / "old" / "inner" / "a.txt"), "new");
    // Tells a swap from a merge: the old file must be gone from this name.
    EXPECT_FALSE(fs::exists(dir / "old" / "b.txt"));
    EXPECT_EQ(test::readFile(dir / "fresh" / "b.txt"), "old");
}

TEST(FolderSwap, AMissingFolderFailsAndChangesNothing) {
    test::TempDir dir;
    test::writeFile(dir / "old" / "b.txt", "old");
    EXPECT_EQ(swapFolders(dir / "fresh", dir / "old"), ENOENT);
    EXPECT_EQ(test::readFile(dir / "old" / "b.txt"), "old");
    // The failed call must not leave an empty folder under the missing name.
    EXPECT_FALSE(fs::exists(dir / "fresh"));
}

}  // namespace
}  // namespace vexa
