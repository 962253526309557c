/*
 * Checks the bare Stage object on a plain GameContext: the values of a new stage, the fixed
 * tables, the order of destruction, the digest of the world's state and sound without audio. No
 * step is run; fields are set by hand. For the destruction order, a script and characters write to
 * a log that outlives the stage, and their destructors read the world through the pointers they
 * keep, so the lines prove both the order and that the world was still there.
 */
#include "gameplay/stage/stage.h"

#include "state/game_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vexa::gameplay {
namespace {

TEST(StageObject, NewStage) {
    GameContext context;
    Stage stage(context, "stage1");
    const StageWorld& w = stage.world;
    // The stage keeps a pointer to the caller's context, not a copy, so the context must outlive
    // it; here it is declared first and destroyed last.
    EXPECT_EQ(w.context, &context);
    EXPECT_EQ(w.random, 1u);
    EXPECT_EQ(w.playerCount, 1);
    EXPECT_EQ(w.maxEvilsPerGood, 3);
    // -1 means that no freeze is set; 0 is the value the timer has once it has run out.
    EXPECT_EQ(w.freezeTimer, -1.0f);
    EXPECT_EQ(w.shotTime, -1.0f);
    EXPECT_EQ(w.timeScale, 1.0f);
    EXPECT_EQ(w.services, nullptr);
    EXPECT_EQ(w.effects, nullptr);
    for (const PlayerSlot& slot : w.players) {
        EXPECT_EQ(slot.life, 100);
        EXPECT_EQ(slot.lives, 3);
        EXPECT_EQ(slot.credits, 2);
        EXPECT_FALSE(slot.active);
    }
    EXPECT_EQ(stage.name, "stage1");
    EXPECT_EQ(stage.phase, 0);
    EXPECT_FALSE(stage.ended);
    // -1 is none here and in the other index fields, because 0 is a valid index.
    EXPECT_EQ(stage.nextPendingEnemy, -1);
    EXPECT_EQ(stage.bossMusicFade, -1.0f);
    EXPECT_EQ(stage.cameraLight, -1);
    EXPECT_EQ(stage.camera.shakeSign, 1);
    EXPECT_EQ(stage.camera.exitMenuHookTimer, 0.0f);
    EXPECT_EQ(stage.camera.cameraLogTimer, -1.0f);
    EXPECT_TRUE(stage.skyIn2001Pass);
    EXPECT_NE(stage.weapons.sparks, nullptr);
    EXPECT_EQ(stage.gfxSlot.growth, 0.11f);
    EXPECT_EQ(stage.playerJoin.maxPlayers, 4);
    // Index 3 is the fourth player's slot, the last one that maxPlayers allows.
    EXPECT_EQ(stage.playerJoin.savedSlots[3].credits, 2);
    EXPECT_EQ(stage.hints.releaseClock, -1.0f);
    EXPECT_EQ(stage.autoplayCheckpoint, -1);
    for (const AutoState& bot : stage.autoStates) {
        EXPECT_EQ(bot.unstickTurn, 1.5708f);
        EXPECT_EQ(bot.progressCheckpoint, -1);
        EXPECT_EQ(bot.plannedFloor, -3);
        EXPECT_EQ(bot.bestRouteLength, 1e9f);
        EXPECT_EQ(bot.lastDirection, -1);
        EXPECT_EQ(bot.propInWay, -1);
    }
    EXPECT_EQ(stage.world.geometry.floors[0].id, -1);
    EXPECT_EQ(stage.description, nullptr);
    EXPECT_EQ(stage.script, nullptr);
    EXPECT_EQ(stage.recorder, nullptr);
}

TEST(StageObject, Tables) {
    EXPECT_STREQ(kStageSoundFiles[SoundPropHit1], "hoblow1.wav");
    EXPECT_STREQ(kStageSoundFiles[SoundPropHit2], "hoblow2.wav");
    EXPECT_STREQ(kStageSoundFiles[SoundHurtLight2], "hblow3.wav");
    EXPECT_STREQ(kStageSoundFiles[SoundFall], "hfall1.wav");
    EXPECT_STREQ(kWeaponTypes[4].node, "spada");
    EXPECT_EQ(kWeaponTypes[4].thrownPower, 10);
    EXPECT_FLOAT_EQ(kWeaponTypes[6].length, 0.44f);
    // A const object without an initializer compiles only if the type sets its own members, so a
    // new field of Blow needs a default too.
    const Blow cleared;
    EXPECT_EQ(cleared.power + cleared.blowId + cleared.count, 0);
    EXPECT_FALSE(cleared.blood);
}

// A script that notes its unload hook.
struct NotingScript : StageScript {
    std::vector<std::string>* log;
    explicit NotingScript(std::vector<std::string>* l) : log(l) {}
    void onUnload(Stage& stage) override { log->push_back("unload " + stage.name); }
};

// A character whose destructor looks at the world and assets it points to.
struct ProbeCharacter : Character {
    std::vector<std::string>* log;
    ProbeCharacter(StageWorld* w, std::shared_ptr<CharacterAssets> a, std::vector<std::string>* l)
        : Character(w, std::move(a), nullptr), log(l) {}
    // The derived body runs before the base's members go, so the count still includes this
    // character's own share: 1 means that nobody else holds the assets.
    ~ProbeCharacter() override {
        log->push_back("character: random " + std::to_string(world->random) + ", assets held by " +
                       std::to_string(assets.use_count()));
    }
    void update() override {}
    int hit(const Blow&) override { return 0; }
    bool isHero() const override { return false; }
};

struct ProbeHero : Hero {
    std::vector<std::string>* log;
    ProbeHero(StageWorld* w, std::shared_ptr<CharacterAssets> a, std::vector<std::string>* l)
        : Hero(w, std::move(a), nullptr, 0, {}, 0.0f), log(l) {}
    // Reads the geometry as well as the world, so a hero destroyed after them would read dead
    // memory.
    ~ProbeHero() override {
        log->push_back("hero: players " + std::to_string(world->playerCount) + ", " +
                       std::to_string(world->geometry.floors[0].id));
    }
};

// The script's hook comes first; the heroes go while the world (and its geometry) still exists.
TEST(StageObject, DestructionOrder) {
    // Declared outside the block, because the destructors still write to it as the stage goes.
    std::vector<std::string> log;
    {
        GameContext context;
        auto stage = std::make_unique<Stage>(context, "order");
        stage->world.random = 77;
        stage->script = std::make_unique<NotingScript>(&log);
        auto assets = std::make_shared<CharacterAssets>();
        stage->enemyTypes.push_back(assets);
        stage->ownedHeroes.push_back(std::make_unique<ProbeHero>(&stage->world, assets, &log));
        // With the local share given up, only the stage's type list and the hero hold the assets,
        // and both end with the stage.
        assets.reset();
        stage.reset();
    }
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "unload order");
    // 1 and -1 are a new stage's player count and first floor id, read in the middle of the
    // destruction.
    EXPECT_EQ(log[1], "hero: players 1, -1");

