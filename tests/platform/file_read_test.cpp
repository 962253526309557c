/*
 * Checks that a regular file within the size limit is read whole, and that anything else is
 * refused with the buffer emptied. One buffer is reused throughout, so bytes left from an earlier
 * read would show.
 */
#include "platform/file_read.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vexa {
namespace {

TEST(FileReadTest, ReadsAWholeFileAndRefusesWhatIsNotOne) {
    test::TempDir dir;
    const std::string text(100000, 'x');
    test::writeFile(dir / "big.bin", text + "end");
    test::writeFile(dir / "empty.bin", "");
    std::vector<unsigned char> bytes = {1, 2, 3};
    ASSERT_TRUE(readRegularFile(dir / "big.bin", bytes, 1 << 20));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text + "end");
    // A buffer holding a longer file's bytes comes back with the shorter file's alone.
    test::writeFile(dir / "small.bin", "abc");
    ASSERT_TRUE(readRegularFile(dir / "small.bin", bytes, 1 << 20));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");
    // An empty file is a success with no bytes. Only the return value tells it from a refusal.
    EXPECT_TRUE(readRegularFile(dir / "empty.bin", bytes, 1 << 20));
    EXPECT_TRUE(bytes.empty());

    struct Case {
        std::filesystem::path path;
        size_t maxSize;
    };
    // The last limit is 100,000 bytes against a file of 100,003, the three extra being "end".
    const Case refused[] = {
        {dir / "missing.bin", 1 << 20},
        {dir.path(), 1 << 20},           // a folder
        {dir / "big.bin", text.size()},  // larger than allowed
    };
    for (const Case& c : refused) {
        // Filled again each time, so that an empty buffer afterwards is the refusal's doing.
        bytes = {1, 2, 3};
        EXPECT_FALSE(readRegularFile(c.path, bytes, c.maxSize)) << c.path;
        EXPECT_TRUE(bytes.empty()) << c.path;
    }
}

}  // namespace
}  // namespace vexa
