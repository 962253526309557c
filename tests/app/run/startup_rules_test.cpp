/*
 * Checks the rules that set up a run by calling them in-process and comparing what they return,
 * with no game started. The gameplay tests begin from allOn(), pass it through gameplayChangesFor
 * and then read single fields or compare the text of gameplayChangesLine, which stands in for
 * comparing the whole struct. The QuitOn objects count entries from call to call, so the order of
 * the enter calls within a test matters. A ShotPlan is const once made and answers for whatever
 * frame it is asked about.
 */
#include "app/run/quit_on.h"
#include "app/run/screenshot.h"
#include "app/run/startup_rules.h"
#include "gl/loader.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

// Each pair is hardware threads, then the workers expected. The standard library may report 0
// threads when it can't tell, and that still gives one worker. Four threads give one worker,
// twelve give four, and sixteen stay at four.
TEST(StartupRules, TheRunsLoaderWorkersFollowTheHardwareThreads) {
    const unsigned cases[][2] = {{0, 1}, {2, 1}, {4, 1}, {12, 4}, {16, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(gl::loaderWorkerCount(c[0]), int(c[1])) << c[0];
    }
}

// The flags are set through the field table, so a flag added to the table is on here without an
// edit. The numeric changes have to be set by hand, each to a value that differs from its off
// value, or the tests could not see it being turned off.
GameplayChanges allOn() {
    GameplayChanges changes;
    for (const GameplayChangeField& field : kGameplayChangeFields) {
        // An entry may have no flag, and writing through a null member pointer would be undefined.
        if (field.flag != nullptr) {
            changes.*field.flag = true;
        }
    }
    changes.propFadeSeconds = 2.0f;
    changes.bodyWallScale = 1.25f;
    changes.bobCounterMin = 0.5f;
    changes.weaponThrowWindow = 0.25f;
    return changes;
}

TEST(StartupRules, GameplayOffTurnsOffOnlyWholeNames) {
    const GameplayChanges edition = allOn();

    // "prop" is the start of both propCeilings and propHitHigher, so matching by prefix would turn
    // them off. Comparing the lines also shows that no other printed change was lost.
    const GameplayChanges partial = gameplayChangesFor(edition, false, "prop");
    EXPECT_TRUE(partial.propCeilings);
    EXPECT_TRUE(partial.propHitHigher);
    EXPECT_EQ(gameplayChangesLine(partial), gameplayChangesLine(edition));

    const GameplayChanges two = gameplayChangesFor(edition, false, "propCeilings,goOnScreen");
    EXPECT_FALSE(two.propCeilings);
    EXPECT_FALSE(two.goOnScreen);
    EXPECT_TRUE(two.propHitHigher);
    EXPECT_TRUE(two.continuePrompt);

    // A numeric change goes to its neutral value, which is not always zero: the scale returns to 1
    // and the minimum to 0. The window isn't named and keeps the 0.25 from allOn().
    const GameplayChanges numbers = gameplayChangesFor(edition, false, "bodyWallScale,bobCounterMin");
    EXPECT_FLOAT_EQ(numbers.bodyWallScale, 1.0f);
    EXPECT_FLOAT_EQ(numbers.bobCounterMin, 0.0f);
    EXPECT_FLOAT_EQ(numbers.weaponThrowWindow, 0.25f);

    // A null list means that none was given, and the edition stays as it is.
    const GameplayChanges untouched = gameplayChangesFor(edition, false, nullptr);
    EXPECT_EQ(gameplayChangesLine(untouched), gameplayChangesLine(edition));
}

// The bool turns everything off without any list of names, and the line is then empty, without
// even its heading.
TEST(StartupRules, NoGameplayChangesTurnsEveryChangeOff) {
    const GameplayChanges none = gameplayChangesFor(allOn(), true, nullptr);
    EXPECT_EQ(gameplayChangesLine(none), "");
    EXPECT_FLOAT_EQ(none.bodyWallScale, 1.0f);
}

// Both the order and the wording are pinned. The heading and the first piece form one string, and
// every later piece brings its own leading comma. The numbers come from allOn(), printed with two
// decimals: 1.25 gives x1.25 and 0.5 gives 0.50 s. A new change that prints a piece needs its text
// added here at the right place.
TEST(StartupRules, TheChangesLineListsItsPiecesInItsOwnOrder) {
    const std::string line = gameplayChangesLine(allOn());
    const char* pieces[] = {
        "gameplay changes: turn about the body",
        ", held keeps sliding",
        ", prop hits within their own margin",
        ", prop hits up to 0.8 m over their top",
        ", guard step turn",
        ", clip ends snapped to the guard",
        ", broken props fade after their break",
        ", hints blink until the next checkpoint",
        ", guide arrows steady",
        ", body walls x1.25",
        ", enemies keep off the heroes",
        ", enemies keep off each other",
        ", jump blows play their clips",
        ", looping clips seamless",
        ", GO! on the screen",
        ", PRESS ANY KEY TO CONTINUE after the points",
        ", the props' boxes stop from below",
        ", Roger aims from the helicopter",
        ", Roger lands from the helicopter where he jumps",
        ", Bob counters 0.50 s into a combo",
        ", weapons thrown with punch and kick 0.25 s apart",
        ", kick starts the firm-hold punch for a hero without a firm-hold kick",
        ", grab reach with the body walls (the heroes that ask)",
        ", a shot enemy's life bar under its shooter",
        ", the rotor blades spare the heroes once Roger is down",
        ", Stage 1b's weapon before Roger a pistol",
    };
    std::string expected;
    for (const char* piece : pieces) {
        expected += piece;
    }
    EXPECT_EQ(line, expected);
}

// Without the turn piece the heading is followed directly by a comma, as the pieces don't know
// whether they come first. A scale below 1 counts as a change too, so 0.9 prints x0.90.
TEST(StartupRules, TheChangesLineShowsWhatIsOn) {
    GameplayChanges changes;
    EXPECT_EQ(gameplayChangesLine(changes), "");
    changes.goOnScreen = true;
    EXPECT_EQ(gameplayChangesLine(changes), "gameplay changes:, GO! on the screen");
    changes = GameplayChanges{};
    changes.bodyWallScale = 0.9f;
    EXPECT_EQ(gameplayChangesLine(changes), "gameplay changes:, body walls x0.90");
    changes = GameplayChanges{};
    changes.propFadeSeconds = -1.0f;  // a time not above 0 is off
    EXPECT_EQ(gameplayChangesLine(changes), "");
}

// Each hero has a fixed place in the line, and a dash stands for one who is off. A player count of
// 0 falls back to the second argument, so 0 with 3 prints 3 players, while 1 with 4 prints 1.
// Empty stage names print as a dash.
TEST(StartupRules, DemoLine) {
    AppConfig::DemoConfig demo;
    demo.demo = true;
    demo.heroBruce = false;
    demo.heroLisa = false;
    demo.players = 1;
    demo.network = false;
    demo.endsAfter = "stage1b";
    EXPECT_EQ(demoLine(demo, 4), "demo: heroes MA--, 1 players, network off, ends after stage1b, moves before -");
    demo.players = 0;
    demo.heroMax = false;
    demo.heroLisa = true;
    demo.network = true;
    demo.endsAfter.clear();
    demo.movesBefore = "stage2";
    EXPECT_EQ(demoLine(demo, 3), "demo: heroes -A-L, 3 players, network on, ends after -, moves before stage2");
}

// Without a text the bool picks between 6 ms and a budget too large to run out. A text wins over
// the bool, and "0" is a real budget of nothing, not a missing value.
TEST(StartupRules, WarmBudget) {
    EXPECT_FLOAT_EQ(warmBudgetMs(nullptr, false), 6.0f);
    EXPECT_FLOAT_EQ(warmBudgetMs(nullptr, true), 1.0e9f);
    EXPECT_FLOAT_EQ(warmBudgetMs("0", true), 0.0f);
    EXPECT_FLOAT_EQ(warmBudgetMs("12.5", false), 12.5f);
}

// enter returns 0 until an entry is met, then the count at which it was met. With menu@2 the first
// menu gives 0, the stage between doesn't count, and the second menu gives 2.
TEST(QuitOn, EntriesMatchAtTheirCount) {
    QuitOn menuTwice("menu@2");
    EXPECT_TRUE(menuTwice.active());
    EXPECT_EQ(menuTwice.enter("menu"), 0);
    EXPECT_EQ(menuTwice.enter("stage"), 0);
    EXPECT_EQ(menuTwice.enter("menu"), 2);

    // An @ with no number after it asks for the first entry.
    QuitOn noNumber("stage@");
    EXPECT_EQ(noNumber.enter("stage"), 1);

    // Names in a list are counted apart: three stories reach story@3, and intro still matches on
    // its first entry.
    QuitOn list("intro,story@3");
    EXPECT_EQ(list.enter("story"), 0);
    EXPECT_EQ(list.enter("story"), 0);
    EXPECT_EQ(list.enter("story"), 3);
    EXPECT_EQ(list.enter("intro"), 1);

    QuitOn off(nullptr);
    EXPECT_FALSE(off.active());
    EXPECT_EQ(off.enter("menu"), 0);
}

// A numbered frame puts its number before the extension, while the final frame uses the plain name
// and sets last, which the earlier shot leaves false.
TEST(ShotPlan, SeriesNamesAndFinalFrame) {
    LaunchOptions options;
    options.screenshotFile = "shots/out.png";
    options.shotFrames = {10, 20};
    options.finalFrame = 30;
    const ShotPlan plan(options, nullptr);
    bool last = false;
    EXPECT_TRUE(plan.shotsAt(9, last).empty());
    EXPECT_EQ(plan.shotsAt(10, last), std::vector<std::string>{"shots/out_10.png"});
    EXPECT_FALSE(last);
    EXPECT_EQ(plan.shotsAt(30, last), std::vector<std::string>{"shots/out.png"});
    EXPECT_TRUE(last);
    // Without an extension the number goes at the end. With several dots only the last one starts
    // the extension.
    EXPECT_EQ(seriesShotName("out", 10), "out_10");
    EXPECT_EQ(seriesShotName("a.b/out.tar.png", 7), "a.b/out.tar_7.png");

    // A file name alone takes no shot: with neither series frames nor a final frame, each frame
    // asked for comes back empty.
    LaunchOptions noNumbers;
    noNumbers.screenshotFile = "out.png";
    const ShotPlan never(noNumbers, nullptr);
    for (int frame = 1; frame < 100; ++frame) {
        EXPECT_TRUE(never.shotsAt(frame, last).empty());
    }
}

// A value of 2 draws the shot's own frame and the one before it, so the shot at 10 needs 9 and 10.
// The final frame counts as a shot, which makes three.
TEST(ShotPlan, DrawBeforeShotDrawsOnlyTheFramesUpToEachShot) {
    LaunchOptions options;
    options.screenshotFile = "out.png";
    options.shotFrames = {10, 20};
    options.finalFrame = 30;
    const ShotPlan plan(options, "2");
    EXPECT_EQ(plan.shotCount(), 3);
    std::vector<int> drawn;
    for (int frame = 1; frame <= 30; ++frame) {
        if (plan.drawsFrame(frame)) {
            drawn.push_back(frame);
        }
    }
    EXPECT_EQ(drawn, (std::vector<int>{9, 10, 19, 20, 29, 30}));

    // Zero and a text that is no number both come out as 0.
    EXPECT_EQ(ShotPlan(options, "0").drawBeforeShot(), 0);
    EXPECT_EQ(ShotPlan(options, "x").drawBeforeShot(), 0);
    EXPECT_EQ(ShotPlan(LaunchOptions{}, "2").drawBeforeShot(), 0);  // only with "--screenshot"
    // With no value given, frame 5 is drawn although the first shot is only at 10.
    EXPECT_TRUE(ShotPlan(options, nullptr).drawsFrame(5));
}

}  // namespace
}  // namespace vexa
