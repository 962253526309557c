// The exit menu: its latched controls from scripted keys and players' controls, its texts and
// colours; and the stage opening and closing it.
#include "core/settings/localization.h"
#include "gameplay/objects/exit_menu.h"
#include "hud_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa::test {
namespace {

using namespace vexa::gameplay;

struct Menu {
    // After a reset a held Escape does not count until one step has seen it up, so the tests that
    // want their first key to count begin with an empty step().
    Menu() { menu.reset(); }
    // One input update with the keys held (each for this update only), then the menu's step.
    int step(const std::vector<std::string>& keys = {}) {
        // Each event lasts one update, so a key passed to two steps in a row is a held key, and a
        // step without it is its release.
        for (const std::string& key : keys) {
            EXPECT_TRUE(run.services.input.addScriptedEvent("key:" + key + ":1")) << key;
        }
        // The events must be queued before the update and the menu must read the input after it;
        // otherwise a key would show up one step late.
        run.services.input.update();
        return menu.input(run->world, run.services.input);
    }

    HeadlessStage run;
    ExitMenu menu;
};

// The result is -1 while nothing is decided and 0 for closing. Two held steps give -1, the empty
// step frees the latch, the new press gives 0, and holding on gives -1 again, so one press closes
// the menu once.
TEST(ExitMenu, ThePressThatOpenedItMustBeLetGoBeforeItCloses) {
    Menu m;
    EXPECT_EQ(m.step({"Escape"}), -1);  // still held from the opening
    EXPECT_EQ(m.step({"Escape"}), -1);
    EXPECT_EQ(m.step(), -1);
    EXPECT_EQ(m.step({"Escape"}), 0);
    EXPECT_EQ(m.step({"Escape"}), -1);
}

// The items are numbered 0 to 2, so Up from 0 lands on 2 and Down from 2 lands on 0. Moving gives
// -1, as it picks nothing.
TEST(ExitMenu, UpAndDownWrapAround) {
    struct Case {
        int from;
        const char* key;
        int to;
    };
    // A new menu for each case keeps the latches of the case before out of it.
    for (const Case& c : {Case{0, "Up", 2}, Case{2, "Down", 0}, Case{1, "Up", 0}, Case{1, "Down", 2}}) {
        Menu m;
        m.step();
        m.menu.selection = c.from;
        EXPECT_EQ(m.step({c.key}), -1);
        EXPECT_EQ(m.menu.selection, c.to) << c.from << c.key;
        m.step();
    }
    // A held key steps once.
    Menu m;
    m.step();
    // Three steps with Down held move the selection from 0 to 1 and no further, since the latch is
    // not let go in between.
    for (int i = 0; i < 3; ++i) m.step({"Down"});
    EXPECT_EQ(m.menu.selection, 1);
}

// A confirm returns the number of the selected item, here 1, in the step where Return goes down.
// The held key then gives -1.
TEST(ExitMenu, ReturnPicksTheItemInThatStepOnly) {
    Menu m;
    m.step();
    m.menu.selection = 1;
    EXPECT_EQ(m.step({"Return"}), 1);
    EXPECT_EQ(m.step({"Return"}), -1);
    EXPECT_EQ(m.step(), -1);
    // Cancel wins over confirm, and leaves the selection alone.
    m.menu.selection = 2;
    // The three keys are new presses in the same step. Escape is taken first: the result is 0, not
    // the selected 2, and Up does not move the selection to 1.
    EXPECT_EQ(m.step({"Return", "Escape", "Up"}), 0);
    EXPECT_EQ(m.menu.selection, 2);
}

TEST(ExitMenu, APadsKickClosesItAndItsSuperBlowConfirms) {
    Menu m;
    PlayerInput pad;
    // The world holds a pointer to the pad, so the changes below are seen by the next step without
    // setting it again. Slot 3 shows that the menu also listens to players after the first.
    m.run->world.playerInputs[3] = &pad;
    m.step();
    pad.down = true;
    m.step();
    EXPECT_EQ(m.menu.selection, 1);
    pad.down = false;
    // Down is let go in the same step as the blow is pressed, so the selection stays at 1 and that
    // number is returned.
    pad.superBlow = true;
    EXPECT_EQ(m.step(), 1);
    pad.superBlow = false;
    pad.kick = true;
    EXPECT_EQ(m.step(), 0);
}

TEST(ExitMenu, TheTextsComeFromTheLanguageOrAreBuiltIn) {
    struct Case {
        const char* language;  // null: no localization
        const char* title;
        const char* windows;
    };
    // The English third item differs from the built-in one, so the first case fails if the menu
    // ignores the loaded language, and the last one fails if it needs a localization.
    for (const Case& c : {Case{"en", "WHAT DO YOU WANT TO DO?", "- EXIT TO THE DESKTOP"},
                          Case{"it", "COSA VUOI FARE?", "- EXIT TO WINDOWS"},
                          Case{nullptr, "WHAT DO YOU WANT TO DO?", "- EXIT TO WINDOWS"}}) {
        HeadlessStage run;
        Localization localization;
        if (c.language) {
            ASSERT_TRUE(localization.load(packAssets() / "lang", c.language));
            run.services.context.localization = &localization;
        }
        StageHud& hud = run->hud;
        hud.load(run.services.context);
        ExitMenu menu;
        menu.reset();
        menu.selection = 1;
        render::RenderWorld world;
        world.quads.resize(2);  // quads drawn before the menu keep their kind
        menu.draw(world, hud, run.services.context);
        const auto title = hudText(hud, c.title, 256, 120, 0, 0xFFFFFFFF, 0);
        EXPECT_TRUE(holdsText(world.quads, 2, title)) << c.title;
        const std::string continueText = localization.tr("exitmenu.continue");
        const std::string options = localization.tr("exitmenu.options");
        const auto first = hudText(hud, c.language ? continueText : "- CONTINUE TO PLAY", 256, 180, 0, 0xFF0000FF, 0);
        // The selected item, number 1, has its own colour; the two others share another. Colours
        // are 0xAARRGGBB.
        const auto second = hudText(hud, c.language ? options : "- EXIT TO OPTIONS MENU", 256, 210, 0, 0xFFFF0000, 0);
        const auto third = hudText(hud, c.windows, 256, 240, 0, 0xFF0000FF, 0);
        // The menu appends its title and then the three items in order. Each run starts where the
        // one before ends, counted in the quads hudText gives and not in letters.
        const size_t at = 2 + title.size();
        EXPECT_TRUE(holdsText(world.quads, at, first)) << c.title;
        EXPECT_TRUE(holdsText(world.quads, at + first.size(), second)) << c.title;
        EXPECT_TRUE(holdsText(world.quads, at + first.size() + second.size(), third)) << c.windows;
        // The exact total shows that nothing else is drawn behind the third item.
        ASSERT_EQ(world.quads.size(), at + first.size() + second.size() + third.size());
        EXPECT_EQ(world.quads[0].kind, 0);
        for (size_t i = 2; i < world.quads.size(); ++i) {
            EXPECT_EQ(world.quads[i].kind, 1);
        }
    }
}

TEST(ExitMenu, TheStageOpensItWithEscAndASecondEscCloses) {
    HeadlessStage run;
    run->phase = PhasePlay;
    // The hold outlasts the step that opens the menu. The five steps after it cover the rest of
    // the hold, which must not close the menu, and the release that frees the latch for the second
    // press.
    run.services.input.addScriptedEvent("key:Escape:4");
    run.step(1);
    ASSERT_EQ(run->phase, PhaseExitMenu);
    run.step(5);
    EXPECT_EQ(run->phase, PhaseExitMenu);
    run.draw();
    // Without this check the loop below would pass on an empty list.
    EXPECT_FALSE(run.services.renderWorld.quads.empty());
    for (const render::Quad2D& q : run.services.renderWorld.quads) EXPECT_EQ(q.kind, 1);
    run.services.input.addScriptedEvent("key:Escape:1");
    run.step(1);
    EXPECT_EQ(run->phase, PhasePlay);
}

}  // namespace
}  // namespace vexa::test
