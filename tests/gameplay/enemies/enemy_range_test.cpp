// The pack's ranged enemies on their range: the gunner takes the machine gun lying by it and
// fires bursts, and bob leaps after a hero on the platform.
#include "enemy_arena.h"

#include "gameplay/heroes/hero.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace vexa::gameplay {
namespace {

TEST(EnemyRange, TheGunnerShootsAndBobLeapsAfterAHeroOnThePlatform) {
    EnemyArena arena(1, "enemy_range");
    Stage& stage = *arena.stage;
    ASSERT_TRUE(stage.weapons.load(arena.stage.services.context, arena.world()));
    stage.weapons.add(6, 0, {6.0f, 0.0f, -2.0f});
    Enemy& gunner = arena.add({6.0f, 0.0f, -2.0f}, 1.571f, nlohmann::json::object(), {}, 1, "gunner");
    Enemy& bob = arena.add({6.0f, 0.0f, 2.0f}, 1.571f, nlohmann::json::object(), {}, 1, "bob");
    EXPECT_EQ(gunner.strategy, 1);
    EXPECT_EQ(bob.strategy, 2);
    EXPECT_FLOAT_EQ(bob.ai.farAttackMinDistSq, 3.0f);
    Hero& hero = arena.hero();
    test::LogCapture log;
    int shots = 0;
    for (int i = 0; i < 800; ++i) {
        // The hero stands on the platform, its pelvis a metre over the top.
        hero.pelvisPosition = {1.0f, 2.0f, 0.0f};
        const int before = stage.weapons.shotCounter;
        arena.step(1);
        shots += stage.weapons.shotCounter - before;
        stage.weapons.shots.clear();
    }
    EXPECT_TRUE(log.contains("enemy gunner grabs weapon 0 type 6"));
    EXPECT_TRUE(log.contains("enemy gunner attack gun"));
    EXPECT_GT(shots, 3);
    EXPECT_TRUE(log.contains("enemy bob platform jump"));
}

}  // namespace
}  // namespace vexa::gameplay
