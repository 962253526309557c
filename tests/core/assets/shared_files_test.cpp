/*
 * Checks the table that sends several asset paths to one stored file. A test writes SHARED.txt
 * into a temporary folder and passes that folder to loadSharedFiles. It then asks findShared,
 * which gives null for an unlisted path, resolveShared, which falls back to the path it was given,
 * and assetExists. The loaded entries stay in force after the call until another load replaces
 * them, so a test that depends on them must load its own folder first. The last test gets its
 * table through Assets::load instead.
 */
#include "core/assets/shared_files.h"

#include "core/assets/assets.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;
using test::TempDir;
using test::writeFile;

TEST(SharedFiles, WithoutTheFileEveryPathIsItself) {
    TempDir dir;
    LogCapture log;
    loadSharedFiles(dir.path());
    writeFile(dir / "real.png", "x");
    // A file that is really on disk is still not a shared one: findShared answers from the table
    // alone, while assetExists also accepts the disk.
    EXPECT_EQ(findShared(dir / "real.png"), nullptr);
    EXPECT_EQ(resolveShared(dir / "a.png"), dir / "a.png");
    EXPECT_TRUE(assetExists(dir / "real.png"));
    EXPECT_FALSE(assetExists(dir / "a.png"));
    EXPECT_FALSE(log.contains("shared files:"));
}

TEST(SharedFiles, AListedPathMatchesInAnyCaseSeparatorAndDotSegment) {
    TempDir dir;
    const fs::path d = dir / "D";
    // A tab parts the listed path from its target, and a relative target is taken from the folder
    // that holds the table, so store/a.png means D/store/a.png.
    writeFile(d / "SHARED.txt", "TheVexa/Assets/Textures/Hires/A.png\tstore/a.png\n");
    LogCapture log;
    loadSharedFiles(d);
    EXPECT_TRUE(log.contains("shared files: 1 stored once (" + (d / "SHARED.txt").string() + ")"));
    const fs::path stored = d / "store/a.png";
    // The last spelling is joined as a string to keep its backslashes. On POSIX they are ordinary
    // name characters, so the lookup itself has to turn them into separators.
    const fs::path asked[] = {
        d / "thevexa/assets/textures/hires/a.png",
        d / "THEVEXA/ASSETS/TEXTURES/HIRES/A.PNG",
        d / "thevexa/./assets/textures/hires/a.png",
        d / "thevexa/assets/x/../textures/hires/a.png",
        fs::path(d.string() + "/thevexa\\assets\\textures\\hires\\a.png"),
    };
    for (const fs::path& p : asked) {
        ASSERT_NE(findShared(p), nullptr) << p;
        EXPECT_EQ(*findShared(p), stored) << p;
        EXPECT_EQ(resolveShared(p), stored) << p;
        // Nothing was written at store/a.png, so a listed path counts as existing without its
        // target being on disk.
        EXPECT_TRUE(assetExists(p)) << p;
    }
    EXPECT_EQ(findShared(d / "thevexa/assets/textures/hires/b.png"), nullptr);
}

TEST(SharedFiles, ARelativePathIsTakenFromTheWorkingDirectory) {
    TempDir dir;
    writeFile(dir / "SHARED.txt", "a/b.png\tc.png\n");
    loadSharedFiles(dir.path());
    // The working directory belongs to the whole process, so it is put back before the temporary
    // folder goes away and other tests run.
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    EXPECT_EQ(resolveShared("a/b.png"), fs::absolute(dir.path()).lexically_normal() / "c.png");
    fs::current_path(before);
}

