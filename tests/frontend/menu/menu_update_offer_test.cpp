// The update offer in the menu: its text helpers, and the box and status line over a real
// updater checking a release served on loopback.
#include "menu_fixture.h"

#include "update/updater_fixture.h"

#include <chrono>
#include <thread>

namespace vexa::frontend {
namespace {

constexpr std::string_view kMenuLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.*0123456789'";

TEST(UpdateTexts, SizesInMebibytes) {
    const struct {
        uint64_t bytes;
        const char* text;
    } cases[] = {{0, "0.1"}, {1000, "0.1"}, {1048576, "1.0"}, {10 * 1048576ull, "10"}, {uint64_t(15.7 * 1048576), "16"}};
    for (const auto& c : cases) EXPECT_EQ(sizeText(c.bytes), c.text) << c.bytes;
}

TEST(UpdateTexts, NotesKeepToTheMenuLetters) {
    EXPECT_EQ(toMenuLetters("Gi\xC3\xA0-fatto\t\xC3\xA8 ok, s\xC3\xAC", kMenuLetters), "GIA' FATTO E' OK SI'");
}

TEST(UpdateTexts, PlaceholdersAreReplacedInOrderAndNeverFormatted) {
    EXPECT_EQ(fillPlaceholders("{b}{a}{v}", "v1", "a1", "b1"), "b1a1v1");
    EXPECT_EQ(fillPlaceholders("{x} {v} {}", "1.0.1", "", ""), "{x} 1.0.1 {}");
}

TEST(UpdateTexts, NotesWrapAndKeepFourLines) {
    render::Font font;
    font.init(nullptr, "ABCDEFGHIJKLMNOPQRSTUVWXYZ.:,;'?!0123456789", 1.0f, 1.0f, 0, 0, 10, 10, 128, 128);
    // A newline ends a line even when it is empty.
    EXPECT_EQ(wrapText("AB\n\nCD", font, 0.0f, 430.0f), (std::vector<std::string>{"AB", "", "CD"}));
    // 10 units a letter: "AAAA BBBB" is 90 wide.
    EXPECT_EQ(wrapText("AAAA BBBB CCCC", font, 0.0f, 90.0f), (std::vector<std::string>{"AAAA BBBB", "CCCC"}));
    std::vector<std::string> four = {"A", "B", "C", "D"};
    keepFourLines(four);
    EXPECT_EQ(four, (std::vector<std::string>{"A", "B", "C", "D"}));
    std::vector<std::string> five = {"A", "B", "C", "D. .", "E"};
    keepFourLines(five);
    EXPECT_EQ(five, (std::vector<std::string>{"A", "B", "C", "D..."}));
}

TEST(UpdateTexts, TheBoxShowsForAnOfferOrAStagedUpdateNotPutOff) {
    const struct {
        int state;
        bool later;
        bool laterReady;
        bool shows;
    } cases[] = {{3, false, false, true}, {3, true, false, false}, {5, false, false, true}, {5, false, true, false},
                 {5, true, false, true},  {0, false, false, false}, {2, false, false, false}, {4, false, false, false},
                 {6, false, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(offerShowsFor(c.state, c.later, c.laterReady), c.shows) << c.state << c.later << c.laterReady;
    }
}

// The box's texts in both languages stay inside its panel (80 to 560 with a 12-unit border), and
// its two buttons, centred on x 228 and 452, stay apart.
TEST_F(Menu, TheBoxsTextsFitItsPanelInBothLanguages) {
    start();
    const render::Font& font = menu->fonts[0];
    const auto width = [&](const std::string& key) {
        return font.textWidth(toMenuLetters(fillPlaceholders(localization.tr(key), "1.0.10", "", ""), kMenuLetters),
                              -3.0f);
    };
    for (const char* language : {"en", "it"}) {
        localization.load(test::packAssets() / "lang", language);
        for (const char* title : {"update.available", "update.ready"}) {
            EXPECT_LE(width(title), 456.0f) << language << " " << title;
        }
        const float later = width("update.later");
        EXPECT_LE(452.0f + later / 2.0f, 548.0f) << language;
        for (const char* left : {"update.download", "update.restart"}) {
            const float w = width(left);
            EXPECT_GE(228.0f - w / 2.0f, 92.0f) << language << " " << left;
            EXPECT_GE((452.0f - later / 2.0f) - (228.0f + w / 2.0f), 24.0f) << language << " " << left;
        }
    }
}

// A run without an updater (no install, or no update service) has no update font, box or line.
TEST_F(Menu, WithoutAnUpdaterNothingOfTheOfferShows) {
    toMainPage();
    EXPECT_EQ(menu->updateFont.atlas, nullptr);
    world.clear();
    menu->render(context);
    for (const render::Quad2D& q : world.quads) {
        EXPECT_NE(q.kind, 5);
        EXPECT_FALSE(q.textFlag && q.points[1].y > 440.0f && q.points[1].y <= 447.0f);
    }
}

// A menu with an updater that has found 1.0.1 on the loopback service.
struct Offer : Menu {
    update::test::UpdaterFixture fixture;
    void SetUp() override {
        Menu::SetUp();
        fixture.server.publish("1.0.1", update::test::ReleaseServer::newFiles());
        update::Updater& updater = fixture.make();
        context.updater = &updater;
        ASSERT_EQ(fixture.check(), int32_t(update::UpdateState::Offered)) << fixture.log.text();
        start();
        menu->runCommands(context, {"any"});
        for (int i = 0; i < 10; ++i) frame();
    }
    void TearDown() override {
        menu.reset();
        context.updater = nullptr;
        Menu::TearDown();
    }
    // The glyph quads of the status line on y 446, as the menu draws them now.
    std::vector<render::Quad2D> statusLine() {
        world.clear();
        menu->render(context);
        std::vector<render::Quad2D> line;
        for (const render::Quad2D& q : world.quads) {
            if (q.textFlag && q.points[1].y > 440.0f && q.points[1].y <= 447.0f) line.push_back(q);
        }
        return line;
    }
    // DOWNLOAD, then frames until the updater leaves the state (at most 30 s).
    void download(update::UpdateState leaving) {
        frame({ReturnKey});
        for (int i = 0; i < 3000 && fixture.updater->state() == int32_t(leaving); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        frame();
    }
    // After some frames the status line holds that many letters, in that colour (0xRRGGBB).
    void expectStatusLine(size_t letters, uint32_t rgb) {
        for (int i = 0; i < 10; ++i) frame();
        const std::vector<render::Quad2D> line = statusLine();
        EXPECT_EQ(line.size(), letters);
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line[0].colours[0] & 0xFFFFFFu, rgb);
    }
};

TEST_F(Offer, SeveralFlipsInOneFrameFlipOnceAndTheBarStaysStill) {
    ASSERT_EQ(menu->page, MainPage);
    EXPECT_GT(menu->offerAlpha, 0.0f);
    const float angle = menu->scene.tweens[FirstBarObject].targetAngle.x;
    input.playerInputs[0].left = true;
    input.playerInputs[1].right = true;
    frame({DownKey});
    EXPECT_EQ(menu->offerChoice, 1);
    EXPECT_EQ(menu->cursor, 0);
    EXPECT_FLOAT_EQ(menu->scene.tweens[FirstBarObject].targetAngle.x, angle);
    input.playerInputs[0].left = input.playerInputs[1].right = false;
    frame();
    // LATER: the box goes for the rest of the run, and no quit.
    frame({ReturnKey});
    EXPECT_TRUE(fixture.updater->later());
    EXPECT_EQ(menu->offerChoice, 0);
    frame();
    EXPECT_FLOAT_EQ(menu->offerAlpha, 0.0f);
    EXPECT_FALSE(context.nextState);
}

TEST_F(Offer, TheBoxFadesInByFourADtUpToOne) {
    settle();
    menu->offerAlpha = 0.2f;
    frame();
    EXPECT_NEAR(menu->offerAlpha, 0.2f + 4.0f * kDt, 1e-5f);
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_FLOAT_EQ(menu->offerAlpha, 1.0f);
}

TEST_F(Offer, TheBoxShowsTheNotesTitleSizeAndButtons) {
    world.clear();
    menu->render(context);
    const size_t panels = size_t(std::count_if(world.quads.begin(), world.quads.end(),
                                               [](const render::Quad2D& q) { return q.kind == 5; }));
    EXPECT_GT(panels, 0u);
    // The box sits above the buttons' line at y 192 and ends at 206.
    float top = 480.0f;
    for (const render::Quad2D& q : world.quads) {
        if (q.kind == 5) top = std::min(top, q.points[0].y);
    }
    EXPECT_LT(top, 150.0f);
}

// The release's five lines of notes (a tab, accented vowels) show as four rows of the update font.
TEST_F(Offer, TheBoxShowsFourRowsOfTheReleasesFiveLinesOfNotes) {
    const std::string notes = fixture.updater->status().notes;
    ASSERT_GT(std::count(notes.begin(), notes.end(), '\n'), 3);
    world.clear();
    menu->render(context);
    std::vector<float> tops;
    for (const render::Quad2D& q : world.quads) {
        if (q.texture != nullptr && q.texture == menu->updateFont.atlas) tops.push_back(q.points[0].y);
    }
    std::sort(tops.begin(), tops.end());
    int rows = tops.empty() ? 0 : 1;
    for (size_t i = 1; i < tops.size(); ++i) rows += tops[i] - tops[i - 1] > 5.0f;  // rows stand 1.15 lines apart
    EXPECT_EQ(rows, 4);
}

TEST_F(Offer, EscapeIsLaterAndNoQuit) {
    test::LogCapture log;
    frame({41});
    EXPECT_TRUE(fixture.updater->later());
    EXPECT_TRUE(log.contains("update: the player chose LATER"));
    EXPECT_FALSE(log.contains("menu: quit"));
    EXPECT_FALSE(context.nextState);
}

TEST_F(Offer, RestartNowOnceTheUpdateIsStaged) {
    test::LogCapture log;
    frame({ReturnKey});  // DOWNLOAD AND INSTALL
    EXPECT_TRUE(log.contains("update: the player chose DOWNLOAD AND INSTALL"));
    for (int i = 0; i < 3000 && fixture.updater->state() != int32_t(update::UpdateState::Ready); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(fixture.updater->state(), int32_t(update::UpdateState::Ready)) << fixture.log.text();
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_GT(menu->offerAlpha, 0.0f);
    frame({ReturnKey});
    EXPECT_TRUE(log.contains("menu: RESTART NOW (update 1.0.1)"));
    EXPECT_TRUE(context.quit);
    EXPECT_TRUE(context.restart);
    EXPECT_TRUE(fs::exists(context.settingsPath));
}

TEST_F(Offer, LaterOnTheStagedUpdateLeavesTheReadyLine) {
    frame({ReturnKey});
    for (int i = 0; i < 3000 && fixture.updater->state() != int32_t(update::UpdateState::Ready); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(fixture.updater->state(), int32_t(update::UpdateState::Ready));
    for (int i = 0; i < 10; ++i) frame();
    frame({DownKey});
    frame();
    frame({ReturnKey});
    EXPECT_TRUE(fixture.updater->laterReady());
    EXPECT_FALSE(context.quit);
    frame();
    EXPECT_FLOAT_EQ(menu->offerAlpha, 0.0f);
    // The status line: font 3's glyph quads on y 446.
    world.clear();
    menu->render(context);
    int onLine = 0;
    for (const render::Quad2D& q : world.quads) onLine += q.textFlag && q.points[1].y > 440.0f && q.points[1].y <= 447.0f;
    EXPECT_GT(onLine, 10);
}

TEST_F(Offer, TheStatusLineShowsOnlyOnTheFirstPagesWithoutTheBox) {
    fixture.updater->chooseLater();
    frame();
    const auto statusQuads = [&] { return statusLine().size(); };
    EXPECT_EQ(statusQuads(), 0u) << "state 3 has no status line";
    fixture.updater->setInstallResult({2, "1.0.0", "0.9.9", ""});
    menu->menuClock = 1.0f;
    EXPECT_GT(statusQuads(), 10u) << "the install notice";
    menu->menuClock = 8.5f;
    EXPECT_EQ(statusQuads(), 0u) << "only for the first 8 s";
    menu->menuClock = 1.0f;
    menu->runCommands(context, {"down", "down", "enter"});  // the options bar
    frame();
    EXPECT_EQ(statusQuads(), 0u) << "not on page 6";
}

// While the download runs (here its first object stalls) the line tells the version and the
// sizes in green; once both attempts fail it says so in red. Its letters are the text's own.
TEST_F(Offer, TheStatusLineFollowsTheDownload) {
    const std::string object = update::test::ReleaseServer::objectPath("new a");
    fixture.server.http().serve(object, {200, update::test::ReleaseServer::xz("new a"), "", 0, 4, false});
    download(update::UpdateState::Offered);
    ASSERT_EQ(fixture.updater->state(), int32_t(update::UpdateState::Downloading));
    expectStatusLine(std::string("DOWNLOADING1.0.10.1OF0.1MB").size(), 0x8CF299u);  // (0.55, 0.95, 0.6)
}

TEST_F(Offer, TheStatusLineTellsOfAFailedDownload) {
    fixture.server.http().remove(update::test::ReleaseServer::objectPath("new a"));
    download(update::UpdateState::Offered);
    for (int i = 0; i < 3000 && fixture.updater->state() == int32_t(update::UpdateState::Downloading); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(fixture.updater->state(), int32_t(update::UpdateState::Failed));
    expectStatusLine(std::string("THEUPDATEDIDNOTDOWNLOAD").size(), 0xFF7259u);  // (1, 0.45, 0.35)
}

}  // namespace
}  // namespace vexa::frontend
