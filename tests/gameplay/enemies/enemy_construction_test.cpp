// Enemies built on the headless stage from the pack's thug, with the behaviour keys of each case.
#include "gameplay/enemies/enemy.h"
#include "support/stage/headless_stage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <memory>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

// Copies the pack's thug in memory, gives it the behaviour keys under test and checks what
// construction made of them: parsed blocks, clip ordinals, voices and the opening status. The
// bench owns one stage; its thug() prepares the assets and make() passes them to makeEnemy with a
// spawn. Many enemies can be made in turn from one bench, but they work on its world, so the bench
// has to be declared before them and outlive them. The last test takes the pack's thug unedited
// instead, so it also checks the data.
struct EnemyBench {
    test::HeadlessStage stage;

    // The thug's assets with its "features" replaced; extra clips are added to its clip table.
    std::shared_ptr<CharacterAssets> thug(const json& features, const std::vector<std::string>& extraClips = {},
                                          const std::vector<std::string>& dropClips = {}) {
        const auto base = stage->characterCache.load("thug");
        EXPECT_TRUE(base);
        // The loaded assets come from the stage's cache, so both the description and the assets
        // that point to it are copied; editing them in place would change every later thug of the
        // bench.
        auto def = std::make_shared<CharacterDef>(*base->def);
        // Replaces the whole object where EnemyArena::assets merges key by key, so a block the
        // test leaves out is absent, even if the pack's thug has it.
        def->features = features;
        for (const std::string& name : extraClips) def->anims[name] = AnimDef{"guard", 0.0f, 1.0f, 0.2f, 0.5f};
        // Runs after the additions, so a name in both lists ends up without a clip.
        for (const std::string& name : dropClips) def->anims.erase(name);
        auto a = std::make_shared<CharacterAssets>(*base);
        a->def = def;
        return a;
    }
    std::unique_ptr<Enemy> make(const json& features, int behaviour = 0, float dir = 0.0f,
                                const std::vector<std::string>& extraClips = {}) {
        EnemySpawn spawn;
        spawn.behaviour = behaviour;
        spawn.dir = dir;
        spawn.life = 60;
        return makeEnemy(&stage->world, thug(features, extraClips), nullptr, spawn);
    }
};

TEST(EnemyDescription, GuardTurnIdleAiAndVoices) {
    EnemyBench b;
    auto e = b.make({{"guardTurn", {{"deadZone", 90}}}});
    EXPECT_NEAR(e->guardTurn.deadZone, 0.4752f, 1e-5f);
    const int guard = e->clipOrdinal("guard");
    EXPECT_EQ(e->clipIds.idle[0], guard);  // the thug has no wait1 or wait2
    // A single listed clip fills both idle slots.
    e = b.make({{"idle", {{"anims", json::array({"idle"})}}}});
    EXPECT_EQ(e->clipIds.idle[0], e->clipOrdinal("idle"));
    EXPECT_EQ(e->clipIds.idle[1], e->clipOrdinal("idle"));
    // An unknown clip name falls back to the guard, as an empty list does below.
    e = b.make({{"idle", {{"anims", json::array({"nosuch"})}}}});
    EXPECT_EQ(e->clipIds.idle[1], guard);
    e = b.make({{"idle", {{"anims", json::array()}, {"mode", "Sleep"}}}});
    EXPECT_EQ(e->clipIds.idle[0], guard);
    EXPECT_EQ(e->idle.mode, 0);
    // An unknown word reads as 0 without an error, while a value of the wrong JSON type, as in the
    // next case, throws.
    e = b.make({{"ai", {{"approach", "sometimes"}}}, {"voices", {{"hurt", -5}}}});
    EXPECT_EQ(e->ai.approach, 0);
    EXPECT_EQ(e->voices.hurt, -5);
    EXPECT_THROW(
        {
            try {
                b.make({{"ai", {{"approach", 3}}}});
            } catch (const json::type_error& error) {
                EXPECT_NE(std::string(error.what()).find("type must be string, but is"), std::string::npos);
                // Rethrown so that EXPECT_THROW still sees the error; the inner catch only checks
                // its message.
                throw;
            }
        },
        json::type_error);
}

TEST(EnemyDescription, AttackBlocksWeaponAndCounterReact) {
    EnemyBench b;
    // An unknown blow becomes -1, a lone weapon type becomes a list of one, and the power 15.9 is
    // cut to 15, not rounded to 16.
    auto e = b.make({{"airAttack", {{"blow", "nosuch"}}}, {"weapon", {{"types", 4}}}, {"counterReact", {{"power", 15.9}}}});
    EXPECT_EQ(e->airAttack.blow, -1);
    EXPECT_FLOAT_EQ(e->airAttack.maxDistSq, 3.0f);
    EXPECT_EQ(e->weapon.types, std::vector<int32_t>{4});
    EXPECT_EQ(e->counterReact.power, 15);
    EXPECT_TRUE(e->counterReact.enabled);
    EXPECT_THROW(b.make({{"weapon", {{"types", {1, "x"}}}}}), json::type_error);
    EXPECT_EQ(e->meleeAttackIndex("jab"), 0);
    EXPECT_EQ(e->meleeAttackIndex(""), -1);
}

