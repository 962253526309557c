/*
 * Takes the settings record through its whole life on disk: defaults are saved, files are loaded
 * over a prepared record, and the result is compared with the exact text or with toJson(). The
 * file tests work in a temporary folder of their own, and a log capture opened just before the
 * call shows what that call reported. Load returns false in two different situations: a missing
 * file leaves the record as it was, while an invalid one resets it to the defaults and is kept
 * beside the original. The last tests cover the moved-from state and the order in which
 * environment variables decide the path.
 */
#include "core/settings/settings.h"

#include "core/base/app_config.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace vexa {
namespace {

using test::LogCapture;
using test::readFile;
using test::TempDir;
using test::writeFile;

// The exact bytes of a saved default record: keys in alphabetical order, two spaces of indent and
// no newline at the end. A new setting or a changed default has to be entered here at its sorted
// place. An empty extra object is not written, so it has no line here.
const char* kDefaultFile = R"({
  "atmosphereDetail": 2,
  "brightness": 0.0,
  "checkUpdates": true,
  "contrast": 1.0,
  "credits": 2,
  "difficulty": 1,
  "emulate16BitTextureAlpha": true,
  "frameRateCap": 0,
  "fullscreen": false,
  "fullscreenHeight": 0,
  "fullscreenWidth": 0,
  "language": "en",
  "lightsDetail": 2,
  "lives": 3,
  "musicVolume": 10,
  "renderPipeline": "classic",
  "shadowsDetail": 1,
  "textureDetail": 1,
  "updateChannel": "stable",
  "violence": 3,
  "vsync": true,
  "widescreen": true,
  "windowHeight": 960,
  "windowWidth": 1280
})";

TEST(SettingsTest, DefaultsSaveSortedWithoutExtraOrFinalNewline) {
    TempDir dir;
    const Settings s;
    EXPECT_FALSE(s.hadFullscreenWidth);
    EXPECT_TRUE(s.extra.is_object());
    ASSERT_TRUE(s.save(dir / "settings.json"));
    EXPECT_EQ(readFile(dir / "settings.json"), kDefaultFile);
}

TEST(SettingsTest, SaveWritesFloatsWidenedTextsAsUtf8AndExtra) {
    TempDir dir;
    Settings s;
    // JSON numbers are written as doubles. 0.1f has no exact binary form, so widening it shows the
    // float's real value, 0.10000000149011612, while 1.25f is exact and stays short.
    s.brightness = 0.1f;
    s.contrast = 1.25f;
    s.language = "it\xc3\xa0";
    s.extra = {{"a", 1}};
    // Neither "deep" nor "er" exists yet, so save has to create the whole chain of folders.
    ASSERT_TRUE(s.save(dir / "deep" / "er" / "settings.json"));
    const std::string text = readFile(dir / "deep" / "er" / "settings.json");
    EXPECT_NE(text.find("\"brightness\": 0.10000000149011612,"), std::string::npos);
    EXPECT_NE(text.find("\"contrast\": 1.25,"), std::string::npos);
    EXPECT_NE(text.find("\"language\": \"it\xc3\xa0\","), std::string::npos);
    // Extra is sorted among the ordinary keys, before "frameRateCap", and its content is indented
    // one level deeper.
    EXPECT_NE(text.find("  \"extra\": {\n    \"a\": 1\n  },\n  \"frameRateCap\""), std::string::npos);

    Settings back;
    ASSERT_TRUE(back.load(dir / "deep" / "er" / "settings.json"));
    // Exact equality is right here: the long decimal text reads back to the same double, which
    // narrows to the same float.
    EXPECT_EQ(back.brightness, 0.1f);
    EXPECT_EQ(back.extra, s.extra);
    EXPECT_EQ(back.toJson(), s.toJson());
    EXPECT_EQ(back.extra.size(), 1u);
}

// One row of the load table: the text of the file, the value load must return, and the checks to
// run on the record afterwards.
struct LoadCase {
    std::string name;
    std::string file;
    bool result;
    std::function<void(const Settings&)> check;
};

