/*
 * Checks how Assets finds its root folder, reads textures/index.json and turns names into paths.
 * Most tests build small folder trees in a TempDir and compare the resulting paths, often with no
 * picture or model file present. The AssetLookups fixture shares one loaded table and an overlay
 * folder that takes effect only after setOverlay. The search from the executable's own folder
 * cannot be moved inside a running process, so AssetSearch copies this program elsewhere and reads
 * the root that the copy prints.
 */
#include "core/assets/assets.h"

#include "core/base/log.h"
#include "platform/process.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace vexa {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;
using test::TempDir;
using test::writeFile;

// The table is what makes a folder count as an asset root, so writing this one file is enough to
// create a candidate.
void makeRoot(const fs::path& root, const std::string& index = "{}") { writeFile(root / "textures" / "index.json", index); }

TEST(AssetKey, LowerCasesAndTurnsBlanksIntoUnderscores) {
    EXPECT_EQ(assetKey("Big Crate.X"), "big_crate.x");
    EXPECT_EQ(assetKey("HERO.BMP"), "hero.bmp");
    EXPECT_EQ(assetKey(""), "");
}

TEST(FindAssetRoot, PrefersTheFullNameAndTheNearerLevel) {
    TempDir dir;
    const fs::path start = dir / "a/b/c";
    fs::create_directories(start);
    makeRoot(dir / "a/b/assets");
    makeRoot(dir / "a/b/data/TheVexa/assets");
    makeRoot(dir / "a/assets");
    // Both a/b candidates lie one level above the start, where data/TheVexa/assets beats plain
    // assets. Each removal below uncovers the next choice, ending with a/assets two levels up.
    EXPECT_EQ(findAssetRoot(start), dir / "a/b/data/TheVexa/assets");
    fs::remove_all(dir / "a/b/data");
    EXPECT_EQ(findAssetRoot(start), dir / "a/b/assets");
    fs::remove_all(dir / "a/b/assets");
    EXPECT_EQ(findAssetRoot(start), dir / "a/assets");
    // A folder named assets without the table does not count.
    fs::remove_all(dir / "a/assets/textures");
    EXPECT_EQ(findAssetRoot(start), std::nullopt);
}

TEST(FindAssetRoot, LooksAtTheStartAndItsSevenNearestAncestorsOnly) {
    TempDir dir;
    makeRoot(dir / "assets");
    fs::path seven = dir.path();
    for (int i = 1; i <= 7; ++i) {
        seven /= std::to_string(i);
    }
    fs::create_directories(seven / "8");
    // From 1/2/3/4/5/6/7 the temporary folder is the seventh ancestor and still within reach; from
    // the added 8 it is the eighth and is not looked at.
    EXPECT_EQ(findAssetRoot(seven), dir / "assets");
    EXPECT_EQ(findAssetRoot(seven / "8"), std::nullopt);
}

TEST(FindAssetRoot, AFolderThatCannotBeExaminedCountsAsAbsent) {
    TempDir dir;
    fs::create_directories(dir / "x");
    // A relative link target is resolved from the link's own folder, so this link points at
    // itself. Following it gives an error rather than a plain "not found", and the search has to
    // carry on to the parent all the same.
    fs::create_directory_symlink("loop", dir / "x/loop");
    fs::create_directory_symlink(dir / "x/loop", dir / "x/assets");  // assets -> loop -> loop ...
    fs::create_directory_symlink(dir / "x/assets", dir / "x/loop2");
    makeRoot(dir / "assets");
    EXPECT_EQ(findAssetRoot(dir / "x"), dir / "assets");
}

TEST(AssetsLoad, AGivenFolderWithoutTheTableFailsWithoutASearch) {
    TempDir dir;
    LogCapture log;
    Assets assets;
    // Nothing was created at this path. A given folder is taken as it stands, and the log names
    // the table missing from it.
    EXPECT_FALSE(assets.load(dir / "empty"));
    EXPECT_TRUE(log.contains("missing " + (dir / "empty/textures/index.json").string()));
}

TEST(AssetsLoad, FindsThePackFromTheExecutableAndReadsItsTables) {
    LogCapture log;
    Assets assets;
    // An empty path asks for the search, which here starts from the test program's own place in
    // the build.
    ASSERT_TRUE(assets.load({}));
    // Both sides are made canonical, so a link or a ".." in either spelling of the folder does not
    // matter.
    const fs::path root = fs::canonical(test::packAssets());
    EXPECT_EQ(fs::canonical(assets.root()), root);
    EXPECT_TRUE(log.contains("assets: " + assets.root().string() + " (" + std::to_string(assets.textureNames().size()) +
                             " textures)"));
    EXPECT_TRUE(log.contains("shared files: 3 stored once ("));
}

