// The story screen stepped headless: the points tally, its extra lives and its ways out, the
// clock under the autoplay bot, and the credits roll.
#include "frontend/credits_roll.h"
#include "frontend/screens.h"
#include "frontend/story_state.h"

#include "core/settings/localization.h"
#include "io/input/input.h"
#include "render/render_world.h"
#include "state/game_context.h"
#include "state/state_makers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

namespace vexa::frontend {
namespace {

using nlohmann::json;

// Steps a state by hand with an input, a world and one player. The context gets no assets,
// textures or texts, so the map is reported missing, no picture is loaded and a text shows as its
// key; the timing and the points still run in full.
struct Story : testing::Test {
    GameContext context;
    Input input;
    render::RenderWorld world;
    void SetUp() override {
        // The variable may be set in the shell that runs the tests, or left by a test that stopped
        // early; the screen would then advance on its own.
        unsetenv("VEXA_AUTOPLAY");
        context.input = &input;
        context.renderWorld = &world;
        context.game.players[0].hero = "max";
        context.game.players[0].life = 100;
        // The flow's makers: the frontend's screens and a stand-in for the next stage.
        StateMakers makers;
        makers.menu = makeMenuState;
        makers.demoEnd = makeDemoEndState;
        makers.stage = [](GameContext&, const std::string&) { return std::make_unique<StageStandIn>(); };
        setStateMakers(std::move(makers));
    }
    // Does nothing but carry a name, by which a test sees that the story led on to the next stage.
    struct StageStandIn : GameState {
        const char* name() const override { return "stage"; }
        void enter(GameContext&) override {}
        void exit(GameContext&) override {}
        void update(GameContext&, float, float) override {}
        void render(GameContext&) override {}
    };
    // One frame: the input's keys, the state's update of dt, then its render.
    void frame(GameState& state, float dt = 1.0f / 60.0f) {
        world.clear();
        // The third argument is the same time in steps of 0.0125 s: a frame of 1/60 s gives 1.33,
        // one of 0.0125 s gives 1.
        state.update(context, dt, dt / 0.0125f);
        // Once the update has asked for another state or for the end, this state is not rendered
        // again.
        if (!context.nextState && !context.quit) {
            state.render(context);
        }
    }
    void press(int scancode) {
        // Up before and down now makes a fresh press; with both set the key would look held.
        input.keysBefore[scancode] = 0;
        input.keysNow[scancode] = 1;
    }
    void release(int scancode) {
        // The last value moves to keysBefore, so the next frame sees the key go up.
        input.keysBefore[scancode] = input.keysNow[scancode];
        input.keysNow[scancode] = 0;
    }
    // A press of one frame, and the frame of its release.
    void tap(GameState& state, int scancode = 40) {
        // A tap takes two frames, and the clock runs in both, which the expected points must allow
        // for. If the press already leaves the state, the release frame is left out.
        press(scancode);
        frame(state);
        release(scancode);
        if (!context.nextState && !context.quit) {
            frame(state);
        }
    }
};

TEST_F(Story, PointsAndExtraLivesAtEnter) {
    struct Case {
        int chapter, points, life, lives;
        int pointsAfter, lifeBonus, livesAfter;
    };
    // Entering adds the stage bonus to the points at once: 40,000 for chapter 0, 50,000 for
    // chapter 1, none for chapter 5. The life bonus is 150 for each point of life, 40 * 150 =
    // 6,000, and is not yet in pointsAfter. In the third row 590,000 + 40,000 passes 600,000,
    // which gives the life.
    const Case cases[] = {
        {1, 295000, 40, 3, 345000, 6000, 4},   // the stage bonus crosses 300,000
        {1, 100000, 0, 3, 150000, 0, 3},       // no life left, no life bonus
        {0, 590000, 100, 2, 630000, 15000, 3},
        {5, 299999, 100, 2, 299999, 15000, 2},  // the last chapter has no stage bonus
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        GameContext::PlayerSlot& player = context.game.players[0];
        player.points = c.points;
        player.life = c.life;
        player.lives = c.lives;
        StoryState state(c.chapter);
        state.enter(context);
        EXPECT_EQ(player.points, c.pointsAfter);
        EXPECT_EQ(state.lifeBonus[0], c.lifeBonus);
        EXPECT_EQ(player.lives, c.livesAfter);
        // The shown points start at the old total, from where the tally counts up to the new one.
        EXPECT_EQ(state.shownPoints[0], c.points);
        state.exit(context);
    }
    // A life is earned when the points go from below a multiple of 300,000 to it or past it.
    // Starting on the multiple earns nothing, and 300,000 to 599,999 stays short of the next.
    EXPECT_FALSE(StoryState::earnsLife(300000, 300000));
    EXPECT_TRUE(StoryState::earnsLife(299999, 300000));
    EXPECT_FALSE(StoryState::earnsLife(300000, 599999));
}

TEST_F(Story, ConfirmInStepZeroAddsTheLifeBonusOnce) {
    context.game.players[0].points = 280000;
    context.game.players[0].life = 40;  // 6,000 more after the 40,000 of chapter 0: 326,000
    context.game.players[0].lives = 1;
    test::LogCapture log;
    StoryState state(0);
    state.enter(context);
    EXPECT_TRUE(log.contains("story: chapter 0 (0 images)\n"));
    EXPECT_TRUE(log.contains("story: map.glb missing"));
    EXPECT_EQ(context.game.players[0].lives, 2);  // 280,000 -> 320,000
    frame(state);
    // The first confirm ends the stage count: the shown points jump to 320,000 and the 6,000 of
    // the life bonus go into the player's points. The tap's release frame then counts 5,000 / 60 =
    // 83 of them.
    tap(state);
    EXPECT_EQ(state.tallyStep, StoryState::CountingLife);
    EXPECT_EQ(context.game.players[0].points, 326000);
    EXPECT_EQ(context.game.players[0].lives, 2);  // 320,000 -> 326,000 crosses nothing
    EXPECT_NEAR(state.shownPoints[0], 320000 + 83, 1);  // the release frame counts on
    EXPECT_EQ(state.stageBonusLeft, 0);
    // The second confirm ends the life count: the shown points meet the real ones, chapter 0 moves
    // to state 2, and chapter 1 to state 1 with its arrow shown.
    tap(state);
    EXPECT_EQ(state.tallyStep, StoryState::TallyDone);
    EXPECT_EQ(state.shownPoints[0], 326000);
    EXPECT_EQ(state.lifeBonus[0], 0);
    EXPECT_EQ(state.chapterState[0], 2);
    EXPECT_EQ(state.chapterState[1], 1);
    EXPECT_TRUE(state.arrowShown[1]);
}

TEST_F(Story, ConfirmInTheFrameTheCountEndsChangesNothingMore) {
    context.game.players[0].points = 0;
    StoryState state(0);
    state.enter(context);
    // 40,000 points at 5,000 a second: 8 s, the last 0.5 s of it in one frame with confirm.
    for (int i = 0; i < 15; ++i) {
        frame(state, 0.5f);
    }
    ASSERT_EQ(state.tallyStep, StoryState::CountingStage);
    // After 7.5 s 37,500 points are counted and 2,500 are left, just what this frame of 0.5 s
    // takes. The count's own end and the confirm meet here, and the life bonus of 15,000 must be
    // added once and the life count not be skipped.
    press(40);
    frame(state, 0.5f);
    EXPECT_EQ(state.tallyStep, StoryState::CountingLife);
    EXPECT_EQ(context.game.players[0].points, 40000 + 15000);
}

TEST_F(Story, TheCountRunsAtFiveThousandPointsASecondWithCarry) {
    context.game.players[0].points = 0;
    StoryState state(0);
    state.enter(context);
    for (int i = 0; i < 60; ++i) {
        frame(state);  // 83.33 points a frame: the carry keeps the fractions
    }
    // Without the carry each frame would add 83, and 60 frames only 4,980, well outside the
    // tolerance of 1.
    EXPECT_NEAR(state.shownPoints[0], 5000, 1);
    EXPECT_NEAR(state.stageBonusLeft, 35000, 1);
}

TEST_F(Story, EachRowNamesItsHero) {
    EXPECT_EQ(StoryState::heroRowKey("max", 0), "story.max_has");
    EXPECT_EQ(StoryState::heroRowKey("lisa", 0), "story.lisa_has");
    // A name that is not a hero's, or an empty one, falls back to a hero chosen by the second
    // argument, and a number as high as 6 must still give one.
    EXPECT_EQ(StoryState::heroRowKey("nobody", 1), "story.alfred_has");
    EXPECT_EQ(StoryState::heroRowKey("", 6), "story.bruce_has");
}

// The tally done: only confirm leaves unless the continue prompt is on.
TEST_F(Story, WithoutThePromptOnlyConfirmLeaves) {
    for (const bool prompt : {false, true}) {
        SCOPED_TRACE(prompt);
        context.gameplayChanges.continuePrompt = prompt;
        // Both rounds share the context, so the state the first round asked for has to go; frame
        // and tap would otherwise stop short.
        context.nextState.reset();
        StoryState state(0);
        state.enter(context);
        // One tap ends the stage count, the next the life count.
        tap(state);
        tap(state);
        ASSERT_EQ(state.tallyStep, StoryState::TallyDone);
        // Ten seconds without a key must not leave the screen, with or without the prompt.
        for (int i = 0; i < 600; ++i) {
            frame(state);
        }
        EXPECT_FALSE(context.nextState);
        tap(state, 44);  // space: any key, not confirm
        EXPECT_EQ(bool(context.nextState), prompt);
        if (!prompt) {
            tap(state);
            ASSERT_TRUE(context.nextState);
        }
        EXPECT_STREQ(context.nextState->name(), "stage");  // the demo is off here: the next stage
    }
}

TEST_F(Story, LeavingAChapterWhoseMapShowedRestoresEveryLife) {
    context.game.playerCount = 2;
    context.game.players[0].life = 12;
    context.game.players[1].life = 0;
    // The third slot lies outside playerCount, so its 7 must survive the exit below.
    context.game.players[2].life = 7;
    // Chapter 1 opens with its pictures, so leaving at once means the map never came up and the
    // lives stay as they are.
    StoryState pictures(1);
    pictures.enter(context);
    pictures.exit(context);
    EXPECT_EQ(context.game.players[0].life, 12);  // no map was shown
    // Chapter 3 opens on the map itself, so its exit sets both playing slots to 100, even the one
    // that had 0.
    StoryState map(3);
    map.enter(context);
    map.exit(context);
    EXPECT_EQ(context.game.players[0].life, 100);
    EXPECT_EQ(context.game.players[1].life, 100);
    EXPECT_EQ(context.game.players[2].life, 7);
}

TEST_F(Story, ConfirmDuringTheLastChaptersPicturesSkipsTheCredits) {
    StoryState state(5);
    state.enter(context);
    EXPECT_EQ(state.pictureCount, 4);
    frame(state);
    // One confirm drops the four pictures together, not just the one on screen, and asks for the
    // menu at once.
    tap(state);
    ASSERT_TRUE(context.nextState);
    EXPECT_STREQ(context.nextState->name(), "menu");
}

TEST_F(Story, PicturesTypeTheirCaptionsAndGoOnToTheMap) {
    StoryState state(1);
    state.enter(context);
    ASSERT_EQ(state.phase, StoryState::Pictures);
    for (int i = 0; i < 40; ++i) {
        frame(state, 0.05f);
    }
    // After 2 s more than 10 characters are typed, and the count must stop at the caption's
    // length, here 16.
    EXPECT_GT(state.typed, 10);  // the caption is the key here: "story.chapter1_1"
    EXPECT_LE(state.typed, int(std::string("story.chapter1_1").size()));
    // The bound of 780 frames, 39 s or 13 s for each of three pictures, ends the loop if the map
    // never comes.
    for (int i = 0; i < 3 * 260 && state.phase == StoryState::Pictures; ++i) {
        frame(state, 0.05f);
    }
    EXPECT_EQ(state.phase, StoryState::Map);
    // The pictures are 0 to 2, so the index ends one past the last.
    EXPECT_EQ(state.pictureIndex, 3);
}

TEST_F(Story, APointsTextThatIsNoPlainFormatIsShownAsItStands) {
    const struct {
        const char* text;  // of story.points; story.points_plus is a plain format
        const char* line;
    } cases[] = {
        {"{} {} {}", "story: the text of story.points does not take two numbers (argument not found)"},
        // a valid format, but one whose width would make a line of 400 MB a frame
        {"{:>400000000}{}", "story: the text of story.points does not take two numbers (a field with a format spec, "
                            "{:>400000000}); it is shown as it stands"},
    };
    for (const auto& c : cases) {
        test::TempDir lang;
        // The second text swaps its two numbers and holds escaped braces, yet it is a plain
        // format, so it must give no warning.
        const json strings = {{"strings", {{"story.points", c.text}, {"story.points_plus", "{1} of {0} {{}}"}}}};
        test::writeFile(lang / "en.json", strings.dump());
        // Declared before the state, so the texts the context points to outlive it within the
        // round.
        Localization texts;
        ASSERT_TRUE(texts.load(lang.path(), "en"));
        context.localization = &texts;
        StoryState state(0);
        state.enter(context);
        test::LogCapture log;
        // Frames are drawn before, during and after the two taps, so a warning given anew each
        // frame or each tally step would be counted more than once.
        for (int i = 0; i < 3; ++i) {
            frame(state);
        }
        tap(state);
        tap(state);
        frame(state);
        frame(state);
        EXPECT_EQ(log.count(c.line), 1u) << c.text << "\n" << log.text();
        EXPECT_EQ(log.count("story: the text of "), 1u) << "one warning, for story.points alone";
        EXPECT_GT(world.quads.size(), 0u);
    }
}

// The pack's own texts in both languages count the points as numbers, without a warning.
TEST_F(Story, ThePacksPointsTextsTakeTheTwoNumbers) {
    for (const char* language : {"en", "it"}) {
        Localization texts;
        ASSERT_TRUE(texts.load(test::packAssets() / "lang", language));
        context.localization = &texts;
        StoryState state(0);
        state.enter(context);
        // The capture starts after enter, so it holds what the frames log while they draw the
        // points.
        test::LogCapture log;
        for (int i = 0; i < 3; ++i) {
            frame(state);
        }
        tap(state);
        tap(state);
        frame(state);
        EXPECT_EQ(log.count("story: the text of "), 0u) << language << "\n" << log.text();
        EXPECT_EQ(texts.tr("story.points_plus"), "{}  BONUS {}") << language;
    }
}

TEST_F(Story, TheAutoplayClockIsCappedAtATenth) {
    setenv("VEXA_AUTOPLAY", "1", 1);
    setenv("VEXA_SIMSTEPS", "8", 1);
    test::LogCapture log;
    StoryState state(0);
    state.enter(context);
    EXPECT_TRUE(log.contains("story: chapter 0 (0 images) (auto-advance)"));
    // The 8 steps multiply the time: 0.02 * 8 = 0.16 is cut to 0.1, while 0.005 * 8 = 0.04 stays
    // below the cap and brings the clock to 0.14.
    frame(state, 0.02f);
    EXPECT_FLOAT_EQ(state.mapClock, 0.1f);
    frame(state, 0.005f);
    EXPECT_FLOAT_EQ(state.mapClock, 0.14f);
    unsetenv("VEXA_AUTOPLAY");
}

TEST_F(Story, TheCreditsRollAndItsEnd) {
    EXPECT_EQ(creditsRows(context).size(), 30u);
    EXPECT_FLOAT_EQ(creditsHeight(context), 1360.0f);
    // The flag decides whether the end of the roll leads to the menu or ends the game, and it
    // outlives a test, so it is set here.
    setCloseAfterCredits(false);
    StoryState state(CreditsMode);
    EXPECT_STREQ(state.name(), "credits");
    state.enter(context);
    ASSERT_EQ(state.phase, StoryState::Credits);
    int frames = 0;
    // The bound ends the loop if the roll never does; the expected 45 s are 3,600 frames.
    while (!context.nextState && frames < 10000) {
        frame(state, 0.0125f);  // k = 1: 0.6 units a frame
        ++frames;
    }
    // The roll ends 300 units past its height: -(1,360 + 300) = -1,660, give or take one frame's
    // 0.6. At 48 units a second, 45 s cover 2,160 units, so it starts at about 500.
    EXPECT_NEAR(state.scroll, -1660.0f, 0.6f);
    EXPECT_NEAR(float(frames) * 0.0125f, 45.0f, 0.05f);
    ASSERT_TRUE(context.nextState);
    EXPECT_STREQ(context.nextState->name(), "menu");
}

TEST_F(Story, ClosingCreditsEndTheGameAndConfirmLeavesAtOnce) {
    setCloseAfterCredits(true);
    StoryState state(CreditsMode);
    state.enter(context);
    frame(state);
    tap(state);
    EXPECT_TRUE(context.quit);
    EXPECT_FALSE(context.nextState);
    // Cleared again, or a later credits test would end the game in place of going to the menu.
    setCloseAfterCredits(false);
}

TEST_F(Story, OneCreditsLineOfHeightZeroEndsAtMinus320) {
    context.creditsLines = {{"credits.staff", 0.0f, 0}};
    // A line of height zero still counts 20, so the roll ends at -(20 + 300) = -320. The state
    // must change in the first frame that gets there, hence the lower limit one step of 0.6
    // further.
    EXPECT_FLOAT_EQ(creditsHeight(context), 20.0f);
    StoryState state(CreditsMode);
    state.enter(context);
    while (state.phase == StoryState::Credits) {
        frame(state, 0.0125f);
    }
    EXPECT_LE(state.scroll, -320.0f);
    EXPECT_GT(state.scroll, -320.6f);
}

TEST_F(Story, RowsAreDrawnOnlyInsideTheScreenCentredBySevenPerCharacter) {
    context.creditsLines = {{"credits.ab", 0.0f, 1}};  // the key is its own text without texts
    StoryState state(CreditsMode);
    state.enter(context);
    const std::string text = "credits.ab";
    struct Case {
        float scroll;
        bool drawn;
    };
    // The row's top is at -40, -39, 499 and 500 here: it is drawn while the top lies between -40
    // and 500, both ends left out.
    for (const Case c : {Case{-60.0f, false}, Case{-59.0f, true}, Case{479.0f, true}, Case{480.0f, false}}) {
        SCOPED_TRACE(c.scroll);
        state.scroll = c.scroll;  // the row's top is scroll + 20
        world.clear();
        // Called directly, without an update, so the scroll stays at the value set above.
        state.drawCredits(context);
        const size_t glyphs = world.quads.size();  // no logo texture without a cache
        EXPECT_EQ(glyphs, c.drawn ? text.size() : 0u);
        if (c.drawn && glyphs > 0) {
            // Ten characters at 7 units to each side of the middle: the first begins at 320 - 70 =
            // 250.
            EXPECT_FLOAT_EQ(world.quads[0].points[0].x, 320.0f - 7.0f * float(text.size()));
            EXPECT_EQ(world.quads[0].kind, 9);
        }
    }
}

}  // namespace
}  // namespace vexa::frontend
