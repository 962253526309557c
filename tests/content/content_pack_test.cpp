/*
 * Runs the vexa-content tool as a separate process and checks the pack it writes. The first tests
 * look at the output as plain files: equal bytes from two runs, and a clean replacement of an
 * older pack. The later ones read a pack through Assets, then compare the headers of single
 * pictures with the layouts expected of them. Tests that need a fresh pack make their own in a
 * temporary folder, so they do not depend on each other.
 */
#include "core/assets/assets.h"
#include "core/assets/shared_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace vexa {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;

// Every file under folder, by its path relative to folder, with its bytes.
std::map<std::string, std::string> filesUnder(const fs::path& folder) {
    // Keys are relative with forward slashes, so trees under two different temporary folders can
    // be compared name by name.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), folder).generic_string()] = readFile(entry.path());
        }
    }
    return files;
}

test::ProcessResult makePack(const fs::path& data) {
    // The tool takes the output folder as its one argument; the last value, 120, is the limit
    // handed to runProcess.
    return test::runProcess({test::buildFile("tools/vexa-content").string(), data.string()}, {}, {}, 120);
}

TEST(ContentPack, TwoRunsWriteTheSameBytes) {
    TempDir first;
    TempDir second;
    const auto a = makePack(first.path());
    const auto b = makePack(second.path());
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    const auto one = filesUnder(first.path());
    const auto two = filesUnder(second.path());
    // Two empty trees would also be equal, so the comparison counts only once the pack is known to
    // hold files.
    ASSERT_FALSE(one.empty());
    EXPECT_TRUE(one.count("SHARED.txt"));
    EXPECT_TRUE(one.count("TheVexa/assets/textures/index.json"));
    // Equal sizes, together with each name of the first tree being found in the second, rule out
    // an extra file on either side.
    ASSERT_EQ(one.size(), two.size());
    for (const auto& [name, bytes] : one) {
        const auto other = two.find(name);
        ASSERT_NE(other, two.end()) << name;
        // Comparing inside EXPECT_TRUE keeps a failure down to the file's name; EXPECT_EQ would
        // print the bytes of both files.
        EXPECT_TRUE(bytes == other->second) << name << " differs between runs";
    }
}

// A run over an older pack puts the whole new one in its place: nothing of the old one stays, and
// nothing is left beside it.
TEST(ContentPack, ARunOverAnOldPackReplacesItWhole) {
    TempDir parent;
    // The pack goes one level below the temporary folder so that the folder around it can be
    // listed at the end.
    const fs::path data = parent.path() / "data";
    ASSERT_EQ(makePack(data).exitCode, 0);
    // One stale file lies deep in the assets and one at the top, so clearing just one of these
    // places would not pass.
    test::writeFile(data / "TheVexa" / "assets" / "stale.json", "{}");
    test::writeFile(data / "stale.txt", "old");
    const auto again = makePack(data);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_FALSE(fs::exists(data / "TheVexa" / "assets" / "stale.json"));
    EXPECT_FALSE(fs::exists(data / "stale.txt"));
    EXPECT_TRUE(fs::exists(data / "SHARED.txt"));
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(parent.path())) {
        beside.push_back(entry.path().filename().string());
    }
    // An exact match on the listing catches temporary or backup folders left next to the pack,
    // whatever their names.
    EXPECT_EQ(beside, std::vector<std::string>{"data"});
}

TEST(ContentPack, TheAssetIndexLoadsAFreshPack) {
    TempDir data;
    ASSERT_EQ(makePack(data.path()).exitCode, 0);
    test::LogCapture log;
    Assets assets;
    ASSERT_TRUE(assets.load(data / "TheVexa/assets"));
    EXPECT_TRUE(log.contains("shared files: 3 stored once (" + (data / "SHARED.txt").string() + ")"));
    for (const std::string& name : assets.textureNames()) {
        EXPECT_EQ(name, assetKey(name)) << "keys are lower case";
        // This entry is in the index without a file behind it, so the existence check leaves it
        // out and its absence is checked after the loop.
        if (name != "missing.png") {
            EXPECT_TRUE(assetExists(*assets.texturePath(name))) << name;
        }
    }
    EXPECT_FALSE(assetExists(*assets.texturePath("missing.png")));
    EXPECT_TRUE(fs::exists(assets.gameDataPath("input_default.json")));
    EXPECT_TRUE(fs::exists(assets.root() / "lang/en.json"));
    EXPECT_TRUE(fs::exists(assets.root() / "lang/it.json"));
}

// The colour type byte of a PNG's header: 0 grey, 2 RGB, 4 grey and alpha, 6 RGBA.
int pngColourType(const fs::path& file) {
    const std::string bytes = readFile(file);
    // The size check comes first because it guards the read of byte 25; a file too short or
    // without the PNG letters gives -1, which equals none of the expected types.
    return bytes.size() > 25 && bytes.compare(1, 3, "PNG") == 0 ? static_cast<unsigned char>(bytes[25]) : -1;
}

TEST(ContentPack, ThePicturesHaveTheLayoutsTheGameReads) {
    Assets assets;
    ASSERT_TRUE(assets.load(test::packAssets()));
    EXPECT_EQ(pngColourType(*assets.texturePath("grey.png")), 0);
    EXPECT_EQ(pngColourType(*assets.texturePath("grey_alpha.png")), 4);
    EXPECT_EQ(pngColourType(*assets.texturePath("rgb.png")), 2);
    EXPECT_EQ(pngColourType(*assets.texturePath("rgba.png")), 6);
    EXPECT_EQ(readFile(*assets.texturePath("hero.png")).substr(0, 2), "BM");
    // Asked for as .bmp but stored as .tga: the lookup falls back from the full name to the stem.
    EXPECT_EQ(assets.texturePath("Villain.bmp")->filename(), "villain.tga");

    // panels1.tga: an uncompressed 256 x 256 TGA of 32 bits per pixel.
    const std::string atlas = readFile(*assets.texturePath("Panels1.TGA"));
    // 18 header bytes plus 256 x 256 x 4 of pixels make 262162; the ASSERT stops the test here
    // before a shorter file is indexed below.
    ASSERT_GE(atlas.size(), 18u + 256 * 256 * 4);
    EXPECT_EQ(atlas[2], 2);
    // TGA sizes are little-endian: bytes 0 and 1 give 0 | 1 << 8 = 256. The casts keep a byte of
    // 128 or more from turning negative.
    EXPECT_EQ(static_cast<unsigned char>(atlas[12]) | static_cast<unsigned char>(atlas[13]) << 8, 256);
    EXPECT_EQ(static_cast<unsigned char>(atlas[14]) | static_cast<unsigned char>(atlas[15]) << 8, 256);
    EXPECT_EQ(atlas[16], 32);

    // The panel skin is 256 x 128 (PNG header width and height, big-endian).
    const std::string skin = readFile(*assets.texturePath("menu_ui.png"));
    ASSERT_GT(skin.size(), 24u);
    // Reads four bytes with the highest first, so 0 0 1 0 gives 256; uint8_t comes before uint32_t
    // to stop sign extension.
    const auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(skin[at])) << 24 | uint32_t(uint8_t(skin[at + 1])) << 16 |
               uint32_t(uint8_t(skin[at + 2])) << 8 | uint32_t(uint8_t(skin[at + 3]));
    };
    EXPECT_EQ(be32(16), 256u);
    EXPECT_EQ(be32(20), 128u);
    EXPECT_TRUE(assets.hasHires("sky.png"));
    EXPECT_TRUE(fs::exists(*assets.texturePath("sky.png")));
}

}  // namespace
}  // namespace vexa
