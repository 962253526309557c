/*
 * Pins the default settings, the values the demo edition changes, the rule for a complete update
 * block and the table of gameplay changes. Each row of kGameplayChangeFields joins a name to a
 * member pointer, so the tests can walk the fields of GameplayChanges without naming them.
 * resetGameplayChange takes such a name and puts that one field back to its default.
 */
#include "core/base/app_config.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

TEST(AppConfig, Defaults) {
    const AppConfig c;
    EXPECT_EQ(c.name, "TheVexa");
    EXPECT_EQ(c.title, "The Vexa");
    EXPECT_EQ(c.pipelines, std::vector<std::string>{"classic"});
    EXPECT_FLOAT_EQ(c.corpseShade, 0.7f);
    EXPECT_EQ(c.maxPlayers, 4);
    EXPECT_FALSE(c.demo.demo);
    EXPECT_TRUE(c.demo.heroBruce && c.demo.heroLisa && c.demo.network);
    EXPECT_EQ(c.demo.players, 0);
    EXPECT_FALSE(c.makePipeline);
    EXPECT_FALSE(c.makeState);
    EXPECT_FALSE(c.update.complete());
}

TEST(AppConfig, DemoEdition) {
    const AppConfig c = demoConfig();
    EXPECT_EQ(c.name, "TheVexaDemo");
    EXPECT_EQ(c.title, "The Vexa - Demo");
    EXPECT_EQ(c.pipelines, std::vector<std::string>{"classic"});
    EXPECT_TRUE(c.demo.demo);
    EXPECT_TRUE(c.demo.heroMax);
    EXPECT_TRUE(c.demo.heroAlfred);
    EXPECT_FALSE(c.demo.heroBruce);
    EXPECT_FALSE(c.demo.heroLisa);
    EXPECT_EQ(c.demo.players, 1);
    EXPECT_FALSE(c.demo.network);
    EXPECT_EQ(c.demo.endsAfter, "stage1b");
    EXPECT_EQ(c.demo.movesBefore, "");
    EXPECT_TRUE(c.fullscreenFirstRun);
    EXPECT_EQ(c.update.product, "TheVexaDemo");
}

TEST(AppConfig, UpdateBlockIsCompleteOnlyWithProductUrlAndKey) {
    update::UpdateConfig u{"TheVexaDemo", "https://example.invalid/updates/", {std::string(64, 'a')}};
    EXPECT_TRUE(u.complete());
    update::UpdateConfig noProduct = u;
    // Each copy starts complete and loses exactly one part, so a failure points at the part that
    // complete() overlooks.
    noProduct.product.clear();
    update::UpdateConfig noUrl = u;
    noUrl.baseUrl.clear();
    update::UpdateConfig noKey = u;
    noKey.trustedKeys.clear();
    EXPECT_FALSE(noProduct.complete());
    EXPECT_FALSE(noUrl.complete());
    EXPECT_FALSE(noKey.complete());
}

TEST(GameplayChanges, DefaultsAndTheirTable) {
    const GameplayChanges g;
    int floats = 0;
    for (const GameplayChangeField& f : kGameplayChangeFields) {
        // A row without a number pointer is read through its flag pointer, so a row must set one
        // of the two.
        if (f.number) {
            ++floats;
            EXPECT_FLOAT_EQ(g.*f.number, f.name == "bodyWallScale" ? 1.0f : 0.0f) << f.name;
        } else {
            EXPECT_FALSE(g.*f.flag) << f.name;
        }
    }
    // These pin the number of float fields and two positions in the table; adding a float or
    // moving rows means changing them too.
    EXPECT_EQ(floats, 4);
    EXPECT_EQ(kGameplayChangeFields[0].name, "turnAboutBody");
    EXPECT_EQ(kGameplayChangeFields[25].name, "rogerPistol");
}

TEST(GameplayChanges, ResetByExactName) {
    GameplayChanges g;
    g.propCeilings = true;
    g.bodyWallScale = 2.0f;
    // "prop" is only the beginning of "propCeilings"; a lookup by prefix would reset the wrong
    // field.
    EXPECT_FALSE(resetGameplayChange(g, "prop"));
    EXPECT_TRUE(g.propCeilings);
    EXPECT_TRUE(resetGameplayChange(g, "propCeilings"));
    EXPECT_TRUE(resetGameplayChange(g, "bodyWallScale"));
    EXPECT_FALSE(g.propCeilings);
    EXPECT_FLOAT_EQ(g.bodyWallScale, 1.0f);
}

}  // namespace
}  // namespace vexa
