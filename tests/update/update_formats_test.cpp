/*
 * Fixes which channel files and manifests the parsers accept, the error texts they give for the
 * rest, and the exact bytes of the two lists written into an install. Inputs are raw JSON text, so
 * a case can hold values that no writer here would produce. The parsers return false and fill in
 * an error instead of throwing, and the tests compare that text to see that a case failed for its
 * own reason. Version comparison and the path rule are tested directly, and the last test feeds a
 * written list back to the manifest parser.
 */
#include "update/update_formats.h"

#include <gtest/gtest.h>

namespace vexa::update {
namespace {

// Only the form counts, 32 lower-case hex digits for 128 bits; the parsers see no file that it
// would have to match.
const std::string kHash = "0123456789abcdef0123456789abcdef";

// The arguments are pasted in unescaped, so they must hold no quotes or backslashes. The note "x"
// has a number for its text on purpose.
std::string channelFile(const std::string& version, const std::string& manifest, const std::string& hash) {
    return R"({"product": "TheVexaDemo", "version": ")" + version + R"(", "manifest": ")" + manifest +
           R"(", "manifest_hash": ")" + hash + R"(", "notes": {"en": "New", "it": "Nuovo", "x": 5}})";
}

TEST(UpdateFormats, AGoodChannelFileIsRead) {
    ChannelInfo info;
    std::string error;
    ASSERT_TRUE(parseChannelFile(channelFile("1.04.120", "releases/1.04.120.json", kHash), info, error)) << error;
    EXPECT_EQ(info.product, "TheVexaDemo");
    // The leading zero of 04 is kept as written; it only loses its meaning when versions are
    // compared.
    EXPECT_EQ(info.version, "1.04.120");
    EXPECT_EQ(info.manifest, "releases/1.04.120.json");
    EXPECT_EQ(info.manifestHash, kHash);
    // The note whose value is not a string is dropped, and the file is still accepted.
    EXPECT_EQ(info.notes, (std::map<std::string, std::string>{{"en", "New"}, {"it", "Nuovo"}}));
}

TEST(UpdateFormats, BadChannelFiles) {
    // The first five have a bad version and a good path, the last three the reverse, so one rule
    // fails at a time. A version needs exactly three numbers, and seven digits are too many for
    // one.
    const std::pair<std::string, std::string> cases[] = {
        {"1.2", "m.json"},       {"1.2.3.4", "m.json"},  {"1.2.1234567", "m.json"}, {"1.2.", "m.json"},
        {"-1.2.3", "m.json"},    {"1.0.0", "../m.json"}, {"1.0.0", "/m.json"},      {"1.0.0", "a//m.json"},
    };
    for (const auto& [version, manifest] : cases) {
        ChannelInfo info;
        std::string error;
        EXPECT_FALSE(parseChannelFile(channelFile(version, manifest, kHash), info, error)) << version << manifest;
        EXPECT_EQ(error, "bad channel file");
    }
    // A hash names an object's URL: 31, 33, or 32 characters that are not lower-case hex.
    for (const std::string& hash : {kHash.substr(1), kHash + "0", std::string(32, 'g'), std::string(32, 'A')}) {
        ChannelInfo info;
        std::string error;
        EXPECT_FALSE(parseChannelFile(channelFile("1.0.0", "m.json", hash), info, error)) << hash;
        EXPECT_EQ(error, "bad channel file");
    }
    ChannelInfo info;
    std::string error;
    EXPECT_FALSE(parseChannelFile(R"({"product": "P", "version": "1.0.0", "manifest": "m.json"})", info, error));
    // Exceptions of the JSON library end inside the parser and come out as false with the
    // library's own text. The syntax error below is matched only in part, because its full text
    // also gives a position.
    EXPECT_EQ(error, "[json.exception.out_of_range.403] key 'manifest_hash' not found");
    EXPECT_FALSE(parseChannelFile("{not json", info, error));
    EXPECT_NE(error.find("parse_error"), std::string::npos);
}

TEST(UpdateFormats, ManifestsSkipTheInstallsOwnNames) {
    // Some of the install's own names hold values that are no entry at all, such as 1 or a hash of
    // "x". They have to be skipped before their values are read, or the whole manifest would be
    // refused.
    const std::string text = R"({"product": "P", "version": "1.0.1", "files": {
        "a.txt": [5, ")" + kHash + R"("], "b.txt": [6, ")" + kHash + R"(", 40],
        "Uninstall.exe": 1, ".update/x": [1, "x"], ".update": [1, ")" + kHash + R"("],
        "installed.json": 0, "installed.txt": 0, "sub/.update/x": [1, ")" + kHash + R"("]}})";
    Manifest manifest;
    std::string error;
    ASSERT_TRUE(parseManifest(text, manifest, error)) << error;
    EXPECT_EQ(manifest.product, "P");
    EXPECT_EQ(manifest.version, "1.0.1");
    // Eight names go in and five are skipped. The .update rule holds only at the top, so
    // sub/.update/x stays.
    ASSERT_EQ(manifest.files.size(), 3u);
    EXPECT_EQ(manifest.files.at("a.txt").size, 5u);
    // An entry of two values has no packed size, which reads as 0.
    EXPECT_EQ(manifest.files.at("a.txt").packedSize, 0u);
    EXPECT_EQ(manifest.files.at("b.txt").packedSize, 40u);
    EXPECT_TRUE(manifest.files.count("sub/.update/x"));
}