// The pairs are read with checked access: one element raises the library's out-of-range error,
// never a read past the list's end. One-element lists are spelt json::array, as a braced single
// value is the value itself under clang.
TEST(EnemyDescription, APairWithOneElementRaisesOutOfRange) {
    struct Case {
        const char* block;
        const char* key;
        json one, two;
    };
    const Case cases[] = {{"ai", "attackMargin", json::array({0.3}), json::array({0.3, 0.2})},
                          {"ai", "attackFacing", json::array({true}), json::array({true, false})},
                          {"ai", "walkWhenNotFacing", json::array({true}), json::array({true, false})},
                          {"entrance", "burst", json::array({0.5}), json::array({0.5, 1.0})}};
    EnemyBench b;
    for (const Case& c : cases) {
        // The full pair goes first: it shows the key itself is accepted, so the error below can
        // only come from the missing second element.
        EXPECT_NO_THROW(b.make({{c.block, {{c.key, c.two}}}})) << c.key;
        try {
            b.make({{c.block, {{c.key, c.one}}}});
            ADD_FAILURE() << c.key << " with one element was taken";
        } catch (const json::out_of_range& error) {
            EXPECT_NE(std::string(error.what()).find("[json.exception.out_of_range.401]"), std::string::npos)
                << error.what();
        }
    }
}

TEST(EnemyBehaviour, SpawnRulesChooseTheInitialStatus) {
    EnemyBench b;
    EXPECT_EQ(b.make(json::object(), 0)->status, Dancing);
    // The entrance needs its block and here also gets an "entering" clip; the next case has
    // neither and the same behaviour 2 starts waiting.
    EXPECT_EQ(b.make({{"entrance", json::object()}}, 2, 0.0f, {"entering"})->status, Entering);
    EXPECT_EQ(b.make(json::object(), 2)->status, Waiting);
    auto e = b.make({{"spawn", {{"1", "jump"}}}}, 1, 0.0f);
    EXPECT_EQ(e->status, Waiting);  // no "platformJump" block: no jump clip
    EXPECT_EQ(e->jumpKind, 0);
    // The key 7 lands in the last rule, index 2, and the non-numeric key in rule 0, which then
    // decides the status for behaviour 0.
    e = b.make({{"spawn", {{"7", "idle"}, {"x", "waiting"}}}}, 0);
    EXPECT_EQ(e->spawnRules[2].mode, SpawnIdle);
    EXPECT_EQ(e->spawnRules[0].mode, SpawnWaiting);
    EXPECT_EQ(e->status, Waiting);
    // A rule without a mode is idle, and its behaviour replaces the spawn's 0.
    e = b.make({{"spawn", {{"0", {{"behaviour", 1}}}}}}, 0);
    EXPECT_EQ(e->behaviour, 1);
    EXPECT_EQ(e->spawnRules[0].mode, SpawnIdle);
    e = b.make({{"spawn", {{"0", {{"mode", "idle"}, {"behaviour", 1}}}}}}, 0);
    EXPECT_EQ(e->behaviour, 1);
    EXPECT_EQ(e->status, Dancing);
    // Behaviour 7 uses the rule written for 2, yet keeps its own number.
    e = b.make({{"spawn", {{"2", {{"mode", "blow"}, {"blow", "jab"}}}}}}, 7);
    EXPECT_EQ(e->status, Fighting);
    EXPECT_EQ(e->behaviour, 7);
    EXPECT_EQ(b.make(json::object(), -3)->behaviour, -3);
}

TEST(EnemyBehaviour, PauseGunDirectionsAndProfiles) {
    EnemyBench b;
    auto e = b.make({{"ai", {{"pause", {{"seconds", 3}}}}}});
    EXPECT_EQ(e->ai.pause.mode, 1);
    EXPECT_FLOAT_EQ(e->ai.pause.seconds, 3.0f);
    EXPECT_FLOAT_EQ(e->ai.pause.period, 6.0f);
    // The short form sets the same mode as the block but leaves the period at 0, where the block
    // above has 6.
    e = b.make({{"ai", {{"pauseAfterAttack", 2}}}});
    EXPECT_EQ(e->ai.pause.mode, 1);
    EXPECT_FLOAT_EQ(e->ai.pause.seconds, 2.0f);
    EXPECT_FLOAT_EQ(e->ai.pause.period, 0.0f);
    EXPECT_EQ(b.make({{"gun", {{"fire", "burst"}}}})->gun.window, 0);
    e = b.make({{"gun", {{"fire", "burst"}, {"window", "hitWindow"}}}});
    EXPECT_EQ(e->gun.window, 1);
    EXPECT_EQ(e->light.type, 1);
    EXPECT_FLOAT_EQ(e->light.range, 2.0f);
    // Each known name sets one bit, here bits 0 and 2; the unknown "x" adds none.
    e = b.make({{"directionAfterControl", {"Waiting", "Walking", "x"}}});
    EXPECT_EQ(e->directionAfterControlStatuses, 0b101u);
    e = b.make({{"hop", {{"freezeKey", "hitTime"}}}});
    EXPECT_EQ(e->hop.profile.fallKey, "hitTime");
    EXPECT_EQ(e->hop.profile.gravityKey, "hitTime");
    EXPECT_EQ(e->hop.profile.dustKey, "hitTime");
}