TEST(SettingsTest, LoadTable) {
    const std::vector<LoadCase> cases = {
        {"one key", R"({"lives": 5})", true,
         [](const Settings& s) {
             EXPECT_EQ(s.lives, 5);
             EXPECT_EQ(s.credits, 7);  // the value before the load stays
             // The flag was true before the load, so false here means that load clears it when the
             // file has no fullscreenWidth key.
             EXPECT_FALSE(s.hadFullscreenWidth);
         }},
        {"fraction truncated", R"({"difficulty": 2.9})", true, [](const Settings& s) { EXPECT_EQ(s.difficulty, 2); }},
        {"negative fraction toward zero", R"({"difficulty": -2.9})", true,
         [](const Settings& s) { EXPECT_EQ(s.difficulty, -2); }},
        {"true is one", R"({"difficulty": true, "brightness": true})", true,
         [](const Settings& s) {
             EXPECT_EQ(s.difficulty, 1);
             EXPECT_EQ(s.brightness, 1.0f);
         }},
        {"top-level array reads nothing", R"([1, 2])", true,
         [](const Settings& s) {
             // An array is valid JSON, so load reports success although it finds no keys to take
             // over.
             EXPECT_EQ(s.credits, 7);
             EXPECT_FALSE(s.hadFullscreenWidth);
         }},
        {"extra object kept", R"({"extra": {"a": 1}, "fullscreenWidth": 800})", true,
         [](const Settings& s) {
             EXPECT_EQ(s.extra, nlohmann::json({{"a", 1}}));
             EXPECT_EQ(s.fullscreenWidth, 800);
             EXPECT_TRUE(s.hadFullscreenWidth);
         }},
        {"extra array ignored", R"({"extra": [1, 2]})", true,
         [](const Settings& s) { EXPECT_EQ(s.extra, nlohmann::json({{"old", true}})); }},
        {"texts", R"({"language": "it", "renderPipeline": "fancy", "updateChannel": "beta"})", true,
         [](const Settings& s) {
             EXPECT_EQ(s.language, "it");
             EXPECT_EQ(s.renderPipeline, "fancy");
             EXPECT_EQ(s.updateChannel, "beta");
         }},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir / "settings.json", c.file);
        Settings s;
        // The three preset values differ from the defaults (credits 2, flag false, extra empty). A
        // check can therefore tell a value that load left alone from one it set back to its
        // default.
        s.credits = 7;
        s.hadFullscreenWidth = true;
        s.extra = {{"old", true}};
        LogCapture log;
        EXPECT_EQ(s.load(dir / "settings.json"), c.result);
        c.check(s);
        // Ignored or converted values are accepted silently; a row that logs anything fails.
        EXPECT_EQ(log.text(), "");
    }
}

// One file that load must reject, with the reason expected in the warning.
struct InvalidCase {
    std::string file;
    std::string message;  // part of the parser's text
};

// One bad value spoils the whole file. In the second row "lives": 5 is valid by itself, but the
// number given for language sends every setting back to its default, so lives ends at 3 and not at
// 5 or the earlier 2.
TEST(SettingsTest, InvalidFilesGiveDefaultsAndAreKept) {
    const std::vector<InvalidCase> cases = {
        {R"({"fullscreen": 1})", "type must be boolean, but is number"},
        {R"({"lives": 5, "language": 3})", "type must be string, but is number"},
        {R"({"lives": "5"})", "type must be number, but is string"},
        {R"({"lives": 5} // note)", "parse error"},
        {R"({"lives": 5} {})", "parse error"},
        {"", "parse error"},
    };
    for (const InvalidCase& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        const auto path = dir / "settings.json";
        writeFile(path, c.file);
        // A copy from an earlier failure is already there, so keeping the new one has to overwrite
        // it.
        writeFile(dir / "settings.json.invalid", "older copy");
        Settings s;
        s.lives = 2;
        s.hadFullscreenWidth = true;
        s.extra = {{"old", true}};
        LogCapture log;
        EXPECT_FALSE(s.load(path));
        // The JSON comparison cannot cover everything: the flag has no key of its own and an empty
        // extra is left out of the text. Both are therefore checked separately below.
        EXPECT_EQ(s.toJson(), Settings().toJson());
        EXPECT_FALSE(s.hadFullscreenWidth);
        EXPECT_EQ(s.extra, nlohmann::json::object());
        const std::string text = log.text();
        EXPECT_NE(text.find("[WARN ] settings: " + path.string() + " is invalid ("), std::string::npos) << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        EXPECT_NE(text.find("), using defaults\n"), std::string::npos) << text;
        EXPECT_NE(text.find("settings: the invalid file is kept as " + path.string() + ".invalid\n"),
                  std::string::npos);
        // The kept copy holds the rejected text byte for byte, so a player's hand edits can still
        // be recovered from it.
        EXPECT_EQ(readFile(dir / "settings.json.invalid"), c.file);
    }
}

TEST(SettingsTest, InvalidFileDefaultsSkipTheEditionHook) {
    TempDir dir;
    writeFile(dir / "settings.json", R"({"fullscreen": 1})");
    Settings s;
    AppConfig config;
    // The hook gives 9 lives and is called once by hand. If load applied it again after the reset,
    // lives would be 9; the expected 3 is the record's plain default.
    config.onDefaultSettings = [](Settings& d) { d.lives = 9; };
    config.onDefaultSettings(s);
    LogCapture log;
    EXPECT_FALSE(s.load(dir / "settings.json"));
    EXPECT_EQ(s.lives, 3);
}

// A missing file also returns false, but unlike an invalid one it changes nothing and gives no
// warning. Values set before the load, such as those from a hook, survive a first start.
TEST(SettingsTest, MissingFileLogsNothingAndKeepsTheRecord) {
    TempDir dir;
    Settings s;
    s.lives = 4;
    LogCapture log;
    EXPECT_FALSE(s.load(dir / "settings.json"));
    EXPECT_EQ(s.lives, 4);
    EXPECT_EQ(log.text(), "");
}

