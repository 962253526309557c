/*
 * Runs single world steps on a small road, mostly in the play phase, and checks what happens
 * inside them: enemies added while the enemies are being updated, the debug hooks that fire on a
 * time or an event, and the easing of the HUD jolt. The exits stay shut, so a test moves to the
 * other checkpoint by hand. Hooks take their values from environment variables, so each test sets
 * them, rereads the switches and only then builds its stage.
 */
#include "core/base/env_switch.h"
#include "support/stage/headless_stage.h"

#include "gameplay/stage/stage_switches.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vexa::test {
namespace {

using nlohmann::json;
using namespace vexa::gameplay;

// Two checkpoints, the second listing prop 0; no exit opens.
HeadlessStage::Options stepRoad(int players = 1) {
    json first = {{"start", {0, 0, 0}}, {"end", {10, 0, 0}}, {"exit", {{"never", true}}}};
    // A copy of the first, made before the props are added, so only the second checkpoint lists
    // the prop.
    json second = first;
    second["props"] = {0};
    HeadlessStage::Options options;
    options.stage = "road";
    options.description = {{"id", "road"}, {"enemies", {"thug"}}, {"checkpoints", {first, second}}};
    options.players = players;
    return options;
}

// An enemy whose update only counts its calls and can add one more enemy to the stage from within
// the loop. The child starts with no stage to spawn into, so it adds none of its own.
class Counted : public Enemy {
public:
    using Enemy::Enemy;
    void update() override {
        ++updates;
        if (spawnInto) {
            EnemySpawn spawn;
            auto child = std::make_unique<Counted>(world, assets, nullptr, spawn);
            spawned = child.get();
            // This grows the list that the step is walking at that moment. The plain pointer goes
            // in before the move below, after which child is null; ownedEnemies keeps the object
            // alive.
            spawnInto->world.enemies.push_back(child.get());
            spawnInto->ownedEnemies.push_back(std::move(child));
            // Cleared so that later updates of this enemy add no further ones.
            spawnInto = nullptr;
        }
    }
    int updates = 0;
    Stage* spawnInto = nullptr;  // the stage that gets a new enemy at the first update
    Counted* spawned = nullptr;
};

class WorldStep : public ::testing::Test {
protected:
    // The test body's variables are gone by now, so the reread drops their values before the next
    // test.
    void TearDown() override { rereadEnvSwitches(); }
};

TEST_F(WorldStep, AnEnemySpawnedDuringTheLoopMovesNextStep) {
    HeadlessStage run(stepRoad());
    ASSERT_EQ(run->enemyTypeIndex("thug"), 0);
    auto parent = std::make_unique<Counted>(&run->world, run->enemyTypes[0], nullptr, EnemySpawn{});
    // Kept because parent is null after the move into ownedEnemies, while the counters are still
    // needed.
    Counted* spawner = parent.get();
    spawner->spawnInto = &*run;
    run->world.enemies.push_back(spawner);
    run->ownedEnemies.push_back(std::move(parent));
    run->phase = PhasePlay;
    run.step(1);
    ASSERT_NE(spawner->spawned, nullptr);
    // The loop must not reach an enemy added during the same step; the next step updates both,
    // which gives 1 for the child and 2 for the parent.
    EXPECT_EQ(spawner->spawned->updates, 0);
    run.step(1);
    EXPECT_EQ(spawner->spawned->updates, 1);
    EXPECT_EQ(spawner->updates, 2);
}

TEST_F(WorldStep, BreakPropWaitsForACheckpointThatListsIt) {
    // Prop 0, to be hit at 0.5 s.
    ScopedEnv prop("VEXA_BREAK_PROP", "0,0.5");
    ScopedEnv shot("VEXA_SHOT_ON", "break");
    rereadEnvSwitches();
    LogCapture log;
    HeadlessStage run(stepRoad());
    PropDef crateDef;
    crateDef.mesh = "crate";
    Prop crate;
    crate.def = &crateDef;
    crate.life = 5;
    run->props.push_back(crate);
    run->checkpoints[1].props = {0};  // the load dropped it while the stage had no props
    run->phase = PhasePlay;
    // The 0.5 s are long past, so only the checkpoint holds the hit back; it comes in the first
    // step at checkpoint 1.
    run.step(80);  // 1 s at checkpoint 0, which lists no prop
    EXPECT_FALSE(log.contains("debug: prop 0"));
    run->checkpoint = 1;
    run.step(1);
    EXPECT_TRUE(log.contains("debug: prop 0 (crate) hit: -2"));
    // The hit's event matches "break", so the shot time is the clock of that same step.
    EXPECT_FLOAT_EQ(run->world.shotTime, run->world.stageClock);
    run.step(10);
    EXPECT_EQ(log.count("debug: prop 0"), 1u);
}

// VEXA_EXPLODE_AT sets off one explosion past its time (8 s when none is given).
TEST_F(WorldStep, AnExplosionAtItsTimeOnce) {
    struct Case {
        const char* value;
        int stepsBefore;  // steps that pass without it
        bool fires;       // then within 20 steps
    };
    // The values are the point, then the time. 39 steps are 0.4875 s, just short of 0.5 s. The
    // other two cases run 220 steps or 2.75 s in all without a blast, well before the 8 s default.
    const Case cases[] = {{"3,0.5,0,0.5", 39, true}, {"3,0.5,0", 160, false}, {"3,0.5", 160, false}};
    for (const Case& c : cases) {
        ScopedEnv at("VEXA_EXPLODE_AT", c.value);
        rereadEnvSwitches();
        LogCapture log;
        HeadlessStage run(stepRoad());
        run.services.audio.recordCalls();
        run->phase = PhasePlay;
        run.step(c.stepsBefore);
        EXPECT_FALSE(log.contains("debug: an explosion")) << c.value;
        run.step(20);
        EXPECT_EQ(log.count("debug: an explosion at (3.00,0.50,0.00) t=0.5"), c.fires ? 1u : 0u) << c.value << log.text();
        EXPECT_EQ(log.count("explosion at (3.00,0.50,0.00)"), c.fires ? 2u : 0u) << "the debug line and the blast's";
        run.step(40);
        EXPECT_EQ(log.count("debug: an explosion"), c.fires ? 1u : 0u) << "one shot only";
    }
}

// VEXA_MISSILE_AT fires one missile from its point along its direction past its time; a zero
// direction fires none.
TEST_F(WorldStep, AMissileAtItsTimeOnce) {
    struct Case {
        const char* value;
        bool fires;
    };
    // Point, direction, then time: the first flies along +x, the second has no direction at all.
    const Case cases[] = {{"1,1.5,0,1,0,0,0.25", true}, {"1,1.5,0,0,0,0,0.25", false}};
    for (const Case& c : cases) {
        ScopedEnv at("VEXA_MISSILE_AT", c.value);
        rereadEnvSwitches();
        LogCapture log;
        HeadlessStage::Options options = stepRoad();
        options.load = true;  // the weapons' shots live in a loaded stage
        options.description["meshes"] = {{"stage", "stage1.mme"}};
        HeadlessStage run(options);
        ASSERT_TRUE(run.loaded);
        run->phase = PhasePlay;
        int steps = 0;
        // The loop stops at the step that fires. 60 steps are 0.75 s, three times the wait, so a
        // count of 60 means that no missile came.
        while (!log.contains("debug: a missile") && steps < 60) {
            run.step(1);
            ++steps;
        }
        if (!c.fires) {
            EXPECT_EQ(steps, 60);
            EXPECT_TRUE(run->weapons.shots.empty());
            continue;
        }
        // 0.25 s are 20 steps, and the tolerance of 0.02 s allows one step to either side.
        EXPECT_NEAR(float(steps) * 0.0125f, 0.25f, 0.02f);
        // The time is printed with one decimal, so a clock a little over 0.25 s reads 0.3.
        EXPECT_TRUE(log.contains("debug: a missile from (1.00,1.50,0.00) t=0.3")) << log.text();
        ASSERT_EQ(run->weapons.shots.size(), 1u);
        EXPECT_EQ(run->weapons.shots[0].type, ShotMissile);
        // It has already moved on from x = 1 within the step that fired it.
        EXPECT_GT(run->weapons.shots[0].pos.x, 1.0f) << "flying along +x";
        run.step(40);
        EXPECT_EQ(log.count("debug: a missile"), 1u);
    }
}

TEST_F(WorldStep, TheFreezeTakesTheFirstMatchingEvent) {
    struct Case {
        const char* delay;
        float timer;
    };
    // A missing or negative delay becomes a tiny positive time, so the freeze follows almost at
    // once and the timer still differs from the -1 of no freeze.
    const Case cases[] = {{"0.5", 0.5f}, {nullptr, 0.0001f}, {"-2", 0.0001f}};
    for (const Case& c : cases) {
        ScopedEnv on("VEXA_FREEZE_ON", "exit");
        ScopedEnv delay("VEXA_FREEZE_DELAY", c.delay);
        rereadEnvSwitches();
        HeadlessStage run(stepRoad());
        // "exit" is looked for inside the event's text: this one lacks it, while "checkpoint 0
        // exit to 1" holds it.
        run->world.debugEvent("enemy dies");
        EXPECT_FLOAT_EQ(run->world.freezeTimer, -1.0f);
        run->world.debugEvent("checkpoint 0 exit to 1");
        EXPECT_FLOAT_EQ(run->world.freezeTimer, c.timer);
        // A value that no case uses, so a second matching event that set the timer again would
        // show.
        run->world.freezeTimer = 0.25f;
        run->world.debugEvent("checkpoint 1 exit to 2");
        EXPECT_FLOAT_EQ(run->world.freezeTimer, 0.25f);
    }
}

TEST_F(WorldStep, LayItemsWaitsForAHero) {
    ScopedEnv lay("VEXA_LAY_ITEMS", "1");
    rereadEnvSwitches();
    LogCapture log;
    HeadlessStage run(stepRoad(0));
    run->world.playerCount = 1;  // a player who may still come in: the game is not over
    run->world.players[0].credits = 2;
    run->phase = PhasePlay;
    // One second of play without a hero: the hook must wait, not use up its single turn.
    run.step(80);
    EXPECT_FALSE(log.contains("VEXA_LAY_ITEMS"));
    // The stage owns the hero and the world's list gets a plain pointer, so both lists need the
    // entry.
    run->ownedHeroes.push_back(std::make_unique<Hero>(&run->world, nullptr, nullptr, 0, Vec3{2, 0, 0}, 0.0f));
    run->world.heroes.push_back(run->ownedHeroes.back().get());
    run.step(5);
    // Five steps but one line: layItemsDone keeps the items from being laid again on each step.
    EXPECT_EQ(log.count("stage road: VEXA_LAY_ITEMS - power-ups 0-9 and weapons 0-8 laid beside the first hero"), 1u);
    EXPECT_TRUE(run->layItemsDone);
}

TEST_F(WorldStep, TheHudJoltEasesBackToZero) {
    HeadlessStage run(stepRoad(2));
    run->world.heroes[0]->hudJolt = 1.0f;
    run->world.heroes[1]->hudJolt = -0.5f;
    run->phase = PhasePlay;
    run.step(2);
    // The jolt moves 0.3 towards zero each step: 1.0 goes to 0.7 and 0.4. -0.5 goes to -0.2 and
    // then stops at 0 instead of running on to 0.1.
    EXPECT_FLOAT_EQ(run->world.heroes[0]->hudJolt, 0.4f);
    EXPECT_FLOAT_EQ(run->world.heroes[1]->hudJolt, 0.0f);
}

}  // namespace
}  // namespace vexa::test
