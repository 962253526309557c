#include "platform/app_data.h"
#include "platform/durable_file.h"
#include "platform/waitable_timer.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace vexa {
namespace {

TEST(AppDataTest, EmptyVariablesCountAsUnset) {
    setenv("APPDATA", "", 1);
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    EXPECT_EQ(appDataFolder(), std::filesystem::path("/xdg"));
}

TEST(DurableFileTest, ReplacesAndKeepsPermissions) {
    test::TempDir dir;
    const auto path = dir / "f.txt";
    test::writeFile(path, "old");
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

TEST(WaitableTimerTest, SleepsOnlyOnceOpened) {
    WaitableTimer timer;
    EXPECT_FALSE(timer.sleepFor(1000));
    ASSERT_TRUE(timer.open());
    EXPECT_TRUE(timer.sleepFor(0));
    EXPECT_TRUE(timer.sleepFor(-5));
    EXPECT_TRUE(timer.sleepFor(100000));
}

}  // namespace
}  // namespace vexa