// Tables of index texts that are not what the game expects: each fails the load with a logged
// reason instead of ending the program.
TEST(AssetsLoad, AMalformedIndexFailsTheLoadWithTheReadersMessage) {
    // The cases go from text that is not JSON to a wrong type at each depth: the whole document,
    // "textures", one entry, "png" and "hires". The explicit length 4 keeps the zero byte and the
    // x after it, where a plain literal would end at the zero.
    const std::string bad[] = {
        std::string("{}\0x", 4),
        "{",
        "[]",
        "7",
        "// comment\n{}",
        R"({"textures": 5})",
        R"({"textures": "x"})",
        R"({"textures": true})",
        R"({"textures": {"a.png": 1}})",
        R"({"textures": [{"png": 3}]})",
        R"({"textures": {"a.png": {"hires": "x"}}})",
        R"({"textures": {"a.png": {"hires": {"png": null}}}})",
    };
    for (const std::string& text : bad) {
        TempDir dir;
        makeRoot(dir.path(), text);
        LogCapture log;
        Assets assets;
        EXPECT_FALSE(assets.load(dir.path())) << text;
        EXPECT_TRUE(log.contains("assets: " + (dir / "textures/index.json").string() + " is invalid (")) << text;
        // A failed load leaves no entries behind, not even those read before the bad one.
        EXPECT_TRUE(assets.textureNames().empty()) << text;
    }
}

TEST(AssetsLoad, EmptyIndexShapesGiveNoEntries) {
    // A null or empty value counts as no textures, while a number, text or true in the same place
    // fails the load in the test above.
    for (const char* text : {"null", "{}", R"({"textures": null})", R"({"textures": {}})", R"({"textures": []})"}) {
        TempDir dir;
        makeRoot(dir.path(), text);
        Assets assets;
        EXPECT_TRUE(assets.load(dir.path())) << text;
        EXPECT_TRUE(assets.textureNames().empty()) << text;
    }
}

TEST(AssetsLoad, AnArrayOfTexturesIsKeyedByIndex) {
    Assets assets;
    ASSERT_TRUE(assets.load(test::packData() / "TheVexa" / "array_index"));
    // With no names in an array, the position serves as the key, written as text.
    EXPECT_EQ(assets.textureNames(), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(assets.indexedTexturePath("0"), assets.root() / "textures/original/rgb.png");
    EXPECT_TRUE(assets.hasHires("1"));
    EXPECT_EQ(assets.indexedTexturePath("1"), assets.root() / "textures/hires/sky_hi.png");
}

// Loads a table in which each entry stands for one lookup case: a .bmp, a .tga, a hires version,
// an empty hires object and an entry with no file name. Only the table is written, so the tests
// create whatever other files they need.
class AssetLookups : public ::testing::Test {
protected:
    void SetUp() override {
        // A value inherited from the caller's environment would switch the overlay off and fail
        // the tests that use one.
        unsetenv("VEXA_NO_HERO_OVERLAY");
        makeRoot(root, R"({"textures": {
            "hero.bmp": {"png": "hero.bmp"},
            "villain.tga": {"png": "villain.tga"},
            "sky.png": {"png": "sky.png", "hires": {"png": "sky_hi.png"}},
            "flat.png": {"png": "flat.png", "hires": {}},
            "b.png": {}
        }})");
        ASSERT_TRUE(assets.load(root));
    }

    // dir has to stay first: members are initialised in the order they are declared, and root and
    // overlay are built from it.
    TempDir dir;
    fs::path root = dir / "root";
    fs::path overlay = dir / "overlay";
    Assets assets;
};

TEST_F(AssetLookups, ModelsAreNamedByTheStemOfTheKeyInTheGroupAsGiven) {
    // "Big Crate.X" becomes the key big_crate.x, then the stem big_crate with .glb added. The
    // group is not turned into a key, so "Props" keeps its capital.
    EXPECT_EQ(assets.modelPath("props", "Big Crate.X"), root / "models/props/big_crate.glb");
    EXPECT_EQ(assets.modelPath("Props", "crate"), root / "models/Props/crate.glb");
    assets.setOverlay(overlay);
    writeFile(overlay / "models/props/big_crate.glb", "");
    EXPECT_EQ(assets.modelPath("props", "Big Crate.X"), overlay / "models/props/big_crate.glb");
    // The base path passes over the overlay even while the overlay holds a file of that name.
    EXPECT_EQ(assets.baseModelPath("props", "Big Crate.X"), root / "models/props/big_crate.glb");
}

