/*
 * Follows an update from the first check to the installed files, then bends that path: updaters
 * that are off, channels and languages, choices made too early or too late, a download staged
 * before, destruction halfway. The updater works in the background, so the tests start it and poll
 * its state, within limits, before they look at the log, the server's requests or the disk. An
 * environment variable must be set before the updater is made, because the constructor reads it.
 * The updater is destroyed before the install runner changes the same folder. The last test runs
 * the release server as a program of its own.
 */
#include "update/install_fixture.h"
#include "update/updater_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

namespace vexa::update::test {
namespace {

using vexa::test::readFile;

// The install runner on the updater's install folder.
RunnerResult runInstall(const std::filesystem::path& folder) {
    vexa::test::TempDir runnerDir;
    const std::filesystem::path runner = runnerDir / "update-install-runner";
    // The runner is started from a copy outside the install, so the program that is running is not
    // among the files it replaces.
    std::filesystem::copy_file(vexa::test::buildFile("update-install-runner"), runner);
    // APPDATA points into the temporary folder, which keeps whatever the runner puts there out of
    // the real one.
    const vexa::test::ProcessResult process =
        vexa::test::runProcess({runner.string(), folder.string(), "TheVexaDemo", "0"}, runnerDir.path(),
                               {{"APPDATA", runnerDir.path().string()}}, 60);
    RunnerResult result;
    result.exitCode = process.exitCode;
    result.log = process.out + process.err;
    const size_t at = process.out.find("code=");
    // The code is read from the standard output alone. The 5 skips "code=", and atoi stops at the
    // first character that is no digit, so "code=2" followed by a line break gives 2. Without that
    // text the code is -1, which no test expects.
    result.code = at == std::string::npos ? -1 : std::atoi(process.out.c_str() + at + 5);
    return result;
}

// The whole path, shared by the https and the loopback http test. The base must end in a slash, as
// the product's folder is appended to it. A failing ASSERT leaves only this function, so the
// caller's own checks still run.
void endToEnd(UpdaterFixture& fixture, const UpdateConfig& config, const std::string& base) {
    fixture.server.publish("1.0.1", ReleaseServer::newFiles());
    Updater& updater = fixture.make(config);
    EXPECT_TRUE(fixture.log.contains("[info ] update: TheVexaDemo 1.0.0 installed in " + fixture.dir.path().string() +
                                     ", channel stable at " + base + "TheVexaDemo/"))
        << fixture.log.text();
    EXPECT_EQ(updater.state(), kIdle);
    EXPECT_EQ(updater.progress(), 0.0f);
    ASSERT_EQ(fixture.check(), kOffered) << fixture.log.text();
    // Two files are downloaded, although four are written later: installed.json and installed.txt
    // are staged without an object of their own. The few bytes round to 0.0 MB.
    EXPECT_TRUE(fixture.log.contains(
        "[info ] update: 1.0.1 available over 1.0.0: 2 files, 0.0 MB to download - the player asked"));
    EXPECT_EQ(updater.status().version, "1.0.1");
    EXPECT_EQ(updater.status().notes, ReleaseServer::notes("en", "1.0.1"));
    EXPECT_EQ(updater.status().fileCount, 2);

    updater.chooseDownload();
    // The state can still be Offered just after the choice. Without this first wait the second one
    // would see a state other than Downloading and return at once.
    fixture.waitWhile(UpdateState::Offered, 10);
    ASSERT_EQ(fixture.waitWhile(UpdateState::Downloading), kReady) << fixture.log.text();
    EXPECT_TRUE(fixture.log.contains("[info ] update: the player chose DOWNLOAD AND INSTALL"));
    EXPECT_TRUE(fixture.log.contains("[info ] update: 1.0.1 downloaded (4 files written, 1 removed at the install)"));
    EXPECT_EQ(updater.progress(), 1.0f);

    vexa::test::TestHttpServer& http = fixture.server.http();
    EXPECT_EQ(http.requestCount(ReleaseServer::path("stable.json")), 1u);
    EXPECT_EQ(http.requestCount(ReleaseServer::path("stable.json.sig")), 1u);
    EXPECT_EQ(http.requestCount(ReleaseServer::path("releases/1.0.1.json")), 1u);
    // The channel, its signature and the manifest make three, the two objects five. A file that
    // did not change, or a second try, would raise the number.
    EXPECT_EQ(http.requests().size(), 5u);  // and exactly two objects
    EXPECT_EQ(http.requestCount(ReleaseServer::objectPath("new a")), 1u);
    EXPECT_EQ(http.requestCount(ReleaseServer::objectPath("new file")), 1u);
    // The agent names the installed version, not the offered one.
    EXPECT_EQ(http.requests()[0].headers.at("user-agent"), "TheVexaDemo/1.0.0");

    // The JSON library keeps the keys sorted, and dump(1) indents by one space, so the file can be
    // compared byte for byte.
    const nlohmann::json expected = {{"attempts", 0}, {"from", "1.0.0"}, {"product", "TheVexaDemo"},
                                     {"remove", {"data/gone.txt"}}, {"version", "1.0.1"},
                                     {"write", {"data/a.txt", "data/b/new.txt", "installed.json", "installed.txt"}}};
    EXPECT_EQ(readFile(fixture.dir / ".update/ready.json"), expected.dump(1));
    // From here on the folder belongs to the runner, as at a new start of the game.
    fixture.updater.reset();

    const RunnerResult installed = runInstall(fixture.dir.path());
    EXPECT_EQ(installed.code, 1) << installed.log;
    EXPECT_EQ(readFile(fixture.dir / "data/a.txt"), "new a");
    EXPECT_EQ(readFile(fixture.dir / "data/b/new.txt"), "new file");
    EXPECT_FALSE(std::filesystem::exists(fixture.dir / "data/gone.txt"));

    // A new updater reads the version now installed. Idle is also the state before a check, so it
    // is the log line that shows the check ran and found nothing newer.
    fixture.make(config);
    EXPECT_EQ(fixture.check(), kIdle);
    EXPECT_TRUE(fixture.log.contains("[info ] update: up to date (1.0.1, the server's 1.0.1)"));
}

// Sets an environment variable for one test and puts back what was there before.
class ScopedEnv {
public:
    // The old value is copied before setenv, which may make the pointer from getenv invalid. Only
    // the name's pointer is kept, so the name must outlive the object; the tests pass literals.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
            had_ = true;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // had_ tells a variable that was set but empty from one that was not set; the second has
        // to be removed again.
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // A copy would put the old value back a second time, perhaps over a newer one.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(Updater, EndToEndOverHttps) {
    const ScopedEnv key("VEXA_UPDATE_TEST_KEY", std::string(64, 'a'));  // ignored for https
    UpdaterFixture fixture;
    endToEnd(fixture, fixture.config(), fixture.server.baseUrl());
    // Over https the signature is checked with the key from the configuration, and the one in the
    // environment must not even be mentioned.
    EXPECT_FALSE(fixture.log.contains("tests' key"));
}

TEST(Updater, EndToEndOverLoopbackHttpWithTheTestKey) {
    UpdaterFixture fixture(Mode::Plain);
    // The fixture comes first because the key is its server's; the updater is made later, inside
    // endToEnd, and so still sees the variable.
    const ScopedEnv key("VEXA_UPDATE_TEST_KEY", fixture.server.publicKey());
    UpdateConfig config = fixture.config();
    // The configuration trusts only a key that did not sign this release, so reaching the offer
    // proves that the environment's key was used.
    config.trustedKeys = {fixture.server.otherPublicKey()};
    endToEnd(fixture, config, fixture.server.baseUrl());
    EXPECT_TRUE(fixture.log.contains("[info ] update: the tests' key trusted too (a server on this PC)"));
}

// A release that turns a file into a folder, from the check to the install.
TEST(Updater, AFileThatBecomesAFolderIsInstalled) {
    UpdaterFixture fixture(Mode::Plain);
    Files files = ReleaseServer::newFiles();
    // The old path has to go from the release, since one name cannot be both a file and a folder.
    // In the install data/a.txt is still a file, which the runner must clear away before it can
    // make the folder.
    files.erase("data/a.txt");
    files["data/a.txt/inner.txt"] = "inner";
    fixture.server.publish("1.0.1", files);
    fixture.make();
    ASSERT_EQ(fixture.download(), kReady) << fixture.log.text();
    fixture.updater.reset();
    const RunnerResult installed = runInstall(fixture.dir.path());
    EXPECT_EQ(installed.code, 1) << installed.log;
    EXPECT_EQ(readFile(fixture.dir / "data/a.txt/inner.txt"), "inner");
    EXPECT_EQ(readFile(fixture.dir / "data/b/new.txt"), "new file");
    // The second run gives 2 instead of 1: the same release is not installed twice.
    EXPECT_EQ(runInstall(fixture.dir.path()).code, 2);
    fixture.make();
    EXPECT_EQ(fixture.check(), kIdle);
    EXPECT_TRUE(fixture.log.contains("[info ] update: up to date (1.0.1, the server's 1.0.1)"));
}

TEST(Updater, UrlRules) {
    const std::pair<std::string, bool> cases[] = {
        {"http://192.168.1.5:8000/", false},
        {"http://127.0.0.1:1@example.invalid/", false},
        {"http://localhost.example.invalid/", false},
        {"ftp://127.0.0.1/", false},
        {"http://localhost:8765/", true},
        {"http://127.0.0.1/", true},
        {"https://updates.example.invalid/", true},
    };
    for (const auto& [url, taken] : cases) {
        UpdaterFixture fixture(Mode::Plain);
        // The variable takes the place of the configured address. It is needed only while the
        // constructor runs and removed right after, so it does not leak into the next case.
        setenv("VEXA_UPDATE_URL", url.c_str(), 1);
        Updater& updater = fixture.make();
        unsetenv("VEXA_UPDATE_URL");
        EXPECT_EQ(updater.state(), taken ? kIdle : 0) << url;
        // The comparison works both ways: the warning must be there for a refused address and must
        // be missing for an accepted one.
        EXPECT_EQ(fixture.log.contains("[WARN ] update: off: " + url + " is neither https nor this PC"), !taken) << url;
        updater.start();  // an updater that is off sends nothing
        // For the accepted addresses the list stays empty too, as they lead to other servers than
        // the fixture's.
        EXPECT_TRUE(fixture.server.http().requests().empty());
    }
    UpdaterFixture fixture(Mode::Plain);
    // An address without a closing slash gets one, so the product's name becomes a folder of its
    // own and is not glued to "slash".
    setenv("VEXA_UPDATE_URL", fixture.server.http().url("/no/slash").c_str(), 1);
    fixture.make();
    unsetenv("VEXA_UPDATE_URL");
    EXPECT_TRUE(fixture.log.contains("at " + fixture.server.http().url("/no/slash/TheVexaDemo/")));
}

TEST(Updater, OffPaths) {
    UpdaterFixture fixture(Mode::Plain);
    UpdateConfig none = fixture.config();
    none.baseUrl.clear();
    EXPECT_EQ(fixture.make(none).state(), 0);
    EXPECT_TRUE(fixture.log.contains("[info ] update: off (no update server)"));
    // Built directly, because the fixture's make() passes its own install folder and this case
    // needs an empty path.
    fixture.updater = std::make_unique<Updater>(fixture.config(), std::filesystem::path(), "stable", "en");
    EXPECT_EQ(fixture.updater->state(), 0);
    EXPECT_TRUE(fixture.log.contains("[info ] update: off (not an install: no installed.json beside the executable)"));
    // This ruins the fixture's install, so it comes after the cases that need a whole one.
    vexa::test::writeFile(fixture.dir / "installed.json", "{");
    EXPECT_EQ(fixture.make().state(), 0);
    EXPECT_TRUE(fixture.log.contains("[WARN ] update: off: installed.json not read ([json.exception.parse_error"));
    // An updater that is off takes the calls without any effect: the version stays empty and the
    // progress zero.
    fixture.updater->start();
    fixture.updater->chooseDownload();
    EXPECT_EQ(fixture.updater->status().version, "");
    EXPECT_EQ(fixture.updater->progress(), 0.0f);
}

TEST(Updater, ChannelsStartAndChoices) {
    // An unknown name and one in the wrong case both fall back to stable, so channel names are
    // compared exactly.
    for (const std::string channel : {"beta", "Stable"}) {
        UpdaterFixture fixture(Mode::Plain);
        fixture.make(fixture.config(), channel);
        EXPECT_TRUE(fixture.log.contains(", channel stable at ")) << channel;
    }
    UpdaterFixture fixture(Mode::Plain);
    fixture.server.publish("1.0.1", ReleaseServer::newFiles(), "test");
    Updater& updater = fixture.make(fixture.config(), "test", "de");
    updater.chooseDownload();  // idle: nothing
    ASSERT_EQ(fixture.check(), kOffered);
    updater.start();  // a second start does nothing
    EXPECT_EQ(fixture.server.http().requestCount(ReleaseServer::path("test.json")), 1u);
    EXPECT_EQ(updater.status().notes, ReleaseServer::notes("en", "1.0.1"));  // no "de": the "en" text
    // The language changes the notes of the release already offered, without another check.
    updater.setLanguage("it");
    EXPECT_EQ(updater.status().notes, ReleaseServer::notes("it", "1.0.1"));
    updater.chooseLater();
    updater.chooseLater();
    // The second call changes nothing and logs nothing.
    EXPECT_EQ(fixture.log.count("update: the player chose LATER"), 1u);
    EXPECT_TRUE(updater.later());
    // Later is kept beside the state, so the release stays on offer.
    EXPECT_EQ(updater.state(), kOffered);
    // The call returns false although laterReady() reads true right after it, so the result is not
    // the new value.
    EXPECT_FALSE(updater.setLaterReady());
    EXPECT_TRUE(updater.laterReady());
    EXPECT_FALSE(fixture.log.contains("DOWNLOAD AND INSTALL"));
    fixture.updater.reset();

    // The choice counts only while a release is offered: not during the check, not once staged.
    UpdaterFixture stalled(Mode::Plain);
    stalled.server.publish("1.0.1", ReleaseServer::newFiles());
    vexa::test::HttpRoute stall;
    stall.body = "{}";
    // The answer stops before the first byte of its body, which holds the updater in its check for
    // as long as the test needs.
    stall.stallAfter = 0;
    stalled.server.http().serve(ReleaseServer::path("stable.json"), stall);
    Updater& checking = stalled.make();
    checking.start();
    // Waits up to 30 seconds (3000 times 10 ms) for the request to arrive, so the early choice
    // surely falls into a running check.
    for (int i = 0; i < 3000 && stalled.server.http().requestCount(ReleaseServer::path("stable.json")) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(checking.state(), kChecking);
    checking.chooseDownload();
    EXPECT_EQ(checking.state(), kChecking);
    stalled.updater.reset();  // ends the stalled request
    EXPECT_FALSE(stalled.log.contains("DOWNLOAD AND INSTALL"));

    // Publishing again puts the real channel file in the place of the stalled one.
    stalled.server.publish("1.0.1", ReleaseServer::newFiles());
    stalled.make();
    ASSERT_EQ(stalled.download(), kReady) << stalled.log.text();
    EXPECT_EQ(stalled.log.count("the player chose DOWNLOAD AND INSTALL"), 1u);
    // Cleared here so that the last line of the test covers everything after the download: neither
    // the late choice nor the new updater may send a request.
    stalled.server.http().clearRequests();
    stalled.updater->chooseDownload();
    EXPECT_EQ(stalled.updater->state(), kReady);
    stalled.updater.reset();
    // Ready at the start too, from the download before.
    Updater& ready = stalled.make();
    ready.start();
    // Read without a wait: start() itself finds the staged download and goes straight to Ready.
    ASSERT_EQ(ready.state(), kReady);
    ready.chooseDownload();
    EXPECT_EQ(ready.state(), kReady);
    stalled.updater.reset();
    // The log outlives the updaters of this fixture, so the count is still the one real choice
    // among all the calls.
    EXPECT_EQ(stalled.log.count("the player chose DOWNLOAD AND INSTALL"), 1u);
    EXPECT_TRUE(stalled.server.http().requests().empty());
}

TEST(Updater, NotesWithoutEnglishAreEmpty) {
    UpdaterFixture fixture(Mode::Plain);
    const std::string manifest = ReleaseServer::manifestText("1.0.1", ReleaseServer::newFiles());
    fixture.server.publish("1.0.1", ReleaseServer::newFiles());
    nlohmann::json channel = nlohmann::json::parse(ReleaseServer::channelText("1.0.1", manifest));
    // Only the notes are replaced; the rest still fits the published manifest. The nested braces
    // become the object {"it": "solo"}.
    channel["notes"] = {{"it", "solo"}};
    // The text is made once and used for both the body and the signature, because the signature
    // holds for these exact bytes only.
    const std::string text = channel.dump();
    fixture.server.http().serveBody(ReleaseServer::path("stable.json"), text);
    fixture.server.http().serveBody(ReleaseServer::path("stable.json.sig"), fixture.server.sign(text));
    fixture.make(fixture.config(), "stable", "fr");
    ASSERT_EQ(fixture.check(), kOffered);
    // With neither "fr" nor "en" there the notes are empty; the Italian text is not used as a
    // stand-by.
    EXPECT_EQ(fixture.updater->status().notes, "");
}

TEST(Updater, AStagedDownloadIsReadyWithoutARequest) {
    UpdaterFixture fixture(Mode::Plain);
    fixture.server.publish("1.0.1", ReleaseServer::newFiles());
    // The version and the one it starts from are enough to be taken as staged; no staged files are
    // needed for that.
    vexa::test::writeFile(fixture.dir / ".update/ready.json", R"({"version": "1.0.1", "from": "1.0.0"})");
    Updater& updater = fixture.make();
    updater.start();
    EXPECT_EQ(updater.state(), kReady);
    EXPECT_EQ(updater.status().version, "1.0.1");
    EXPECT_TRUE(fixture.log.contains("[info ] update: 1.0.1 downloaded already: installed at the next start"));
    EXPECT_TRUE(fixture.server.http().requests().empty());

    // None of these counts as staged: a version no newer than the installed 1.0.0, a download made
    // for 0.9.0, one without a version, JSON that is not an object, and broken JSON. Each time the
    // updater falls back to a normal check and offers the release.
    for (const std::string ready : {R"({"version": "1.0.0", "from": "1.0.0"})", R"({"version": "1.0.2", "from": "0.9.0"})",
                                    R"({"from": "1.0.0"})", "[1]", "{"}) {
        vexa::test::writeFile(fixture.dir / ".update/ready.json", ready);
        fixture.make();
        EXPECT_EQ(fixture.check(), kOffered) << ready;
    }
}

TEST(Updater, DestructionWhileWaitingForTheChoice) {
    UpdaterFixture fixture(Mode::Plain);
    fixture.server.publish("1.0.1", ReleaseServer::newFiles());
    fixture.make();
    ASSERT_EQ(fixture.check(), kOffered);
    // The destructor has to end the wait for a choice that never comes; otherwise the test would
    // hang here.
    fixture.updater.reset();
    // The three are the channel, its signature and the manifest. Objects are fetched only after
    // the choice.
    EXPECT_EQ(fixture.server.http().requests().size(), 3u);  // no object
    EXPECT_FALSE(std::filesystem::exists(fixture.dir / ".update/ready.json"));
}

TEST(Updater, DestructionDuringADownloadReturnsAtOnce) {
    UpdaterFixture fixture(Mode::Tls);
    fixture.server.publish("1.0.1", ReleaseServer::newFiles());
    vexa::test::HttpRoute stalled;
    stalled.body = ReleaseServer::xz("new a");
    // Ten bytes do not even fill the 12-byte xz stream header, so the download is left waiting in
    // the middle of the object.
    stalled.stallAfter = 10;
    fixture.server.http().serve(ReleaseServer::objectPath("new a"), stalled);
    Updater& updater = fixture.make();
    ASSERT_EQ(fixture.check(), kOffered);
    updater.chooseDownload();
    for (int i = 0; i < 1000 && fixture.server.http().requestCount(ReleaseServer::objectPath("new a")) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The request has been counted, but the first bytes may still be on their way; the pause lets
    // the updater get to waiting for the rest.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    fixture.updater.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));  // far below the time-outs
    EXPECT_TRUE(fixture.log.contains("[WARN ] update: data/a.txt: cancelled (attempt 1)")) << fixture.log.text();
    // A cancelled attempt is not repeated, and it ends as a warning and not as a failed download.
    EXPECT_FALSE(fixture.log.contains("attempt 2"));
    EXPECT_FALSE(fixture.log.contains("[ERROR]"));
    EXPECT_FALSE(std::filesystem::exists(fixture.dir / ".update/ready.json"));
}

// The service program that tests of a whole game drive: its URL and key reach an update.
TEST(Updater, TheReleaseServerProgramPrintsItsUrlAndKey) {
    vexa::test::TempDir dir;
    const std::string program = vexa::test::buildFile("update-release-server").string();
    // The program runs until a signal; timeout sends it one after a while.
    std::string url;
    std::string key;
    // The program runs in a thread of its own so that the test can look at the install meanwhile.
    // The url and key are written there and may be read only after the join.
    std::thread server([&] {
        const vexa::test::ProcessResult result =
            vexa::test::runProcess({"/usr/bin/timeout", "-s", "TERM", "3", program, (dir / "install").string()});
        // Takes the text between "name=" and the end of its line. In "url=abc" at the start of the
        // output, the value begins at 4 and its length is 7 - 0 - 3 - 1 = 3. A missing name gives
        // an empty string, which the checks below refuse.
        const auto line = [&result](const std::string& name) {
            const size_t at = result.out.find(name + "=");
            return at == std::string::npos ? std::string()
                                           : result.out.substr(at + name.size() + 1,
                                                               result.out.find('\n', at) - at - name.size() - 1);
        };
        url = line("url");
        key = line("key");
    });
    // The install appears when the service runs.
    for (int i = 0; i < 200 && !std::filesystem::exists(dir / "install/installed.json"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(std::filesystem::exists(dir / "install/installed.json"));
    server.join();
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // prefix and leaves the port open.
    EXPECT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
    EXPECT_EQ(key.size(), 64u);
    EXPECT_EQ(vexa::test::readFile(dir / "install/data/a.txt"), "old a");
}

}  // namespace
}  // namespace vexa::update::test
