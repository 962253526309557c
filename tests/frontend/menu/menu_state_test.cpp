// The menu's frame and main pages on a menu made in the test over the content pack, with a GL
// context for the set's models and input given frame by frame.
#include "menu_fixture.h"

#include <cmath>

namespace vexa::frontend {
namespace {

TEST_F(Menu, WhileTheSetMovesKeysWaitAndAKeyStillHeldThenCounts) {
    toMainPage();
    // frame() takes the keys held during that one step; a call without keys releases them.
    frame({DownKey});
    frame();  // the bar's turn begins with the next step
    ASSERT_TRUE(menu->busy());
    ASSERT_EQ(menu->cursor, 1);
    // Pressed and released during the turn: lost.
    frame({ReturnKey});
    frame();
    EXPECT_EQ(menu->page, MainPage);
    EXPECT_EQ(menu->cursor, 1);
    // Pressed during the turn and held past its end: one press once the set is still.
    for (int i = 0; i < 400; ++i) frame({UpKey});
    EXPECT_FALSE(menu->busy());
    // One row up from 1, although the key was down for 400 frames: a held key counts once and does
    // not repeat.
    EXPECT_EQ(menu->cursor, 0);
    EXPECT_EQ(menu->page, MainPage);
}

TEST_F(Menu, TheScriptTakesOneActionPerStillFrame) {
    // Set before start(), so that the menu finds the script when it is made.
    test::ScopedEnv script("VEXA_FRONTEND_SCRIPT", "any,down,down");
    start();
    // The limit of 20 makes a menu that never finishes warming fail the checks below instead of
    // hanging the test.
    for (int i = 0; i < 20 && menu->warming; ++i) {
        EXPECT_EQ(menu->script.nextAction, 0u) << "no action while the menu warms up";
        frame();
    }
    // The frame that ends the warming already takes "any", so the main page is reached without
    // another step.
    EXPECT_EQ(menu->page, MainPage);
    EXPECT_EQ(menu->script.nextAction, 1u);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(menu->script.nextAction, 1u) << "the bar is still swinging in";
    settle();
    // "any" and the first "down" are taken; the last "down" is still to come.
    EXPECT_EQ(menu->script.nextAction, 2u);
    EXPECT_EQ(menu->cursor, 1);
}

TEST_F(Menu, ThePromptShowsHalfASecondOfEachThreeQuarters) {
    start();
    int shown = 0;
    // Ten periods of 0.75 s, so a partly shown period hardly weighs on the share.
    const int frames = 600;  // 7.5 s
    for (int i = 0; i < frames; ++i) {
        frame();
        shown += menu->blinkTimer < 0.5f;
    }
    // 0.5 / 0.75 is about 0.667; the tolerance of 0.03 allows 18 frames of the 600.
    EXPECT_NEAR(double(shown) / frames, 0.5 / 0.75, 0.03);
}

// A player limit and the number of sides the players bar must have for it.
struct BarCase {
    int maxPlayers;
    int sides;
};

TEST_F(Menu, ThePlayersBarSkipsFacesWithoutAChoice) {
    // Two players fill three faces, two choices and back. Three players need four faces, so the
    // five-sided bar has one left empty.
    const BarCase cases[] = {{2, 3}, {3, 5}};
    for (const BarCase& c : cases) {
        context.maxPlayers = c.maxPlayers;
        toMainPage();
        // The first Enter opens the game type page, the second the players page.
        press(ReturnKey);
        press(ReturnKey);
        ASSERT_EQ(menu->page, PlayersPage);
        // Without a model of its own the bar is the five-sided one of the options model.
        ASSERT_EQ(menu->scene.playersBar.model ? menu->scene.playersBar.sides : 5, c.sides);
        std::vector<int> cursors;
        // One press more than there are players goes once round the bar, ending on back.
        for (int i = 0; i <= c.maxPlayers; ++i) {
            const float before = menu->scene.tweens[PlayersBarObject].targetAngle.x;
            press(DownKey);
            cursors.push_back(menu->cursor);
            const float turned = menu->scene.tweens[PlayersBarObject].targetAngle.x - before;
            const int faces = c.maxPlayers == 3 && i == 2 ? 2 : 1;  // from 3 players over the empty face to back
            // With 3 sides each press turns a third of a circle, about 2.094. With 5 sides it is
            // about 1.257, and 2.513 for the press that passes the empty face.
            EXPECT_NEAR(turned, float(faces) * 2.0f * kPi / float(c.sides), 1e-4f) << c.maxPlayers << " " << i;
        }
        std::vector<int> expected;
        for (int i = 1; i <= c.maxPlayers; ++i) expected.push_back(i);
        expected.push_back(0);
        // For two players this is 1, 2, 0: the cursor counts choices, not faces, so the empty face
        // has no number.
        EXPECT_EQ(cursors, expected) << c.maxPlayers;
    }
}

TEST_F(Menu, APadsBackDoesNotQuitButEscapeDoes) {
    toMainPage();
    // Kick is the pad's way back. It is pressed for one frame and released, and must not leave the
    // menu.
    input.playerInputs[0].kick = true;
    frame();
    input.playerInputs[0].kick = false;
    frame();
    EXPECT_FALSE(context.nextState);
    test::LogCapture log;
    // 41 is the scancode of Escape.
    press(41);
    EXPECT_TRUE(log.contains("menu: quit (Esc)"));
    ASSERT_TRUE(context.nextState);
    EXPECT_STREQ(context.nextState->name(), "credits");
    // Quitting also writes the settings file.
    EXPECT_TRUE(fs::exists(context.settingsPath));
}

TEST_F(Menu, AnActionHeldAtTheStartKeepsTheTitleUntilPressedAgain) {
    // Held before the menu exists, so the menu never sees it go down.
    input.playerInputs[0].punch = true;
    start();
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ(menu->page, TitlePage);
    // Letting go must not count as a press either; only the new press of jump below does.
    input.playerInputs[0].punch = false;
    frame();
    EXPECT_EQ(menu->page, TitlePage);
    input.playerInputs[0].jump = true;
    frame();
    EXPECT_EQ(menu->page, MainPage);
}

TEST_F(Menu, ServerAndClientOnlyShowTheUnavailableLine) {
    context.demo.demo = false;
    toMainPage();
    press(ReturnKey);
    press(DownKey);
    press(ReturnKey);
    ASSERT_EQ(menu->page, NetworkPage);
    EXPECT_FALSE(menu->networkUnavailableShown);
    EXPECT_FLOAT_EQ(menu->lightIntensityTarget, 0.5f);
    EXPECT_FLOAT_EQ(menu->spotAngleTarget, kPi / 7.0f);
    for (int row = 0; row < 2; ++row) {
        // Cleared for each row, so the second row has to raise the line by itself.
        menu->networkUnavailableShown = false;
        press(ReturnKey);
        EXPECT_EQ(menu->page, NetworkPage);
        EXPECT_TRUE(menu->networkUnavailableShown);
        // Moves on to the next row; after the second round the cursor is on back.
        press(DownKey);
    }
    press(ReturnKey);  // back
    EXPECT_EQ(menu->page, GameTypePage);
    EXPECT_FLOAT_EQ(menu->lightIntensityTarget, 1.5f);
}

TEST_F(Menu, TheLightFollowsThePagesAndDriftsWithinItsBounds) {
    start();
    EXPECT_FLOAT_EQ(menu->lightIntensityTarget, 1.0f);
    EXPECT_FLOAT_EQ(menu->spotAngleTarget, kPi / 18.0f);
    for (int i = 0; i < 2000; ++i) {
        frame();
        // Checked at each step, because the tint and the wobble could leave their bounds and be
        // back by the end.
        ASSERT_GE(menu->tintRed, 0.5f);
        ASSERT_LE(menu->tintRed, 1.0f);
        ASSERT_GE(menu->tintGreen, 0.5f);
        ASSERT_LE(menu->tintGreen, 1.0f);
        ASSERT_LE(std::abs(menu->wobble), 0.007f);
    }
    press(ReturnKey);
    EXPECT_FLOAT_EQ(menu->lightIntensityTarget, 1.5f);
    EXPECT_FLOAT_EQ(menu->spotAngleTarget, kPi / 10.0f);
    // The target jumps when the page changes, but the light itself moves towards it, so it is only
    // compared within a small margin.
    EXPECT_NEAR(menu->lightIntensity, 1.5f, 0.008f);
}

TEST_F(Menu, TheBeamStartsInTheUpperRight) {
    start();
    // Leaves only the quads of the render below, so that back() is the last one the menu draws.
    world.clear();
    menu->render(context);
    ASSERT_FALSE(world.quads.empty());
    const render::Quad2D& beam = world.quads.back();
    EXPECT_EQ(beam.blend, 3);
    // Points 0 and 2 are opposite corners, so the beam covers 327 by 312 units.
    EXPECT_FLOAT_EQ(beam.points[0].x, 316.0f);
    EXPECT_FLOAT_EQ(beam.points[0].y, 0.0f);
    EXPECT_FLOAT_EQ(beam.points[2].x, 643.0f);
    EXPECT_FLOAT_EQ(beam.points[2].y, 312.0f);
}

TEST_F(Menu, ANewGameFillsEverySlot) {
    start();
    // One player with hero 0, yet all four slots are checked: the others get the remaining heroes
    // in order and stay inactive.
    menu->playerCount = 1;
    menu->heroChoice[0] = 0;
    menu->page = NewGamePage;
    test::LogCapture log;
    // Called directly, so neither input nor the set's movement comes between the page and the new
    // game.
    menu->dispatchPage(context, 0.0f);
    EXPECT_TRUE(log.contains("flow: new game (1 players) at stage1"));
    EXPECT_EQ(context.game.playerCount, 1);
    const char* heroes[4] = {"max", "alfred", "bruce", "lisa"};
    for (int i = 0; i < 4; ++i) {
        const GameContext::PlayerSlot& slot = context.game.players[i];
        EXPECT_EQ(slot.hero, heroes[i]);
        EXPECT_EQ(slot.skin, std::string(heroes[i]) + ".bmp");
        EXPECT_EQ(slot.life, 100);
        EXPECT_EQ(slot.points, 0);
        EXPECT_EQ(slot.lives, settings.lives);
        EXPECT_EQ(slot.continues, settings.credits);
        EXPECT_EQ(slot.active, i == 0);
    }
    EXPECT_TRUE(fs::exists(context.settingsPath));
    EXPECT_TRUE(fs::exists(dir / "input.json"));
}

TEST_F(Menu, OutsideTheDemoATopRowKeyPicksTheStage) {
    const struct {
        bool demo;
        // The newline ends the match at the stage's number, so a longer number starting with the
        // same digit would not pass.
        const char* line;
    } cases[] = {{false, "at stage2\n"}, {true, "at stage1\n"}};
    for (const auto& c : cases) {
        context.demo.demo = c.demo;
        start();
        menu->playerCount = 1;
        input.keysNow[32] = 1;  // the top row's 3
        menu->page = NewGamePage;
        test::LogCapture log;
        menu->dispatchPage(context, 0.0f);
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        // Released so that the next case does not start with the key held.
        input.keysNow[32] = 0;
    }
}

TEST_F(Menu, WithoutItsAtlasAndSoundsTheMenuRuns) {
    test::TempDir copy;
    const fs::path root = copy / "assets";
    fs::copy(test::packAssets(), root, fs::copy_options::recursive);
    for (const char* file : {"textures/original/omisc.tga", "audio/sfx/hosel1.wav", "audio/sfx/hosel2.wav"}) {
        // Asserted, because a file that was not there to remove would let the test pass without
        // testing anything.
        ASSERT_TRUE(fs::remove(root / file)) << file;
    }
    use(root);
    toMainPage();
    // A missing atlas leaves a null pointer, and the menu still takes input and changes page.
    EXPECT_EQ(menu->atlas, nullptr);
    press(ReturnKey);
    EXPECT_EQ(menu->page, GameTypePage);
}

}  // namespace
}  // namespace vexa::frontend
