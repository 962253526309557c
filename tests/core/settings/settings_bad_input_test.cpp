// Settings files a player may hand-edit into something the record cannot hold, and save targets
// that are no settings file.
#include "core/settings/settings.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace vexa {
namespace {

using test::LogCapture;
using test::readFile;
using test::TempDir;
using test::writeFile;

const std::string kPath = "@";  // stands for the file's path in the expected lines

std::string withPath(std::string line, const std::filesystem::path& path) {
    for (size_t at = line.find(kPath); at != std::string::npos; at = line.find(kPath, at)) {
        line.replace(at, kPath.size(), path.string());
        at += path.string().size();
    }
    return line;
}

struct NumberCase {
    std::string file;
    std::string line;  // the whole log of the load
};

// A number the field cannot hold reads as that field's default with one warning; the keys beside
// it still load, and the file stays valid.
TEST(SettingsBadInputTest, NumbersTheFieldCannotHoldReadAsItsDefault) {
    const std::vector<NumberCase> cases = {
        {R"({"musicVolume": 1e300, "lives": 4})",
         "[WARN ] settings: musicVolume in @ is out of range (1e+300), using the default 10\n"},
        {R"({"brightness": 1e308, "lives": 4})",
         "[WARN ] settings: brightness in @ is out of range (1e+308), using the default 0\n"},
        {R"({"contrast": -1e308, "lives": 4})",
         "[WARN ] settings: contrast in @ is out of range (-1e+308), using the default 1\n"},
        {R"({"credits": 5000000000, "lives": 4})",
         "[WARN ] settings: credits in @ is out of range (5000000000), using the default 2\n"},
        {R"({"credits": -2147483649, "lives": 4})",
         "[WARN ] settings: credits in @ is out of range (-2147483649), using the default 2\n"},
        {R"({"windowWidth": 4294967297, "lives": 4})",
         "[WARN ] settings: windowWidth in @ is out of range (4294967297), using the default 1280\n"},
        {R"({"windowHeight": 99999999999999999999, "lives": 4})",
         "[WARN ] settings: windowHeight in @ is out of range (1e+20), using the default 960\n"},
        {R"({"frameRateCap": 2147483648.0, "lives": 4})",
         "[WARN ] settings: frameRateCap in @ is out of range (2147483648.0), using the default 0\n"},
        {R"({"frameRateCap": 2147483647.9, "credits": -2147483648, "lives": 4})", ""},
        {R"({"brightness": 3.4028234663852886e+38, "contrast": -3.4028234663852886e+38, "lives": 4})", ""},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        const auto path = dir / "settings.json";
        writeFile(path, c.file);
        Settings s;
        s.musicVolume = 3;
        s.brightness = 4000;
        s.contrast = 0.5f;
        s.credits = 1;
        s.windowWidth = 640;
        s.windowHeight = 480;
        s.frameRateCap = 30;
        LogCapture log;
        EXPECT_TRUE(s.load(path));
        EXPECT_EQ(log.text(), withPath(c.line, path));
        EXPECT_EQ(s.lives, 4);
        EXPECT_TRUE(std::isfinite(s.brightness) && std::isfinite(s.contrast));
        EXPECT_FALSE(std::filesystem::exists(dir / "settings.json.invalid"));
        // What was read saves into a file that reads back the same, without a word.
        ASSERT_TRUE(s.save(path));
        Settings back;
        EXPECT_TRUE(back.load(path));
        EXPECT_EQ(back.toJson(), s.toJson());
        EXPECT_EQ(log.text(), withPath(c.line, path));
    }
}

// Every number field at each of its extremes saves and loads back unchanged; a float that is not
// finite saves as its default, never as the null the reader would refuse.
TEST(SettingsBadInputTest, EveryFieldAtItsExtremesRoundTrips) {
    using IntLimits = std::numeric_limits<int32_t>;
    using FloatLimits = std::numeric_limits<float>;
    const int32_t ints[] = {IntLimits::min(), IntLimits::max(), 0, -1};
    const float floats[] = {FloatLimits::max(), FloatLimits::lowest(), FloatLimits::min(), -FloatLimits::min(),
                            FloatLimits::denorm_min(), -FloatLimits::denorm_min(), -0.0f, 0.1f};
    int32_t Settings::*const intFields[] = {
        &Settings::difficulty,    &Settings::lives,           &Settings::credits,          &Settings::violence,
        &Settings::textureDetail, &Settings::atmosphereDetail, &Settings::lightsDetail,    &Settings::shadowsDetail,
        &Settings::musicVolume,   &Settings::windowWidth,     &Settings::windowHeight,     &Settings::fullscreenWidth,
        &Settings::fullscreenHeight, &Settings::frameRateCap};
    float Settings::*const floatFields[] = {&Settings::brightness, &Settings::contrast};
    for (size_t round = 0; round < std::size(floats); ++round) {
        SCOPED_TRACE(round);
        Settings s;
        for (auto field : intFields) {
            s.*field = ints[round % std::size(ints)];
        }
        s.brightness = floats[round];
        s.contrast = floats[(round + 1) % std::size(floats)];
        s.fullscreen = round % 2 == 0;
        s.vsync = round % 2 == 1;
        s.language = std::string("it\0x", 4);
        TempDir dir;
        LogCapture log;
        ASSERT_TRUE(s.save(dir / "settings.json"));
        Settings back;
        ASSERT_TRUE(back.load(dir / "settings.json"));
        EXPECT_EQ(log.text(), "");
        EXPECT_EQ(back.toJson(), s.toJson());
        for (auto field : intFields) {
            EXPECT_EQ(back.*field, s.*field);
        }
        for (auto field : floatFields) {
            EXPECT_EQ(std::signbit(back.*field), std::signbit(s.*field));
            EXPECT_EQ(back.*field, s.*field);
        }
        EXPECT_EQ(back.language, s.language);
    }
    const float notFinite[] = {FloatLimits::infinity(), -FloatLimits::infinity(), FloatLimits::quiet_NaN()};
    for (const float value : notFinite) {
        SCOPED_TRACE(value);
        Settings s;
        s.brightness = value;
        s.contrast = value;
        TempDir dir;
        ASSERT_TRUE(s.save(dir / "settings.json"));
        EXPECT_EQ(readFile(dir / "settings.json").find("null"), std::string::npos);
        Settings back;
        LogCapture log;
        ASSERT_TRUE(back.load(dir / "settings.json"));
        EXPECT_EQ(log.text(), "");
        EXPECT_EQ(back.brightness, 0.0f);
        EXPECT_EQ(back.contrast, 1.0f);
    }
}

// A zero byte ends the text for the JSON parser, which would then take "123" for the whole file
// and let the save overwrite it: the file is invalid and kept.
TEST(SettingsBadInputTest, AZeroByteMakesTheFileInvalidAndItIsKept) {
    const std::vector<std::string> files = {std::string("123\0", 4), std::string("{\"lives\": 4}\0junk", 17),
                                            std::string("\0", 1)};
    for (const std::string& file : files) {
        TempDir dir;
        const auto path = dir / "settings.json";
        writeFile(path, file);
        Settings s;
        s.lives = 1;
        LogCapture log;
        EXPECT_FALSE(s.load(path));
        EXPECT_EQ(s.lives, 3);
        const size_t zero = file.find('\0') + 1;
        EXPECT_EQ(log.text(),
                  withPath("[WARN ] settings: @ is invalid ([json.exception.parse_error.101] parse error at byte " +
                               std::to_string(zero) +
                               ": syntax error while parsing value - a zero byte in the text), using defaults\n"
                               "[WARN ] settings: the invalid file is kept as @.invalid\n",
                           path));
        EXPECT_EQ(readFile(dir / "settings.json.invalid"), file);
        EXPECT_EQ(readFile(path), file);
    }
}

struct TargetCase {
    std::string name;
    std::function<bool(const std::filesystem::path&)> make;  // false when this system cannot make it
    std::filesystem::file_type kind;                          // what the target is and stays
};

// A target that exists and is not a regular file (a link is followed first) reads as a missing
// file and is never replaced: the save is refused with a warning naming it.
TEST(SettingsBadInputTest, TargetsThatAreNoRegularFileKeepTheirKind) {
    namespace fs = std::filesystem;
    const std::vector<TargetCase> cases = {
        {"character device", [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0; },
         fs::file_type::character},
        {"fifo", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0666) == 0; }, fs::file_type::fifo},
        {"folder", [](const fs::path& p) { return fs::create_directory(p); }, fs::file_type::directory},
        {"link to a fifo",
         [](const fs::path& p) {
             fs::create_symlink("real", p);
             return ::mkfifo((p.parent_path() / "real").c_str(), 0666) == 0;
         },
         fs::file_type::fifo},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path path = dir / "target";
        if (!c.make(path)) {
            ADD_FAILURE() << "cannot make the target";
            continue;
        }
        Settings s;
        s.lives = 4;
        LogCapture log;
        EXPECT_FALSE(s.load(path));
        EXPECT_EQ(s.lives, 4);
        EXPECT_EQ(log.text(), "");
        EXPECT_FALSE(s.save(path));
        EXPECT_EQ(log.text(), "[WARN ] settings: " + path.string() + " not saved (not a regular file)\n");
        EXPECT_EQ(fs::status(path).type(), c.kind);
        size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos);
            ++entries;
        }
        EXPECT_EQ(entries, fs::is_symlink(path) ? 2u : 1u);
    }
}

}  // namespace
}  // namespace vexa