TEST(SharedFiles, LinesAreReadAsTheFileWritesThem) {
    TempDir dir;
    writeFile(dir / "SHARED.txt",
              "# a comment\ttarget\n"
              "crlf.png\tstore/crlf.png\r\n"
              "no tab here\n"
              "\n"
              "back\\slash.png\tstore/back.png\n"
              "twice.png\tstore/first.png\n"
              "tabs.png\tstore/t\tu.png\n"
              "./dot.png\tstore/dot.png\n"
              "abs.png\t/elsewhere/abs.png\n"
              "twice.png\tstore/second.png");
    LogCapture log;
    loadSharedFiles(dir.path());
    // Ten lines give six entries: the comment, the line without a tab and the empty line are
    // skipped, and the two twice.png lines share one key. The ./dot.png line counts although no
    // lookup reaches it.
    EXPECT_TRUE(log.contains("shared files: 6 stored once ("));
    const fs::path base = dir.path();
    EXPECT_EQ(resolveShared(base / "crlf.png"), base / "store/crlf.png");
    EXPECT_EQ(resolveShared(base / "back/slash.png"), base / "store/back.png");
    // For a path listed twice the later line wins, here one without a closing newline.
    EXPECT_EQ(resolveShared(base / "twice.png"), base / "store/second.png");
    // The line is split at its first tab, so a second tab belongs to the target.
    EXPECT_EQ(resolveShared(base / "tabs.png"), base / "store/t\tu.png");
    EXPECT_EQ(resolveShared(base / "abs.png"), fs::path("/elsewhere/abs.png"));
    // Listed paths are not normalised: one with a "." segment never matches.
    EXPECT_EQ(findShared(base / "dot.png"), nullptr);
    EXPECT_EQ(findShared(base / "no tab here"), nullptr);
    EXPECT_EQ(findShared(base / "# a comment"), nullptr);
}

TEST(SharedFiles, TheFolderItselfAndPathsOutsideItAreNeverListed) {
    TempDir dir;
    writeFile(dir / "D/SHARED.txt", "x.png\ty.png\n../out.png\ty.png\n");
    loadSharedFiles(dir / "D");
    EXPECT_NE(findShared(dir / "D/x.png"), nullptr);
    EXPECT_EQ(findShared(dir / "D"), nullptr);
    EXPECT_EQ(findShared(dir / "D/"), nullptr);
    // The table does list ../out.png, but a path that normalises to somewhere outside the folder
    // is not found.
    EXPECT_EQ(findShared(dir / "out.png"), nullptr);
    // Cutting the bare text "D" off "Dx.png" would leave the listed "x.png", so the folder must
    // match up to a separator.
    EXPECT_EQ(findShared(dir / "Dx.png"), nullptr);
}

TEST(SharedFiles, ALaterLoadReplacesTheEntries) {
    TempDir dir;
    writeFile(dir / "a/SHARED.txt", "x.png\ty.png\n");
    loadSharedFiles(dir / "a");
    EXPECT_NE(findShared(dir / "a/x.png"), nullptr);
    // There is no table in b, yet loading it still drops the entries of a.
    loadSharedFiles(dir / "b");
    EXPECT_EQ(findShared(dir / "a/x.png"), nullptr);
}

TEST(SharedFiles, KeysAreAbsoluteNormalAndLowerCase) {
    // The "." goes, "B/.." cancels out, the backslash becomes a slash and the letters turn lower
    // case.
    EXPECT_EQ(sharedKey("/A/./B/../C\\D.PNG"), L"/a/c/d.png");
    EXPECT_EQ(pathFromUtf8("caf\xc3\xa9.png"), fs::path("caf\xc3\xa9.png"));
}

TEST(SharedFiles, ThePacksTableRedirectsItsStoredOnceTextures) {
    Assets assets;
    ASSERT_TRUE(assets.load(test::packAssets()));
    const fs::path original = assets.root() / "textures/original";
    const auto resolved = [&](const char* name) {
        // fs::canonical throws for a file that does not exist, so this also shows that the target
        // is really there.
        return fs::canonical(resolveShared(*assets.texturePath(name)));
    };
    EXPECT_FALSE(fs::exists(original / "stone_copy.png"));
    EXPECT_EQ(resolved("stone_copy.png"), fs::canonical(original / "stone.png"));
    EXPECT_EQ(resolved("Stone Twin.png"), fs::canonical(original / "stone.png"));
    EXPECT_EQ(resolved("rgb_copy.png"), fs::canonical(original / "rgb.png"));
    EXPECT_TRUE(assetExists(*assets.texturePath("stone_copy.png")));
    EXPECT_FALSE(assetExists(*assets.texturePath("missing.png")));
}

}  // namespace
}  // namespace vexa
