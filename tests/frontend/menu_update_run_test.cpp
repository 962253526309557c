// The menu's update offer in whole games: the testbed copied into a 1.0.0 install, the update
// service publishing 1.0.1 on loopback, the menu driven by the frontend script. Each wait in a
// script outlasts the check or the download, as an ENTER while the download runs goes to the
// main bar instead.
#include "app/run/run_fixture.h"
#include "gl/image_data.h"
#include "update/release_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace vexa::test {
namespace {

using update::test::ReleaseServer;

// The box's panel spans x 80 to 560 and ends at y 206; its buttons stand on y 192 and the
// status line on y 446 (the 640 x 480 screen, y down).
struct Box {
    int x0, y0, x1, y1;
};
constexpr Box kBox = {80, 10, 560, 206};
constexpr Box kLeftButton = {90, 175, 340, 206};
constexpr Box kRightButton = {340, 175, 560, 206};
constexpr Box kStatusLine = {100, 425, 540, 452};

using PixelTest = std::function<bool(const uint8_t*)>;

// The update texts' green (0.55, 0.95, 0.6).
bool green(const uint8_t* p) {
    return p[1] > 150 && p[1] > p[0] + 50 && p[1] > p[2] + 40;
}
// A selected button's cyan.
bool cyan(const uint8_t* p) {
    return p[0] < 60 && p[1] > 180 && p[2] > 180;
}

// The pixels of the box that pass the test; -1 when the picture does not hold the box.
int countIn(const gl::ImageData& image, const Box& box, const PixelTest& test) {
    if (!image.pixels || image.width < box.x1 || image.height < box.y1) {
        return -1;
    }
    int n = 0;
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            n += test(image.pixels.get() + (size_t(y) * size_t(image.width) + size_t(x)) * 4);
        }
    }
    return n;
}

