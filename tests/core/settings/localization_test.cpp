/*
 * Checks how a Localization object reads <language>.json from a folder and how tr() then answers.
 * Each load replaces the texts of the one before, and a failed load leaves none, so tr() falls
 * back to returning the key itself. Log lines are part of the contract: LogCapture is created
 * before the calls whose messages are checked, and the tests compare wording and number of
 * reports.
 */
#include "core/settings/localization.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa {
namespace {

using test::LogCapture;
using test::TempDir;
using test::writeFile;

TEST(LocalizationTest, LoadsThePackLanguagesAndSwitches) {
    Localization loc;
    const auto folder = test::packAssets() / "lang";
    LogCapture log;
    ASSERT_TRUE(loc.load(folder, "en"));
    const size_t count = loc.size();
    EXPECT_GT(count, 0u);
    EXPECT_TRUE(log.contains("[info ] localization: en (" + std::to_string(count) + " strings)\n")) << log.text();
    EXPECT_EQ(loc.tr("menu.start"), "START");

    // The same object is loaded again, so these checks also show that no text of the previous
    // language stays behind.
    ASSERT_TRUE(loc.load(folder, "it"));
    EXPECT_EQ(loc.tr("menu.start"), "INIZIA");
    EXPECT_EQ(loc.tr("no.such.key"), "no.such.key");
    ASSERT_TRUE(loc.load(folder, "en"));
    EXPECT_EQ(loc.tr("menu.start"), "START");
    EXPECT_EQ(loc.tr("no.such.key"), "no.such.key");
    EXPECT_EQ(log.count("localization: missing 'no.such.key' (it)"), 1u);
    // The key was asked for under "it" and again under "en", yet there is one report, naming the
    // language of the first request. Loading another language does not make the key news again.
    EXPECT_EQ(log.count("localization: missing"), 1u);
}

TEST(LocalizationTest, MissingKeyIsReportedOnceAtOneAddress) {
    TempDir dir;
    writeFile(dir / "en.json", R"({"strings": {"a": "A"}})");
    Localization loc;
    LogCapture log;
    ASSERT_TRUE(loc.load(dir.path(), "en"));
    // Addresses are compared, not texts: tr() returns a reference, and asking again for a missing
    // key must give the same string object, not a new one.
    const std::string* first = &loc.tr("k");
    const std::string* second = &loc.tr("k");
    EXPECT_EQ(first, second);
    EXPECT_EQ(*first, "k");
    EXPECT_EQ(log.count("[WARN ] localization: missing 'k' (en)\n"), 1u);
    EXPECT_EQ(&loc.tr("a"), &loc.tr("a"));
}

TEST(LocalizationTest, MissingFileLeavesKeys) {
    TempDir dir;
    Localization loc;
    LogCapture log;
    EXPECT_FALSE(loc.load(dir.path(), "xx"));
    // The language changes even though its file is absent.
    EXPECT_EQ(loc.currentLanguage(), "xx");
    EXPECT_TRUE(log.contains("[WARN ] localization: " + (dir / "xx.json").string() + " not found\n"));
    EXPECT_EQ(loc.tr("menu.start"), "menu.start");
}

struct FileCase {
    std::string text;
    std::vector<std::pair<std::string, std::string>> expect;  // key -> text
    size_t count;
};

TEST(LocalizationTest, ShapesOfTheStrings) {
    // Valid JSON without usable strings loads as an empty set, not as an error. An array uses its
    // positions as keys, "0" and "1", the later of two equal keys wins, and anything outside
    // "strings" is ignored.
    const std::vector<FileCase> cases = {
        {R"({"strings": {}})", {}, 0},
        {"null", {}, 0},
        {R"({"other": 1})", {}, 0},
        {R"({"strings": null})", {}, 0},
        {R"({"strings": ["zero", "one"]})", {{"0", "zero"}, {"1", "one"}}, 2},
        {R"({"strings": {"a": "x", "a": "y"}, "x": [1]})", {{"a", "y"}}, 1},
        {"{\"strings\": {\"k\": \"caf\xc3\xa9\"}}", {{"k", "caf\xc3\xa9"}}, 1},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.text);
        TempDir dir;
        writeFile(dir / "en.json", c.text);
        Localization loc;
        LogCapture log;
        ASSERT_TRUE(loc.load(dir.path(), "en"));
        EXPECT_EQ(loc.size(), c.count);
        EXPECT_TRUE(log.contains("localization: en (" + std::to_string(c.count) + " strings)"));
        for (const auto& [key, text] : c.expect) {
            EXPECT_EQ(loc.tr(key), text);
        }
    }
}

TEST(LocalizationTest, MalformedFilesAreCaughtAndLeaveNoTexts) {
    // The last text needs its explicit length of 17, since a string built from the bare literal
    // would end at the zero byte. That byte is the third, counted from 1.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"strings": {"z": "Z", "a": 1}})", "type must be string, but is number"},
        {R"({"strings": {"a": "A"}} // comment)", "parse error"},
        {R"([1, 2])", "type must be object, but is array"},
        {R"({"strings": 5})", "type must be object, but is number"},
        {R"({"strings": {"a": )", "parse error"},
        {std::string("{}\0{\"strings\": 1}", 17), "parse error at byte 3: syntax error while parsing value - a zero byte"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        TempDir dir;
        // A good file is loaded first, so that a failed reload has something to clear.
        writeFile(dir / "en.json", R"({"strings": {"z": "old"}})");
        Localization loc;
        ASSERT_TRUE(loc.load(dir.path(), "en"));
        writeFile(dir / "en.json", text);
        LogCapture log;
        EXPECT_FALSE(loc.load(dir.path(), "en"));
        // In the first case "z" is a valid entry beside the bad "a", and it is not kept either: a
        // file counts as a whole or not at all.
        EXPECT_EQ(loc.size(), 0u);
        const std::string logged = log.text();
        EXPECT_NE(logged.find("[WARN ] localization: " + (dir / "en.json").string() + " is invalid ("),
                  std::string::npos)
            << logged;
        EXPECT_NE(logged.find(message), std::string::npos) << logged;
        EXPECT_EQ(loc.tr("z"), "z");
    }
}

}  // namespace
}  // namespace vexa