TEST_F(AssetLookups, TexturesAreFoundByKeyThenByStemAsBmpThenTga) {
    EXPECT_EQ(assets.texturePath("Hero.BMP"), root / "textures/original/hero.bmp");
    // hero.png is no key of the table, so the stem is tried as hero.bmp and found. villain.bmp
    // misses in the same way and goes on to villain.tga.
    EXPECT_EQ(assets.texturePath("hero.png"), root / "textures/original/hero.bmp");
    EXPECT_EQ(assets.texturePath("Villain.bmp"), root / "textures/original/villain.tga");
    EXPECT_EQ(assets.texturePath("nothing.png"), std::nullopt);
    // An entry without "png" adds an empty name, which leaves the folder with its trailing slash.
    EXPECT_EQ(assets.texturePath("b.png"), root / "textures/original/");
}

TEST_F(AssetLookups, AHiresEntryWinsWhetherOrNotItsFileExists) {
    EXPECT_TRUE(assets.hasHires("SKY.png"));
    EXPECT_EQ(assets.texturePath("sky.png"), root / "textures/hires/sky_hi.png");
    // An empty hires object names no file and counts as none, so the original is used.
    EXPECT_FALSE(assets.hasHires("flat.png"));
    EXPECT_EQ(assets.texturePath("flat.png"), root / "textures/original/flat.png");
    EXPECT_FALSE(assets.hasHires("none.png"));
}

TEST_F(AssetLookups, TheOverlaysLooseTextureComesFirst) {
    assets.setOverlay(overlay);
    // The overlay is set but holds no such file yet, so the path from the table still stands.
    EXPECT_EQ(assets.texturePath("Hero.bmp"), root / "textures/original/hero.bmp");
    writeFile(overlay / "textures/hero.bmp", "x");
    EXPECT_EQ(assets.texturePath("Hero.bmp"), overlay / "textures/hero.bmp");
    EXPECT_EQ(assets.indexedTexturePath("Hero.bmp"), root / "textures/original/hero.bmp");
}

TEST_F(AssetLookups, TheOverlayStaysOffWhenTheSwitchIsSet) {
    // The value is empty on purpose: it is enough that the variable is set.
    setenv("VEXA_NO_HERO_OVERLAY", "", 1);
    LogCapture log;
    assets.setOverlay(overlay);
    EXPECT_TRUE(assets.overlay().empty());
    EXPECT_TRUE(log.contains("assets: overlay " + overlay.string() + " off (VEXA_NO_HERO_OVERLAY)"));
    unsetenv("VEXA_NO_HERO_OVERLAY");
    assets.setOverlay({});
    EXPECT_TRUE(assets.overlay().empty());
}

TEST_F(AssetLookups, MusicAndSoundsKeepTheirExtensionAndPreferTheOverlay) {
    EXPECT_EQ(assets.musicPath("Boss Theme.MP3"), root / "audio/music/boss_theme.mp3");
    EXPECT_EQ(assets.soundPath("Punch.wav"), root / "audio/sfx/punch.wav");
    assets.setOverlay(overlay);
    writeFile(overlay / "audio/sfx/punch.wav", "");
    EXPECT_EQ(assets.soundPath("Punch.wav"), overlay / "audio/sfx/punch.wav");
    // The overlay is tried file by file: it holds the sound but not this track, so the music still
    // comes from the root.
    EXPECT_EQ(assets.musicPath("Boss Theme.MP3"), root / "audio/music/boss_theme.mp3");
}

TEST_F(AssetLookups, VideosTryMp4ThenMpgInTheOverlayThenTheRoot) {
    // With no file in any place, the answer is the last candidate, the root's .mpg.
    EXPECT_EQ(assets.videoPath("Intro"), root / "video/intro.mpg");
    writeFile(root / "video/intro.mpg", "");
    EXPECT_EQ(assets.videoPath("Intro"), root / "video/intro.mpg");
    writeFile(root / "video/intro.mp4", "");
    EXPECT_EQ(assets.videoPath("Intro.avi"), root / "video/intro.mp4");
    assets.setOverlay(overlay);
    writeFile(overlay / "video/intro.mpg", "");
    // The folder counts before the extension: the overlay's .mpg wins although the root has an
    // .mp4.
    EXPECT_EQ(assets.videoPath("Intro"), overlay / "video/intro.mpg");
}