// The testbed in an install of 1.0.0 with a working folder beside it; the service offers 1.0.1.
class OfferRun {
public:
    OfferRun() : server_(TestHttpServer::Mode::Plain) {
        ReleaseServer::install(install(), "1.0.0", ReleaseServer::oldFiles());
        server_.publish("1.0.1", ReleaseServer::newFiles());
        std::filesystem::copy_file(buildFile("thevexa-testbed"), exe());
        std::filesystem::create_directories(work());
        std::filesystem::create_directories(dir_ / "appdata");
        writeSettings("en");
    }
    // The processes a restart started end before their folders go (each ends at its last
    // screenshot).
    ~OfferRun() {
        for (int i = 0; i < 600 && !processIn(work(), "thevexa-testbed").empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    OfferRun(const OfferRun&) = delete;
    OfferRun& operator=(const OfferRun&) = delete;

    // At most 60 frames a second, so that the scripts' waits in frames outlast the check and
    // the download, which run in real time on the updater's thread.
    void writeSettings(const std::string& language) {
        writeFile(work() / "settings.json", R"({"windowWidth": 640, "windowHeight": 480, "vsync": false,
            "frameRateCap": 60, "checkUpdates": true, "language": ")" + language + "\"}");
    }

    std::filesystem::path install() const { return dir_ / "install"; }
    std::filesystem::path exe() const { return install() / "thevexa-testbed"; }
    std::filesystem::path work() const { return dir_ / "run"; }
    std::string log() const { return readFile(work() / "thevexademo.log"); }
    // The requests for the download's objects that the service answered.
    int objectRequests() {
        return int(server_.http().requestCount(ReleaseServer::objectPath("new a")) +
                   server_.http().requestCount(ReleaseServer::objectPath("new file")));
    }

    // The menu at 60 frames a game second under the script, with screenshots at the frames of
    // the list (the last one ends the run): "<shot>_<frame>.png", and "shot.png" last.
    ProcessResult start(const std::string& script, const std::string& frames) {
        return runProcess({exe().string(), "--settings", (work() / "settings.json").string(), "--assets",
                           packAssets().string(), "--state", "menu", "--screenshot", "shot.png", frames},
                          work(),
                          {{"VEXA_FRONTEND_SCRIPT", script},
                           {"VEXA_FRAME_DT", "0.0166667"},
                           {"VEXA_UPDATE_URL", server_.baseUrl()},
                           {"VEXA_UPDATE_TEST_KEY", server_.publicKey()},
                           {"VEXA_UPDATE_DIR", ""},
                           {"APPDATA", (dir_ / "appdata").string()},
                           {"ASAN_OPTIONS", "detect_leaks=0"}},
                          150);
    }

    gl::ImageData shot(const std::string& name) const {
        gl::ImageData image;
        EXPECT_TRUE(image.load(work() / name)) << name;
        EXPECT_EQ(image.width, 640) << name;
        return image;
    }

    // The processes a restart starts run on their own; a line of the log ends the wait.
    bool waitForLine(const std::string& line, size_t after = 0) const {
        for (int i = 0; i < 1200; ++i) {
            if (log().find(line, after) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

private:
    TempDir dir_;
    ReleaseServer server_;
};

// LATER, by its button or by Escape: no download, and the box gone for the rest of the run.
TEST(MenuUpdateRun, LaterPutsTheOfferOffForTheRun) {
    const struct {
        const char* script;
        const char* language;
    } cases[] = {{"any,wait:240,down,enter", "it"}, {"any,wait:240,esc", "en"}};
    for (const auto& c : cases) {
        OfferRun run;
        run.writeSettings(c.language);
        const ProcessResult result = run.start(c.script, "200,400");
        ASSERT_EQ(result.exitCode, 0) << c.script << "\n" << result.err;
        const std::string log = run.log();
        EXPECT_EQ(missingInOrder(log, {"update: 1.0.1 available over 1.0.0", "update: the player chose LATER"}), "")
            << c.script << "\n" << log;
        EXPECT_EQ(log.find("downloaded"), std::string::npos) << c.script << "\n" << log;
        EXPECT_EQ(log.find("menu: quit"), std::string::npos) << c.script << "\n" << log;
        EXPECT_EQ(run.objectRequests(), 0) << c.script;
        // The box with its selected DOWNLOAD button before, nothing of it after.
        const gl::ImageData before = run.shot("shot_200.png");
        const gl::ImageData after = run.shot("shot.png");
        EXPECT_GT(countIn(before, kBox, green), 200) << c.script;
        EXPECT_GT(countIn(before, kLeftButton, cyan), 100) << c.script;
        EXPECT_EQ(countIn(before, kRightButton, cyan), 0) << c.script;
        EXPECT_EQ(countIn(after, kBox, green), 0) << c.script;
        EXPECT_EQ(countIn(after, kStatusLine, green), 0) << c.script;
    }
}

// DOWNLOAD AND INSTALL, then LATER on the staged update: no restart, and the ready line under
// the main page.
TEST(MenuUpdateRun, LaterOnTheStagedUpdateLeavesTheReadyLine) {
    OfferRun run;
    const ProcessResult result = run.start("any,wait:240,enter,wait:900,down,enter", "600,1500");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, {"update: the player chose DOWNLOAD AND INSTALL", "update: 1.0.1 downloaded ("}), "")
        << log;
    EXPECT_EQ(log.find("menu: RESTART NOW"), std::string::npos) << log;
    EXPECT_EQ(log.find("started thevexa-testbed again"), std::string::npos) << log;
    // The box of the staged update with RESTART NOW selected; then no box, and the ready line.
    const gl::ImageData ready = run.shot("shot_600.png");
    EXPECT_GT(countIn(ready, kBox, green), 200);
    EXPECT_GT(countIn(ready, kLeftButton, cyan), 100);
    EXPECT_EQ(countIn(ready, kRightButton, cyan), 0);
    EXPECT_EQ(countIn(ready, kStatusLine, green), 0);
    const gl::ImageData after = run.shot("shot.png");
    EXPECT_EQ(countIn(after, kBox, green), 0);
    EXPECT_GT(countIn(after, kStatusLine, green), 200);
}

// DOWNLOAD AND INSTALL, then RESTART NOW: the game saves, quits and starts again; that process
// installs 1.0.1 and starts the new executable, whose menu tells of the install for its first 8 s.
TEST(MenuUpdateRun, RestartNowInstallsTheUpdateAndTheNextMenuSaysSo) {
    OfferRun run;
    const ProcessResult first = run.start("any,wait:240,enter,wait:900,enter", "200,700,1500");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The processes after it write the same screenshots.
    for (const char* name : {"shot_200.png", "shot_700.png", "shot.png"}) {
        std::filesystem::remove(run.work() / name);
    }
    const size_t restart = run.log().find("menu: RESTART NOW (update 1.0.1)");
    ASSERT_NE(restart, std::string::npos) << run.log();
    ASSERT_TRUE(run.waitForLine("screenshot shot.png", restart)) << run.log();
    const std::string log = run.log();
    EXPECT_EQ(missingInOrder(log, {"update: the player chose DOWNLOAD AND INSTALL", "update: 1.0.1 downloaded (",
                                   "menu: RESTART NOW (update 1.0.1)", "update: started thevexa-testbed again",
                                   "update: installing 1.0.1 over 1.0.0: 4 files written, 1 removed",
                                   "update: 1.0.1 installed: the new executable starts",
                                   "update: started thevexa-testbed again", "update: 1.0.1 installed (over 1.0.0)",
                                   "screenshot shot_200.png", "screenshot shot_700.png", "screenshot shot.png"}),
              "")
        << log;
    // Saved before the quit: the whole settings, not only the ones the test wrote.
    EXPECT_NE(readFile(run.work() / "settings.json").find("\"difficulty\""), std::string::npos);
    EXPECT_EQ(readFile(run.install() / "data/a.txt"), "new a");
    EXPECT_FALSE(std::filesystem::exists(run.install() / "data/gone.txt"));
    EXPECT_NE(readFile(run.install() / "installed.json").find("1.0.1"), std::string::npos);
    // The third process: the notice within 8 s of the menu, none after; 1.0.1 offers nothing.
    const gl::ImageData early = run.shot("shot_200.png");
    const gl::ImageData late = run.shot("shot_700.png");
    EXPECT_GT(countIn(early, kStatusLine, green), 200);
    EXPECT_EQ(countIn(early, kBox, green), 0);
    EXPECT_EQ(countIn(late, kStatusLine, green), 0);
}

}  // namespace
}  // namespace vexa::test