TEST(EnemyObject, FacingStatusNamesAndGunLight) {
    EnemyBench b;
    // Facings are wrapped by a full turn: 4.0 - 6.2832 = -2.2832. The next value, 3.1416, lies
    // just above pi and is still kept as given.
    EXPECT_NEAR(b.make(json::object(), 1, 4.0f)->facing, -2.2832f, 1e-5f);
    EXPECT_FLOAT_EQ(b.make(json::object(), 1, 3.1416f)->facing, 3.1416f);
    // An entrance ignores the spawn's direction of 2.0 and faces 0.
    EXPECT_FLOAT_EQ(b.make({{"entrance", json::object()}}, 2, 2.0f, {"entering"})->facing, 0.0f);
    EXPECT_EQ(b.make({{"spawn", {{"0", {{"mode", "blow"}, {"blow", "nosuch"}}}}}})->status, Waiting);
    EXPECT_STREQ(enemyStatusName(20), "Helicopter");
    auto e = b.make(json::object());
    b.stage->world.worldDt = 0.0125f;
    // The fade uses the time before it advances: 1 - 0.35 / 0.7 = 0.5 scales the colour, then the
    // clock moves to 0.35 + 0.0125 = 0.3625.
    e->lightTime = 0.35f;
    e->fadeGunLight();
    EXPECT_FLOAT_EQ(e->light.diffuse[0], 0.5f);
    EXPECT_FLOAT_EQ(e->lightTime, 0.3625f);
    // 0.69 + 0.0125 = 0.7025 passes 0.7, so the light goes out and its clock returns to -1.
    e->lightTime = 0.69f;
    e->lightOn = 1;
    e->fadeGunLight();
    EXPECT_EQ(e->lightTime, -1.0f);
    EXPECT_EQ(e->lightOn, 0);
}

TEST(EnemyDescription, BobCountersEarlierFromTheEnvironment) {
    EnemyBench b;
    // The variable is process-wide: it has to be set before makeEnemy and removed afterwards, or
    // later tests would inherit it.
    setenv("VEXA_BOB_COUNTER_MIN", "0.5", 1);
    auto a = b.thug({{"counterReact", json::object()}});
    auto def = std::make_shared<CharacterDef>(*a->def);
    def->id = "bob";
    a->def = def;
    EnemySpawn spawn;
    const std::unique_ptr<Enemy> e = makeEnemy(&b.stage->world, a, nullptr, spawn);
    unsetenv("VEXA_BOB_COUNTER_MIN");
    EXPECT_FLOAT_EQ(e->counterReact.comboMin, 0.5f);
}

}  // namespace
}  // namespace vexa::gameplay

namespace vexa::gameplay {
namespace {

TEST(EnemyPack, TheThugReadsItsBehaviour) {
    test::HeadlessStage stage;
    EnemySpawn spawn;
    spawn.behaviour = 2;
    const std::unique_ptr<Enemy> e = makeEnemy(&stage->world, stage->characterCache.load("thug"), nullptr, spawn);
    EXPECT_EQ(e->status, Fighting);
    EXPECT_EQ(e->ai.approach, 2);
    EXPECT_EQ(e->airAttack.blow, 1);
    EXPECT_EQ(e->clipIds.idle[0], e->clipOrdinal("idle"));
    EXPECT_EQ(e->clipIds.idle[1], e->clipOrdinal("guard"));
    EXPECT_GE(e->clipIds.run, 0);
    // It parries on its defense clip and counters with its uppercut's.
    EXPECT_TRUE(e->defense.enabled);
    EXPECT_EQ(e->defense.maxPower, 3);
    EXPECT_EQ(e->clipIds.defense, e->clipOrdinal("defense"));
    EXPECT_TRUE(e->counterReact.enabled);
    EXPECT_EQ(e->clipIds.reacting, e->clipOrdinal("punch3"));
    // The equality above would also hold if both lookups had failed with -1, so the clip's
    // presence is checked separately.
    EXPECT_GE(e->clipIds.reacting, 0);
}

}  // namespace
}  // namespace vexa::gameplay