TEST_F(AssetLookups, GameDataNamesAreUsedUnchanged) {
    // As a key this name would become stage1.json; the capital has to survive, because a
    // case-sensitive file system would not find the file otherwise.
    EXPECT_EQ(assets.gameDataPath("stages/Stage1.json"), root / "gamedata/stages/Stage1.json");
}

TEST_F(AssetLookups, TextureNamesAreSorted) {
    EXPECT_EQ(assets.textureNames(),
              (std::vector<std::string>{"b.png", "flat.png", "hero.bmp", "sky.png", "villain.tga"}));
    EXPECT_TRUE(Assets().textureNames().empty());
}

TEST_F(AssetLookups, NamesThatCannotBeExaminedCountAsAbsent) {
    assets.setOverlay(overlay);
    // 400 letters exceed the 255 bytes that common file systems allow in a name, so checking for
    // the file gives an error instead of a plain no. Each lookup then answers as if the file were
    // absent.
    const std::string longName(400, 'n');
    EXPECT_EQ(assets.modelPath("props", longName), root / "models/props" / (longName + ".glb"));
    EXPECT_EQ(assets.videoPath(longName), root / "video" / (longName + ".mpg"));
    EXPECT_EQ(assets.soundPath(longName), root / "audio/sfx" / longName);
    EXPECT_EQ(assets.texturePath(longName), std::nullopt);
}

// The search from the executable's folder, seen from a copy of this test program placed in a
// folder tree of its own: the copy runs only this probe, which loads and prints the root.
TEST(AssetsProbe, PrintsTheRootFoundFromHere) {
    // In a normal run of the suite the variable is unset and the probe is skipped; AssetSearch
    // sets it for its copies.
    if (!std::getenv("VEXA_ASSETS_PROBE")) {
        GTEST_SKIP() << "run by the search tests below";
    }
    Assets assets;
    ASSERT_TRUE(assets.load({}));
    std::cout << "ROOT=" << assets.root().string() << "\n";
}

// Runs the probe from a chosen executable folder and working directory, the two places where the
// search starts.
class AssetSearch : public ::testing::Test {
protected:
    // Copies this test program to <dir>/<folder>/probe and runs its probe in cwd.
    test::ProcessResult probe(const fs::path& folder, const fs::path& cwd) {
        fs::create_directories(folder);
        fs::create_directories(cwd);
        // Overwriting is needed because one test probes twice from the same folder.
        fs::copy_file(executableFile(), folder / "probe", fs::copy_options::overwrite_existing);
        return test::runProcess({(folder / "probe").string(), "--gtest_filter=AssetsProbe.*"}, cwd,
                                {{"VEXA_ASSETS_PROBE", "1"}});
    }

    TempDir dir;
};

TEST_F(AssetSearch, TheExecutablesFolderComesBeforeTheWorkingDirectory) {
    makeRoot(dir / "game/data/TheVexa/assets");
    makeRoot(dir / "work/assets");
    // The pack lies two levels above the executable, while the other root is right in the working
    // directory; the executable's side still wins.
    const auto result = probe(dir / "game/bin/x86", dir / "work");
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("ROOT=" + (dir / "game/data/TheVexa/assets").string() + "\n"), std::string::npos)
        << result.out;
}

TEST_F(AssetSearch, AFolderTooFarAboveTheExecutableIsFoundFromTheWorkingDirectory) {
    makeRoot(dir / "assets");
    // The copy sits eight levels below the root, one more than the search climbs, and the first
    // working directory is in an unrelated tree, so both searches fail.
    const fs::path deep = dir / "1/2/3/4/5/6/7/8";
    TempDir elsewhere;
    auto result = probe(deep, elsewhere / "w");
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.err.find("assets folder not found (looked upward from the executable and the working directory)"),
              std::string::npos)
        << result.err;
    // From dir/1 the root is one level up, so the second search finds it where the first still
    // cannot.
    result = probe(deep, dir / "1");
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("ROOT=" + (dir / "assets").string() + "\n"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace vexa