TEST(SettingsTest, SaveReplacesThroughALinkAndKeepsNoTemporaryFile) {
    TempDir dir;
    std::filesystem::create_directories(dir / "real");
    writeFile(dir / "real" / "settings.json", "old");
    // The link's target is relative, so it is resolved from the folder that holds the link and not
    // from the working folder.
    std::filesystem::create_symlink("real/settings.json", dir / "settings.json");
    Settings s;
    s.lives = 4;
    ASSERT_TRUE(s.save(dir / "settings.json"));
    // Renaming a new file onto the link's own path would replace the link and leave the real file
    // old. Save has to follow the link first.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "settings.json"));
    EXPECT_EQ(readFile(dir / "real" / "settings.json"), s.toJson());
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir / "real")) {
        (void)e;
        ++entries;
    }
    // A temporary file left next to the target would be counted as a second entry.
    EXPECT_EQ(entries, 1);
}

TEST(SettingsTest, ASaveOfWhatTheFileHoldsLeavesItAndAChangeReplacesIt) {
    TempDir dir;
    const std::filesystem::path path = dir / "settings.json";
    Settings s;
    s.lives = 4;
    ASSERT_TRUE(s.save(path));
    // Gives the file's inode number, or 0 if the file cannot be read. A new file renamed over the
    // path brings its own number, so an equal number shows that no replacement took place.
    const auto inode = [&] {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const auto first = inode();
    ASSERT_TRUE(s.save(path));
    EXPECT_EQ(inode(), first);  // not replaced
    EXPECT_EQ(readFile(path), s.toJson());

    s.lives = 5;
    ASSERT_TRUE(s.save(path));
    EXPECT_EQ(readFile(path), s.toJson());
    // The same settings in another layout (written by hand) are written in the game's own.
    writeFile(path, R"({"lives": 5})");
    Settings fromHand;
    ASSERT_TRUE(fromHand.load(path));
    ASSERT_TRUE(fromHand.save(path));
    EXPECT_EQ(readFile(path), fromHand.toJson());
}

TEST(SettingsTest, SaveToABareFileNameWritesTheWorkingFolder) {
    TempDir dir;
    const auto before = std::filesystem::current_path();
    // A bare name has an empty parent path, which must not be treated as a folder to create. The
    // working folder belongs to the whole process, so it is restored before the checks and before
    // the temporary folder goes away.
    std::filesystem::current_path(dir.path());
    const bool saved = Settings().save("settings.json");
    std::filesystem::current_path(before);
    EXPECT_TRUE(saved);
    EXPECT_EQ(readFile(dir / "settings.json"), kDefaultFile);
}

TEST(SettingsTest, AFolderThatCannotBeMadeIsAWarningAndFalse) {
    TempDir dir;
    // A regular file in the middle of the path stops folder creation whatever the user's rights
    // are, so the test also works when run as root.
    writeFile(dir / "blocker", "a file where the folder should be");
    LogCapture log;
    EXPECT_FALSE(Settings().save(dir / "blocker" / "sub" / "settings.json"));
    EXPECT_TRUE(log.contains("[WARN ] settings: cannot make the folder")) << log.text();
}

TEST(SettingsTest, MoveAssignmentLeavesTheSourceExtraNull) {
    Settings a;
    a.extra = {{"k", 1}};
    a.lives = 1;
    Settings b;
    b = std::move(a);
    EXPECT_EQ(b.lives, 1);
    EXPECT_EQ(b.extra, nlohmann::json({{"k", 1}}));
    // Moving a JSON value leaves null behind, not an empty object. A moved-from record needs a new
    // extra before code that expects an object uses it again.
    EXPECT_TRUE(a.extra.is_null());  // NOLINT: the moved-from state is part of the contract
}

// All three variables start out set and are removed one at a time, so each call shows the next
// choice: APPDATA, then XDG_CONFIG_HOME, then .config under HOME, and finally the current folder.
TEST(SettingsTest, SettingsPathFollowsTheApplicationDataFolder) {
    setenv("APPDATA", "/appdata", 1);
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(settingsPath("TheVexaDemo"), std::filesystem::path("/appdata/TheVexaDemo/settings.json"));
    unsetenv("APPDATA");
    EXPECT_EQ(settingsPath("TheVexaDemo"), std::filesystem::path("/xdg/TheVexaDemo/settings.json"));
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(settingsPath("TheVexaDemo"), std::filesystem::path("/home/player/.config/TheVexaDemo/settings.json"));
    unsetenv("HOME");
    EXPECT_EQ(settingsPath("TheVexaDemo"), std::filesystem::path("./TheVexaDemo/settings.json"));
}

}  // namespace
}  // namespace vexa