    std::vector<std::string> plain;
    {
        GameContext context;
        Stage stage(context, "plain");
        auto probe = std::make_unique<ProbeCharacter>(&stage.world, std::make_shared<CharacterAssets>(), &plain);
        // Set after the probe was made, so the 5 in its line shows that it reads the live world
        // and not a value taken at construction.
        stage.world.random = 5;
        probe.reset();
    }
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0], "character: random 5, assets held by 1");
}

TEST(StageObject, DigestWorkedOutByHand) {
    GameContext context;
    Stage stage(context, "digest");
    // The empty world: random 1, one player, no characters, slots 0 points, 3 lives, 2 credits.
    EXPECT_EQ(stateDigest(stage.world), 0xe78a1ead669b35a3ull);

    Hero hero(&stage.world, nullptr, nullptr, 0, {1, 2, 3}, 0.0f);
    hero.life = 100;
    EnemySpawn spawn;
    spawn.pos = {0.5f, 0.0f, -1.0f};
    spawn.life = 40;
    Enemy enemy(&stage.world, nullptr, nullptr, spawn);
    // The world's lists take plain pointers and do not own the characters, which live on this
    // test's stack.
    stage.world.heroes.push_back(&hero);
    stage.world.enemies.push_back(&enemy);
    EXPECT_EQ(stateDigest(stage.world), 0xcabc042cf0469f06ull);

    // Now without enemies, with another random state and player count, and with a hero who has
    // changed player and has a negative life.
    stage.world.enemies.clear();
    stage.world.random = 12345;
    stage.world.playerCount = 2;
    hero.player = 1;
    hero.life = -5;
    EXPECT_EQ(stateDigest(stage.world), 0x8d26645a790febb9ull);
}

TEST(StageObject, PlaySoundWithoutAudio) {
    GameContext context;
    Stage stage(context, "quiet");
    EXPECT_EQ(stage.world.playSound(SoundPropHit1), -1);
    // With no audio the result is -1 whichever entry is asked for.
    EXPECT_EQ(stage.world.playSound(12), -1);
}

}  // namespace
}  // namespace vexa::gameplay
