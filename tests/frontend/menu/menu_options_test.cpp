// The option pages and the controls on a menu made in the test: value steps, hidden rows and
// codes, the video mode list, the gauge rows' spring and the key and pad binding.
#include "menu_fixture.h"

#include "frontend/menu/menu_codes.h"
#include "io/audio/audio.h"
#include "update/updater.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include <cmath>

namespace vexa::frontend {
namespace {

// Each path starts on the title page: "any" leaves it, two downs and an enter open the options,
// and the rest picks a row there. The controls path has one more enter, which opens the first
// player's list.
const std::vector<std::string> kToGame = {"any", "down", "down", "enter", "enter"};
const std::vector<std::string> kToGraphics = {"any", "down", "down", "enter", "down", "enter"};
const std::vector<std::string> kToMusic = {"any", "down", "down", "enter", "down", "down", "enter"};
const std::vector<std::string> kToControls = {"any", "down", "down", "enter", "down", "down", "down", "enter", "enter"};

// The first list is taken by value, so the shared paths stay unchanged.
std::vector<std::string> with(std::vector<std::string> first, const std::vector<std::string>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// Drives the menu by named commands instead of held keys. Every open() builds a new menu, so
// cursor and page start over, while the settings and the context carry on from the call before.
// Context fields that decide which rows exist are therefore set before open().
struct Options : Menu {
    void open(const std::vector<std::string>& commands) {
        start();
        warmUp();
        menu->runCommands(context, commands);
    }
    void enterTimes(int n) {
        for (int i = 0; i < n; ++i) menu->runCommands(context, {"enter"});
    }
};

TEST_F(Options, GameValuesStepAndWrap) {
    // The member pointer lets one loop cover four settings. Each starts on its highest value, so a
    // single enter must wrap it to its lowest: lives go from 4 to 1, violence from 3 to 0.
    const struct {
        int row;
        int Settings::*value;
        int from;
        int to;
    } cases[] = {{1, &Settings::lives, 4, 1}, {2, &Settings::credits, 3, 1}, {0, &Settings::difficulty, 2, 0},
                 {3, &Settings::violence, 3, 0}};
    for (const auto& c : cases) {
        settings.*c.value = c.from;
        open(kToGame);
        ASSERT_EQ(menu->page, GameOptionsPage);
        // The page opens with the cursor on row 0, so the row number is also the number of downs.
        for (int i = 0; i < c.row; ++i) menu->runCommands(context, {"down"});
        enterTimes(1);
        EXPECT_EQ(settings.*c.value, c.to) << c.row;
    }
    // The test never saves anything itself, so the file shows that the menu wrote the settings.
    EXPECT_TRUE(fs::exists(context.settingsPath));
}

TEST_F(Options, BrightnessContrastAndMusicCycle) {
    open(kToGraphics);
    ASSERT_EQ(menu->page, GraphicsPage);
    for (int i = 0; i < 5; ++i) menu->runCommands(context, {"down"});  // 2, 3, 4, 5, 6
    menu->runCommands(context, {"down"});
    // Six downs end on row 7 because row 1 is hidden and the first down goes from 0 to 2.
    ASSERT_EQ(menu->cursor, 7);
    std::vector<float> seen;
    settings.brightness = -20000.0f;
    for (int i = 0; i < 21; ++i) {
        // The value is recorded before each press. Twenty presses climb from -20000 to 20000, the
        // 21st value seen, and the last press wraps to the start.
        seen.push_back(settings.brightness);
        enterTimes(1);
    }
    EXPECT_FLOAT_EQ(seen.back(), 20000.0f);
    EXPECT_FLOAT_EQ(settings.brightness, -20000.0f);
    menu->runCommands(context, {"down"});
    settings.contrast = 0.5f;
    std::vector<float> contrasts;
    for (int i = 0; i < 6; ++i) {
        enterTimes(1);
        contrasts.push_back(settings.contrast);
    }
    // Multiples of 0.25 are exact in a float, so the lists can be compared without a tolerance.
    EXPECT_EQ(contrasts, (std::vector<float>{0.75f, 1.0f, 1.25f, 1.5f, 0.5f, 0.75f}));

    settings.musicVolume = 10;
    open(kToMusic);
    ASSERT_EQ(menu->page, MusicPage);
    enterTimes(1);
    EXPECT_EQ(settings.musicVolume, 0);
    EXPECT_NEAR(menu->scene.knobs[0].angle, 0.0f, 1e-6f);
    enterTimes(1);
    EXPECT_EQ(settings.musicVolume, 1);
    // The knob turns by a tenth of a half circle for each step of volume, so volume 1 stands at 18
    // degrees and volume 0 at none.
    EXPECT_NEAR(menu->scene.knobs[0].angle, kPi / 10.0f, 1e-5f);
}

TEST_F(Options, TheMusicStopsAtZeroAndComesBackAtOne) {
    Audio audio;
    ASSERT_TRUE(audio.init());
    context.audio = &audio;
    settings.musicVolume = 10;
    open(kToMusic);
    EXPECT_TRUE(audio.musicPlaying());
    enterTimes(1);
    EXPECT_FALSE(audio.musicPlaying());
    enterTimes(1);
    EXPECT_TRUE(audio.musicPlaying());
    // The audio is local to the test, while the menu lives on until TearDown. The menu leaves and
    // the context lets go of the pointer before the audio is destroyed.
    menu->exit(context);
    context.audio = nullptr;
}

TEST_F(Options, WithoutAnUpdaterTheGameOptionsHaveSixRows) {
    open(kToGame);
    for (int i = 0; i < 5; ++i) menu->runCommands(context, {"down"});
    EXPECT_EQ(menu->cursor, 5);
    menu->runCommands(context, {"down"});
    EXPECT_EQ(menu->cursor, 0);
    // Up from row 0 wraps to the last row.
    menu->runCommands(context, {"up", "enter"});  // row 5 is the back row
    EXPECT_EQ(menu->page, OptionsPage);
}

// An updater over a made-up install whose update server is a closed loopback port.
TEST_F(Options, WithAnUpdaterTheSixthRowChecksForUpdates) {
    test::TempDir install;
    test::writeFile(install / "installed.json", R"({"product": "TheVexaDemo", "version": "1.0.0", "files": {}})");
    update::UpdateConfig config;
    config.product = "TheVexaDemo";
    config.baseUrl = "https://127.0.0.1:1/updates/";
    config.trustedKeys = {"menu-test-key"};
    test::ScopedEnv key("VEXA_UPDATE_TEST_KEY", "menu-test-key");
    update::Updater updater(config, install.path(), "stable", "en");
    ASSERT_NE(updater.state(), int32_t(update::UpdateState::Off));
    context.updater = &updater;
    test::LogCapture log;
    open(kToGame);
    // The rows run from 0 to 6, so six downs reach the last one without wrapping, and the up below
    // lands on row 5, the update row.
    for (int i = 0; i < 6; ++i) menu->runCommands(context, {"down"});
    EXPECT_EQ(menu->cursor, 6) << "seven rows, back on 6";
    menu->runCommands(context, {"up", "enter"});
    EXPECT_TRUE(log.contains("menu: CHECK FOR UPDATES OFF"));
    EXPECT_FALSE(settings.checkUpdates);
    menu->runCommands(context, {"enter"});
    EXPECT_TRUE(log.contains("menu: CHECK FOR UPDATES ON"));
    const std::string failed = "update: no answer from the update server (cannot connect)";
    // The answer comes from work outside this thread, so the log is polled every 10 ms for at most
    // about 30 s. The loop ends as soon as the failure is logged.
    for (int i = 0; i < 3000 && !log.contains(failed); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(updater.state(), int32_t(update::UpdateState::Idle));
    EXPECT_TRUE(log.contains(failed)) << log.text();
    menu->exit(context);
    // The menu is destroyed here and not in TearDown, because the updater is local and is gone by
    // then.
    menu.reset();
    context.updater = nullptr;
}

TEST_F(Options, AHiddenCodeFiresOncePerEnter) {
    open(kToGame);
    for (int round = 0; round < 2; ++round) {
        for (int symbol : kMenuCodes[0]) {
            // Clearing the input first leaves exactly one control held, the one that matches the
            // symbol.
            input.playerInputs[0] = PlayerInput{};
            const CodeSymbol s = CodeSymbol(symbol);
            input.playerInputs[0].up = s == CodeUp;
            input.playerInputs[0].down = s == CodeDown;
            input.playerInputs[0].right = s == CodeRight;
            input.playerInputs[0].left = s == CodeLeft;
            input.playerInputs[0].superBlow = s == CodeSuperBlow;
            input.playerInputs[0].punch = s == CodePunch;
            // The page is called directly, so no key handling of a whole frame can move the cursor
            // or change a value in between.
            menu->gameOptionsPage(context);
            // The empty input is the release. Code 0 begins up, up, and without a release the
            // second up would count as the first one still held.
            input.playerInputs[0] = PlayerInput{};
            menu->gameOptionsPage(context);
        }
        if (round == 0) {
            EXPECT_EQ(settings.lives, 9);
            EXPECT_NEAR(menu->scene.knobs[1].angle, 3.0f * kPi / 2.0f, 1e-5f);
            // A value other than 9 makes a second firing visible. The page is not left between the
            // rounds, so the code stays used up.
            settings.lives = 3;
        } else {
            EXPECT_EQ(settings.lives, 3) << "the second round does nothing";
        }
    }
}

TEST_F(Options, TheCursorNeverRestsOnAHiddenRow) {
    AppConfig::GraphicsOption detail;
    detail.label = "DETAIL";
    detail.choices = [](std::vector<std::string>& out, GameContext&) { out = {"A", "B", "C"}; };
    // Each list holds the row after every down, from row 0 round to 0 again. Row 1 never appears.
    // A fixed picture also hides rows 2, 7 and 8, and a detail option hides 4, 5 and 6.
    const struct {
        bool fixed;
        bool withDetail;
        std::vector<int> rows;
    } cases[] = {{false, false, {2, 3, 4, 5, 6, 7, 8, 9, 0}},
                 {true, false, {3, 4, 5, 6, 9, 0}},
                 {false, true, {2, 3, 7, 8, 9, 0}}};
    for (const auto& c : cases) {
        context.forceWidescreen = c.fixed;
        context.fixedPicture = c.fixed;
        context.detailOption = c.withDetail ? &detail : nullptr;
        open(kToGraphics);
        std::vector<int> rows;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            menu->runCommands(context, {"down"});
            rows.push_back(menu->cursor);
        }
        EXPECT_EQ(rows, c.rows);
        menu->runCommands(context, {"up"});
        // Row 9 is the last one in all three cases, so up from row 0 lands there whatever is
        // hidden.
        EXPECT_EQ(menu->cursor, 9);
    }
    // The option is a local of the test, so the context must not keep pointing at it.
    context.detailOption = nullptr;
}

TEST_F(Options, TheGraphicsStateEndsOnRowTwoQuietly) {
    Audio audio;
    ASSERT_TRUE(audio.init());
    audio.recordCalls();
    context.audio = &audio;
    // The music has to be playing before the menu is entered, or there would be nothing for it to
    // leave alone.
    ASSERT_TRUE(audio.playMusic(assets.musicPath("theme.flac"), true));
    // Mode 1 opens the menu directly on the graphics page, with no commands to walk there.
    menu = std::make_unique<MenuState>(1);
    menu->enter(context);
    EXPECT_EQ(menu->page, GraphicsPage);
    EXPECT_EQ(menu->cursor, 2);
    EXPECT_TRUE(audio.musicPlaying()) << "the music that played goes on";
    for (const auto& call : audio.calls()) EXPECT_NE(call.what, "stopMusic") << "the music is kept";
    for (const auto& call : audio.calls()) EXPECT_NE(call.what, "play") << "no menu sound on the way";
    menu->exit(context);
    context.audio = nullptr;
}

TEST_F(Options, TheVideoModeListMovesAndApplies) {
    settings.windowWidth = 640;
    settings.windowHeight = 480;
    open(with(kToGraphics, {"enter"}));
    ASSERT_EQ(menu->page, VideoModePage);
    EXPECT_EQ(menu->videoModeCursor, 0);
    menu->runCommands(context, {"down"});  // the previous entry: from the first to the last
    // Down goes to the previous entry and up to the next, and the list wraps both ways.
    EXPECT_EQ(menu->videoModeCursor, 5);
    EXPECT_EQ(menu->videoModeLabel(context, menu->modeList, 1), "800X600");
    EXPECT_EQ(menu->videoModeLabel(context, menu->modeList, 5), "FULL SCREEN");
    menu->runCommands(context, {"esc"});  // BACK applies like ENTER
    EXPECT_EQ(menu->page, GraphicsPage);
    EXPECT_TRUE(settings.fullscreen);
    // The full screen entry stores no size of its own, just zeros.
    EXPECT_EQ(settings.fullscreenWidth, 0);
    EXPECT_EQ(settings.fullscreenHeight, 0);
    // A size chosen in fullscreen leaves it.
    menu->runCommands(context, {"enter", "up", "up", "enter"});
    // The list reopens on the current mode, entry 5, so two ups go from 5 through 0 to entry 1,
    // the 800X600 one.
    EXPECT_FALSE(settings.fullscreen);
    EXPECT_EQ(settings.windowWidth, 800);
    EXPECT_EQ(settings.windowHeight, 600);
}

TEST_F(Options, DisplayModesKeepTheDesktopsAspect) {
    const std::vector<DisplaySize> sizes = {{1920, 1080}, {1680, 1050}, {1600, 900}, {1280, 720}, {1024, 768}, {640, 360}};
    std::vector<VideoMode> modes;
    // The desktop's ratio is 1.78. 1680 by 1050 is 1.6 and 1024 by 768 is 1.33, so both are
    // dropped. The four that stay are turned round to run from smallest to largest, and an entry
    // without a size closes the list.
    MenuState::appendDisplayModes(modes, sizes, 1920.0f / 1080.0f);
    ASSERT_EQ(modes.size(), 5u);
    EXPECT_EQ(modes[0].width, 640);
    EXPECT_EQ(modes[3].width, 1920);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(modes[size_t(i)].fullscreen);
    EXPECT_EQ(modes[4].width, 0);
    EXPECT_FALSE(modes[4].fullscreen);
}

TEST_F(Options, GaugeRowsSpringToTheirValues) {
    // The panels must be asked for before the page opens, since the gauge model and its rows are
    // checked right after.
    context.optionPanels = true;
    open(kToGame);
    ASSERT_TRUE(menu->gauge.model);
    ASSERT_EQ(menu->gaugeRows.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(menu->gaugeRows[size_t(i)].y, 100.0f + 40.0f * float(i));
    frame();  // the page's rows are on show from this frame on
    // A row waits 0.12 + 0.07 i s of a steady page before it swings.
    menu->updateGaugeRows(context, 0.09f);
    EXPECT_FLOAT_EQ(menu->gaugeRows[0].value, 0.0f);
    // Row 0 has now waited at least 0.14 s, past its 0.12 s. Row 1 needs 0.19 s, which isn't
    // reached even with the 0.0125 s of the frame above.
    menu->updateGaugeRows(context, 0.05f);
    EXPECT_GT(menu->gaugeRows[0].value, 0.0f);
    EXPECT_FLOAT_EQ(menu->gaugeRows[1].value, 0.0f);
    // Two seconds in small steps let every spring come to rest.
    for (int i = 0; i < 200; ++i) menu->updateGaugeRows(context, 0.01f);
    // Credits run from 1 to 3 and the needle from 0 to 1, so 2 credits stand at 0.5.
    EXPECT_NEAR(menu->gaugeRows[2].value, (float(settings.credits) - 1.0f) * 0.5f, 0.01f);
    // A needle past 1.12 stops there and bounces back.
    menu->gaugeRows[3].value = 1.2f;
    menu->gaugeRows[3].velocity = 2.0f;
    menu->updateGaugeRows(context, 1.0f / 240.0f);
    EXPECT_FLOAT_EQ(menu->gaugeRows[3].value, 1.12f);
    EXPECT_LT(menu->gaugeRows[3].velocity, 0.0f);
    // The rows go once the doors have closed.
    menu->runCommands(context, {"esc"});
    // Leaving the page doesn't drop the rows by itself; the next update does.
    menu->updateGaugeRows(context, 0.01f);
    EXPECT_TRUE(menu->gaugeRows.empty());
}

TEST_F(Options, TheGaugeLayoutsRowsTakeThePlacesOfTheRowsShown) {
    std::vector<AppConfig::GraphicsOption> extras(2);
    extras[0].label = "FILTER";
    extras[1].label = "GRAIN";
    for (AppConfig::GraphicsOption& o : extras) {
        o.choices = [](std::vector<std::string>& out, GameContext&) { out = {"ON", "OFF"}; };
    }
    // Places are 36 apart from 60. Eight standard rows and two options fill ten, ending at 60 + 9
    // * 36 = 384. With three rows hidden seven remain, ending at 276, so no gap is left where a
    // hidden row was.
    const struct {
        bool fixed;  // widescreen, brightness and contrast hidden
        std::vector<float> rows;  // the names' places: the standard rows shown, then the two options
    } cases[] = {{false, {60, 96, 132, 168, 204, 240, 276, 312, 348, 384}}, {true, {60, 96, 132, 168, 204, 240, 276}}};
    context.optionPanels = true;
    context.graphicsOptions = &extras;
    for (const auto& c : cases) {
        context.forceWidescreen = c.fixed;
        context.fixedPicture = c.fixed;
        open(kToGraphics);
        ASSERT_TRUE(menu->gaugeLayout);
        // Full alpha and an emptied world leave only this page's quads to examine, at their full
        // colours.
        menu->rowsAlpha = 1.0f;
        world.clear();
        menu->drawGraphicsPage(context);
        // Glyphs on one line share a top, so the set keeps one entry for each row, sorted from the
        // top down.
        std::set<float> names;  // green glyphs
        float panelBottom = 0.0f;
        for (const render::Quad2D& q : world.quads) {
            // The colour test wants green alone. It checks the bytes on both sides of it for zero,
            // so it doesn't matter which of them is red.
            const uint32_t colour = q.colours[0];
            if (q.kind == 5) {
                for (const render::Point2& p : q.points) panelBottom = std::max(panelBottom, p.y);
            } else if (q.textFlag && (colour >> 16 & 0xFF) == 0 && (colour & 0xFF) == 0 && (colour >> 8 & 0xFF) > 0) {
                names.insert(std::min({q.points[0].y, q.points[1].y, q.points[2].y, q.points[3].y}));
            }
        }
        ASSERT_EQ(names.size(), c.rows.size()) << c.fixed;
        const std::vector<float> tops(names.begin(), names.end());
        // The first row gives the offset of the glyphs, so the loop below checks the spacing. The
        // gaugeRowY() check after it ties the last row to its absolute place.
        const float glyphTop = tops.front() - c.rows.front();  // a glyph's top against its row's y
        for (size_t i = 0; i < tops.size(); ++i) EXPECT_FLOAT_EQ(tops[i] - glyphTop, c.rows[i]) << c.fixed << " " << i;
        // Row 10 is the last option in both cases, although its place moves from 384 to 276 when
        // rows above it are hidden.
        EXPECT_FLOAT_EQ(menu->gaugeRowY(context, 10), c.rows.back()) << c.fixed;
        EXPECT_GT(panelBottom, tops.back()) << c.fixed << ": the last row stands inside its panel";
        EXPECT_FLOAT_EQ(panelBottom, c.rows.back() + 14.0f) << c.fixed;
    }
    // The options are local too, and the menu is still alive when they go.
    context.graphicsOptions = nullptr;
    context.forceWidescreen = context.fixedPicture = false;
}

TEST_F(Options, KeyLabelsUseTheMenuLetters) {
    const struct {
        int code;
        const char* label;
    } cases[] = {{0, "NONE"}, {42, "BACK"}, {79, "KB RIGHT"}, {225, "LSHIFT"}, {4, "A"}, {54, " "}};
    // Code 0 means no key and is what a binding holds after its key is taken. Code 54 gives a
    // single space, not an empty label.
    for (const auto& c : cases) EXPECT_EQ(keyLabel(c.code), c.label) << c.code;
}

TEST_F(Options, AKeyIsBoundOnlyOnceReleasedAndNeverMovesTheList) {
    open(with(kToControls, {"down", "down", "down", "down", "down", "enter"}));
    ASSERT_EQ(menu->page, BindingPage);
    ASSERT_EQ(menu->bindingRow, 5);
    // This gives the key to slot 1 first, so binding it to row 5 has a clash to resolve.
    input.bindings[0].keyboard[1] = 81;
    test::LogCapture log;
    frame({81});  // the down key
    EXPECT_EQ(menu->page, ControlListPage);
    EXPECT_EQ(input.bindings[0].keyboard[5], 81);
    // A key serves one action of the player, so the newer binding wins and the older slot is
    // emptied.
    EXPECT_EQ(input.bindings[0].keyboard[1], 0) << "down was player 1's: it is taken";
    EXPECT_TRUE(log.contains("menu: player 1 down: none (its key taken)"));
    // Key 81 is also the menu's own down key, so holding it would walk the list if the press that
    // bound it still counted.
    for (int i = 0; i < 5; ++i) frame({81});
    EXPECT_EQ(menu->cursor, 5) << "the key still held does not move the list";
    // The pause row binds no key: without a pad it does not open.
    menu->runCommands(context, {"down", "down", "down", "down", "down", "enter"});
    // Five more downs lead from row 5 to row 10, the pause row. The enter there is refused and the
    // list stays open.
    EXPECT_EQ(menu->page, ControlListPage);
    EXPECT_TRUE(log.contains("menu: player 1 pause: no pad"));
}

TEST_F(Options, TheDirectionRowsTakeKeysAndNoButtons) {
    open(with(kToControls, {"enter"}));
    ASSERT_EQ(menu->page, BindingPage);
    ASSERT_EQ(menu->bindingRow, 0);
    // A refused key leaves the page waiting, so the next frame can still bind another one.
    frame({40});  // Return is kept for the menu
    EXPECT_EQ(menu->page, BindingPage);
    frame({4});
    EXPECT_EQ(menu->page, ControlListPage);
    // The row number is also the slot in the keyboard bindings: row 0 fills slot 0, as row 5
    // filled slot 5 above.
    EXPECT_EQ(input.bindings[0].keyboard[0], 4);
}

}  // namespace
}  // namespace vexa::frontend
