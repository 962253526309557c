/*
 * Checks the state a hero has right after construction, along with direct calls to measureEnemies,
 * forget and update. Each test sets up its own HeroWorld. The player slot and the effect library
 * are read while the hero is being built, so a test fills them in before it asks for the hero;
 * enemies can be added later, but count only once measureEnemies runs.
 */
#include "hero_fixture.h"

#include <gtest/gtest.h>

namespace vexa::gameplay {
namespace {

using test::HeroWorld;

TEST(HeroConstruction, LifeFromTheSlot) {
    // Slot life, then the hero's life. The rows fit 8 added with a cap of 100: 50 gives 58, 95
    // would give 103 and stops at 100.
    const int table[][2] = {{95, 100}, {50, 58}, {100, 100}};
    for (const auto& row : table) {
        HeroWorld w;
        w.world.players[0].life = row[0];
        w.world.players[0].points = 1234;
        const Hero& h = w.hero(w.pack("max"));
        EXPECT_EQ(h.life, row[1]) << row[0];
        EXPECT_EQ(h.points, 1234);
    }
}

TEST(HeroConstruction, FacingWrapsOnlyFromAbove) {
    HeroWorld w;
    // 4.0 lies above pi, so one full turn comes off: 4.0 - 6.2832 = -2.2832. The -4.0 below is
    // past -pi and is still kept as given.
    EXPECT_NEAR(w.hero(w.pack("max"), {0, 0, 0}, 4.0f).facing, -2.2832f, 1e-5f);
    EXPECT_FLOAT_EQ(w.hero(w.pack("max"), {0, 0, 0}, -4.0f).facing, -4.0f);
    EXPECT_FLOAT_EQ(w.hero(w.pack("max"), {0, 0, 0}, -4.0f).headYaw, -4.0f);
}

TEST(HeroConstruction, StartsWaitingOnTheGuardAtItsHeight) {
    HeroWorld w;
    w.world.players[0].life = 50;
    test::LogCapture log;
    const Hero& h = w.hero(w.pack("max"), {1, 0, 2});
    EXPECT_TRUE(log.contains("hero max (player 1) created at (1.00,0.00,2.00) life 58")) << log.text();
    const float ty = h.def().translationY;
    // The start's y is 0, so the whole height comes from the definition's translationY.
    EXPECT_FLOAT_EQ(h.position.y, ty);
    EXPECT_FLOAT_EQ(h.groundY, ty);
    EXPECT_EQ(h.status, HeroWaiting);
    EXPECT_EQ(h.blendFrom, 0);
    EXPECT_FLOAT_EQ(h.blendProgress, 1.0f);
    EXPECT_EQ(h.combo, -1);
    EXPECT_EQ(h.currentClip, h.clipIds[ClipGuard]);
    EXPECT_TRUE(h.swingSoundDone);
    EXPECT_FLOAT_EQ(h.lightTime, -1.0f);
    EXPECT_EQ(h.light.type, 1);
    EXPECT_FLOAT_EQ(h.light.range, 2.0f);
    EXPECT_FLOAT_EQ(h.light.diffuse[1], 0.0f);
    // These timers count up from their event, so 1e9 reads as long ago: no press is recent and no
    // flash is still within its life.
    EXPECT_FLOAT_EQ(h.sincePress[ButtonPunch], 1e9f);
    EXPECT_FLOAT_EQ(h.flashTimes[7], 1e9f);
    EXPECT_FLOAT_EQ(h.fxTime, 1e9f);
    // The pelvis stands over the start, the model's root under it.
    EXPECT_NEAR(h.pelvisPosition.x, 1.0f, 1e-4f);
    EXPECT_NEAR(h.pelvisPosition.z, 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(h.modelOffset.x, h.position.x + h.rootOffset.x);
    EXPECT_NEAR(h.footOffset, h.bonePosition(h.lFootBone).y - h.pelvisPosition.y, 1e-4f);
}

TEST(HeroConstruction, TheNearestEnemyWithinTheSquareRootOfFive) {
    HeroWorld w;
    Hero& h = w.hero(w.pack("max"));
    EXPECT_EQ(h.nearestEnemy, -1);
    EXPECT_TRUE(h.enemyDistSq.empty());
    const Vec3 p = h.pelvisPosition;
    w.enemyAt({p.x + 2.3f, p.y, p.z});
    w.enemyAt({p.x, p.y, p.z - 2.3f});
    h.measureEnemies();
    EXPECT_EQ(h.nearestEnemy, -1);  // 5.29 m² is beyond 5
    // Enemies out of reach still get their squared distance stored, at their own index; only
    // nearestEnemy ignores them.
    ASSERT_EQ(h.enemyDistSq.size(), 2u);
    EXPECT_NEAR(h.enemyDistSq[1], 5.29f, 1e-4f);
    w.enemyAt({p.x + 1.0f, p.y, p.z});
    w.enemyAt({p.x - 1.0f, p.y + 3.0f, p.z});  // as near: the height does not count
    h.measureEnemies();
    EXPECT_EQ(h.nearestEnemy, 2);
}

TEST(HeroConstruction, ForgetClearsWhatItHeld) {
    HeroWorld w;
    Hero& h = w.hero(w.pack("max"));
    Enemy& held = w.enemyAt({1, 0, 0});
    Enemy& shown = w.enemyAt({2, 0, 0});
    h.heldEnemy = &held;
    h.lifeBarEnemy = &shown;
    h.status = HeroHolding;
    // Forgetting the enemy on the life bar must leave the hold on the other one alone.
    EXPECT_EQ(h.forget(&shown), 0);
    EXPECT_EQ(h.lifeBarEnemy, nullptr);
    EXPECT_EQ(h.heldEnemy, &held);
    EXPECT_EQ(h.status, HeroHolding);
    // Losing the held enemy also ends the holding status, which would otherwise go on with a null
    // heldEnemy.
    h.forget(&held);
    EXPECT_EQ(h.heldEnemy, nullptr);
    EXPECT_EQ(h.status, HeroWaiting);
    EXPECT_EQ(h.idleLoops, 0);
}

TEST(HeroConstruction, EffectsOnlyWithALibrary) {
    for (bool library : {false, true}) {
        HeroWorld w;
        if (library) {
            w.useEffects();
        }
        const Hero& alfred = w.hero(w.pack("alfred"));
        const Hero& max = w.hero(w.pack("max"));
        const Hero& lisa = w.hero(w.pack("lisa"));
        EXPECT_EQ(alfred.gfx.model != nullptr, library);
        EXPECT_EQ(alfred.gfx.instances.size(), library ? 1u : 0u);
        EXPECT_FLOAT_EQ(alfred.gfx.growth, library ? 0.112f : 0.11f);
        EXPECT_EQ(max.gfx.model, nullptr);
        EXPECT_EQ(lisa.holdJumpIsSlam, library);
        EXPECT_EQ(max.trails.built, library);
        for (int i = 0; i < 8; ++i) {
            ASSERT_TRUE(max.flashSets[i]);
            EXPECT_EQ(max.flashSets[i]->frames.empty(), !library) << i;
            EXPECT_FALSE(max.flashSets[i]->active);
            // Slots 0 to 4 and 7 are raised to draw order 10 when the library is there; 5 and 6
            // stay at 4, as do all eight without it.
            const bool onTop = library && (i <= 4 || i == 7);
            EXPECT_EQ(max.flashSets[i]->drawOrder, onTop ? 10 : 4) << i;
        }
        for (const auto& set : max.fxSets) {
            EXPECT_EQ(set->frames.empty(), !library);
            EXPECT_FALSE(set->active);
        }
    }
}

TEST(HeroConstruction, WithoutADescriptionTheStageStandIn) {
    HeroWorld w;
    // Built directly with null assets: the start is taken unchanged, with no translationY added to
    // its y of 1, and update has to cope with having no model.
    Hero h(&w.world, nullptr, nullptr, 2, {3, 1, 4}, 0.5f);
    EXPECT_EQ(h.position.y, 1.0f);
    EXPECT_EQ(h.pelvisPosition.x, 3.0f);
    EXPECT_EQ(h.life, 100);
    h.update();  // nothing to step
    EXPECT_EQ(h.status, HeroWaiting);
}

}  // namespace
}  // namespace vexa::gameplay
