/*
 * Checks GameContext: the next state it owns, the values it takes from an AppConfig, and the file
 * names it gives to screenshots. copyConfig copies plain values but stores pointers to the
 * graphics and detail options, so the config has to outlive the context's use of them. requestShot
 * depends on the environment as well as the context, which is why its tests set VEXA_SHOTS before
 * asking for a picture.
 */
#include "state/game_context.h"

#include "state/shots_folder.h"
#include "state/test_states.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vexa {
namespace {

using test::tagOf;

TEST(GameContext, TheLastStateStoredInAFrameWins) {
    GameContext context;
    int destroyed = 0;
    context.setNextState(std::make_unique<test::TaggedState>("first", &destroyed));
    EXPECT_EQ(destroyed, 0);
    // Storing a second state destroys the first at once, before any switch takes place, so a state
    // may be built and never entered.
    context.setNextState(std::make_unique<test::TaggedState>("second", &destroyed));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(tagOf(context.nextState.get()), "second");
}

TEST(GameContext, AWaitingStateIsDestroyedWithTheContext) {
    // Declared outside the inner block so that it can still be read once the context is gone.
    int destroyed = 0;
    {
        GameContext context;
        context.setNextState(std::make_unique<test::TaggedState>("waiting", &destroyed));
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(GameContext, StartValues) {
    // No copyConfig has run, so these are the values an edition starts from before its own are
    // applied.
    GameContext context;
    EXPECT_EQ(context.game.playerCount, 1);
    EXPECT_EQ(context.game.stageIndex, 0);
    EXPECT_FALSE(context.quit);
    EXPECT_FALSE(context.restart);
    EXPECT_EQ(context.updater, nullptr);
    EXPECT_FLOAT_EQ(context.corpseShade, 0.7f);
    EXPECT_FLOAT_EQ(context.menuTweenScale, 1.0f);
    EXPECT_EQ(context.maxPlayers, 4);
    EXPECT_FALSE(context.demo.demo);
    EXPECT_TRUE(context.demo.heroMax && context.demo.heroAlfred && context.demo.heroBruce && context.demo.heroLisa);
    EXPECT_EQ(context.demo.players, 0);
    EXPECT_TRUE(context.demo.network);
    EXPECT_EQ(context.menuAhead.step, 0);
    EXPECT_FLOAT_EQ(context.menuAhead.placement[0], 1.0f);
    EXPECT_FLOAT_EQ(context.menuAhead.placement[1], 0.0f);
}

TEST(GameContext, MaxPlayersIsClampedToOneToFour) {
    // Pairs of configured and expected value: 0 and -3 are raised to 1, 7 is lowered to 4, and the
    // limits themselves pass unchanged.
    const int cases[][2] = {{0, 1}, {7, 4}, {-3, 1}, {1, 1}, {2, 2}, {4, 4}};
    for (const auto& c : cases) {
        AppConfig config;
        config.maxPlayers = c[0];
        GameContext context;
        context.copyConfig(config);
        EXPECT_EQ(context.maxPlayers, c[1]) << c[0];
    }
}

TEST(GameContext, CopiesTheEditionsValues) {
    // Starts from the demo's configuration because the demo flag and "stage1b" checked at the end
    // come from there and are not set here.
    AppConfig config = demoConfig();
    config.corpseFade = true;
    config.corpseShade = 0.4f;
    config.menuTweenScale = 2.0f;
    config.introSplashes = {"splash1"};
    config.creditsLines = {{"credits.title", 20.0f, 1}};
    config.menuPicture = "menu_picture";
    config.forceWidescreen = true;
    // Set to true only to show that copyConfig leaves the context's own value at false.
    config.gameplayChanges.goOnScreen = true;
    GameContext context;
    context.copyConfig(config);
    EXPECT_TRUE(context.corpseFade);
    EXPECT_FLOAT_EQ(context.corpseShade, 0.4f);
    EXPECT_FLOAT_EQ(context.menuTweenScale, 2.0f);
    EXPECT_EQ(context.introSplashes, config.introSplashes);
    ASSERT_EQ(context.creditsLines.size(), 1u);
    EXPECT_EQ(context.creditsLines[0].key, "credits.title");
    EXPECT_EQ(context.menuPicture, "menu_picture");
    EXPECT_TRUE(context.forceWidescreen);
    EXPECT_TRUE(context.demo.demo);
    EXPECT_EQ(context.demo.endsAfter, "stage1b");
    EXPECT_FALSE(context.gameplayChanges.goOnScreen);  // the run applies them with its overrides
}

TEST(GameContext, OptionPointersAreNullUnlessTheEditionOffersThem) {
    // Declared before the context, and so destroyed after it, because the context keeps pointers
    // into this object.
    AppConfig config;
    GameContext context;
    context.copyConfig(config);
    EXPECT_EQ(context.graphicsOptions, nullptr);
    EXPECT_EQ(context.detailOption, nullptr);

    config.graphicsOptions.push_back({});
    config.detailOption.label = "detail";
    // The pointers are decided at the time of the copy, so each change to the config needs another
    // call before it shows.
    context.copyConfig(config);
    EXPECT_EQ(context.graphicsOptions, &config.graphicsOptions);
    EXPECT_EQ(context.detailOption, nullptr);  // a label without its choices is no option

    // An empty function is enough: the option counts as offered once it has both a label and a
    // choices function, and the test never calls it.
    config.detailOption.choices = [](std::vector<std::string>&, GameContext&) {};
    context.copyConfig(config);
    EXPECT_EQ(context.detailOption, &config.detailOption);
}

// Sets VEXA_SHOTS (null: removes it) for one test, its numbering from 0.
struct ShotsSwitch {
    explicit ShotsSwitch(const char* folder) : env("VEXA_SHOTS", folder) {}
    test::ScopedEnv env;
};

TEST(GameContext, ShotRequestsNeedVexaShots) {
    const ShotsSwitch none(nullptr);
    GameContext context;
    context.requestShot("menu");
    EXPECT_TRUE(context.screenshotRequest.empty());
}

TEST(GameContext, ShotRequestsAreNumberedInTheShotsFolder) {
    test::TempDir dir;
    // Two levels that do not exist yet, so the request has to create the parent folder as well.
    const auto folder = dir / "shots" / "deeper";
    const ShotsSwitch shots(folder.c_str());
    GameContext context;
    context.requestShot("menu");
    // Each request takes a number even if its picture is never written: "menu" used 000, this one
    // gets 001 and "x" below gets 002.
    context.requestShot("stage1");  // replaces the first, whose number is lost
    EXPECT_EQ(context.screenshotRequest, (folder / "001_stage1.png").string());
    // The folder is there as soon as a shot is requested, although nothing has been drawn or saved
    // in this test.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    context.requestShot("x");
    EXPECT_EQ(context.screenshotRequest, (folder / "002_x.png").string());
}

}  // namespace
}  // namespace vexa