TEST(UpdateFormats, BadManifests) {
    // The last two cases hold entries that are fine one by one and clash only together. The clash
    // has to be found with the direct parent, d/a.txt against d/a.txt/in.txt, and further up, d
    // against d/e/f.txt.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"version": "1.0", "files": {}})", "bad version 1.0"},
        {R"({"version": "1.0.0", "files": {"../x": [1, ")" + kHash + R"("]}})", "unsafe path ../x"},
        {R"({"version": "1.0.0", "files": {"a.txt": [1, ")" + kHash.substr(1) + R"("]}})", "bad hash for a.txt"},
        {R"({"version": "1.0.0", "files": {"a.txt": [1, ")" + std::string(32, 'G') + R"("]}})",
         "bad hash for a.txt"},
        {R"({"version": "1.0.0", "files": {"d/a.txt": [1, ")" + kHash + R"("], "d/a.txt/in.txt": [1, ")" + kHash +
             R"("]}})",
         "d/a.txt is both a file and a folder"},
        {R"({"version": "1.0.0", "files": {"d": [1, ")" + kHash + R"("], "d/e/f.txt": [1, ")" + kHash + R"("]}})",
         "d is both a file and a folder"},
    };
    for (const auto& [text, expected] : cases) {
        Manifest manifest;
        std::string error;
        EXPECT_FALSE(parseManifest(text, manifest, error));
        EXPECT_EQ(error, expected);
        // A failed parse hands back no files, not even the good entries of the clashing cases.
        EXPECT_TRUE(manifest.files.empty());
    }
    Manifest manifest;
    std::string error;
    EXPECT_FALSE(parseManifest(R"({"version": "1.0.0"})", manifest, error));
    EXPECT_EQ(error, "[json.exception.out_of_range.403] key 'files' not found");
}

TEST(UpdateFormats, VersionsCompareAsWholeNumbers) {
    // Compared as text, 1.10.0 would come before 1.9.99; as numbers, 10 is above 9. 02 equals 2,
    // and whatever follows the third number is ignored, so an equal result does not show that a
    // version is well formed.
    const std::tuple<std::string, std::string, int> cases[] = {
        {"1.10.0", "1.9.99", 1}, {"1.02.3", "1.2.3", 0}, {"0.9.9", "1.0.0", -1}, {"1.0.1", "1.0.0", 1},
        {"2.0.0/../../x", "2.0.0", 0}, {"", "0.0.0", 0},
    };
    for (const auto& [a, b, expected] : cases) {
        EXPECT_EQ(compareVersions(a, b), expected) << a << " " << b;
    }
}

TEST(UpdateFormats, SafeRelativePaths) {
    // 400 characters is the longest path accepted; 401 is refused below.
    EXPECT_TRUE(isSafeRelativePath(std::string(400, 'a')));
    EXPECT_TRUE(isSafeRelativePath("data/b/new.txt"));
    // Bytes above 0x7f, here the two of a UTF-8 é, are allowed.
    EXPECT_TRUE(isSafeRelativePath("caf\xc3\xa9/x"));
    // Besides the length, this covers the empty path, "." and ".." as parts, empty parts from a
    // leading, trailing or doubled slash, a control character, and characters that Windows does
    // not allow in names or reads as separators.
    for (const std::string& path : {std::string(401, 'a'), std::string(), std::string("a/./b"), std::string("a:b"),
                                    std::string("a\\b"), std::string("a?b"), std::string("a\tb"), std::string("/a"),
                                    std::string("a/"), std::string("a//b"), std::string("../a"), std::string("a|b")}) {
        EXPECT_FALSE(isSafeRelativePath(path)) << path;
    }
}

TEST(UpdateFormats, TheInstallsLists) {
    Manifest manifest;
    manifest.product = "TheVexaDemo";
    manifest.version = "1.0.1";
    manifest.files["a/b/c.dat"] = {3, kHash, 9};
    manifest.files["a/d.dat"] = {4, kHash, 0};
    EXPECT_EQ(writeInstalledTxt(manifest), "a\\b\\c.dat\r\na\\d.dat\r\na\\b\\\r\na\\\r\n");
    // The packed size 9 given above must not show up: an installed list holds just size and hash.
    EXPECT_EQ(writeInstalledJson(manifest),
              "{\"product\": \"TheVexaDemo\", \"version\": \"1.0.1\", \"files\": {\n"
              "  \"a/b/c.dat\": [3, \"" + kHash + "\"],\n"
              "  \"a/d.dat\": [4, \"" + kHash + "\"]\n"
              "}}\n");
    // With no files the text must still be valid JSON, with no stray comma.
    manifest.files.clear();
    EXPECT_EQ(writeInstalledJson(manifest), "{\"product\": \"TheVexaDemo\", \"version\": \"1.0.1\", \"files\": {\n}}\n");

    // What the writer writes, the reader reads back.
    Manifest back;
    std::string error;
    manifest.files.clear();
    manifest.files["x y/z.txt"] = {1, kHash, 0};
    ASSERT_TRUE(parseManifest(writeInstalledJson(manifest), back, error)) << error;
    EXPECT_TRUE(back.files.at("x y/z.txt").sameFile(manifest.files.at("x y/z.txt")));
}

}  // namespace
}  // namespace vexa::update
