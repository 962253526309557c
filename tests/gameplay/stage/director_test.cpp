#include "core/base/env_switch.h"
#include "support/stage/headless_stage.h"

#include "gameplay/bosses/roger.h"
#include "gameplay/stage/stage_switches.h"
#include "state/flow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vexa::test {
namespace {

using nlohmann::json;
using namespace vexa::gameplay;

// An enemy that counts the blows it takes and keeps its life.
class Tough : public Enemy {
public:
    using Enemy::Enemy;
    int hit(const Blow& blow) override {
        ++blows;
        lastPower = blow.power;
        lastId = blow.blowId;
        return 0;
    }
    int blows = 0;
    int lastPower = 0;
    int lastId = 0;
};

json place(double x) { return {{"type", 0}, {"pos", {x, 0, 0}}, {"life", 50}}; }

// A boss yard of five places and a second checkpoint, with the test's boss keys.
HeadlessStage::Options bossYard(json boss, int players = 1) {
    json yard = {{"start", {0, 0, 0}},
                 {"end", {10, 0, 0}},
                 {"exit", {{"never", true}}},
                 {"enemies", {place(2), place(3), place(4), place(5), place(6)}}};
    json after = {{"start", {10, 0, 0}}, {"end", {20, 0, 0}}, {"exit", {{"never", true}}}};
    boss["checkpoint"] = 0;
    boss["type"] = 0;
    HeadlessStage::Options options;
    options.stage = "bossyard";
    options.description = {{"id", "bossyard"}, {"enemies", {"thug"}}, {"boss", boss}, {"checkpoints", {yard, after}}};
    options.players = players;
    return options;
}

// The yard begun with its spawner stopped, so only the test's enemies stand.
void begin(HeadlessStage& run) {
    ASSERT_EQ(run->enemyTypeIndex("thug"), 0);
    run->enemyTypes[0]->skins.clear();  // no skin draws: the director's are the generator's only steps
    run->startCheckpoint(0);
    run->nextPendingEnemy = -1;
    run->phase = PhasePlay;
}

Enemy* add(HeadlessStage& run, std::unique_ptr<Enemy> enemy) {
    Enemy* made = enemy.get();
    run->world.enemies.push_back(made);
    run->ownedEnemies.push_back(std::move(enemy));
    return made;
}

Tough* tough(HeadlessStage& run, double x) {
    EnemySpawn spawn;
    spawn.pos = {static_cast<float>(x), 0.0f, 0.0f};
    spawn.life = 50;
    auto enemy = std::make_unique<Tough>(&run->world, run->enemyTypes[0], nullptr, spawn);
    Tough* made = enemy.get();
    add(run, std::move(enemy));
    return made;
}

uint32_t stepped(uint32_t x, int times) {
    for (int i = 0; i < times; ++i) x = x * 214013u + 2531011u;
    return x;
}

TEST(Director, AReinforcementFillsUpToTheHeroesShare) {
    struct Case {
        int heroes;
        bool capAtSlots;
        int others;      // enemies alive beside the boss
        int spawned;
    };
    const Case cases[] = {
        {1, false, 1, 1},  // wants 1: entry 1
        {4, false, 0, 4},  // wants 8, cut to 5; entries 1 to 4 exist
        {4, true, 0, 4},   // cut to 4
    };
    for (const Case& c : cases) {
        json boss = {{"perHero", 2}, {"pool", {0}}, {"interval", 10.0}};
        if (c.capAtSlots) boss["capAtSlots"] = true;
        HeadlessStage run(bossYard(boss, c.heroes));
        begin(run);
        run->boss = tough(run, 9.0);
        for (int i = 0; i < c.others; ++i) tough(run, 8.0);
        const size_t before = run->world.enemies.size();
        run->world.random = 77;
        run->directorClock = 10.5f;  // past the interval
        run->updateDirector();
        ASSERT_EQ(run->world.enemies.size() - before, static_cast<size_t>(c.spawned)) << c.heroes << c.capAtSlots;
        EXPECT_FLOAT_EQ(run->world.enemies[before]->position.x, 3.0f);  // entry 1 first
        EXPECT_FLOAT_EQ(run->directorClock, 0.0f);
    }
}

TEST(Director, TheGeneratorStepsOncePerEntryWanted) {
    // A slot checkpoint outside the list spawns nothing, so the director's steps are the only ones.
    struct Case {
        int heroes;
        bool capAtSlots;
        int steps;
    };
    for (const Case& c : {Case{1, false, 2}, Case{4, false, 5}, Case{4, true, 4}}) {
        json boss = {{"perHero", 2}, {"pool", {0}}, {"slotSource", {{"checkpoint", 7}}}, {"capAtSlots", c.capAtSlots}};
        HeadlessStage run(bossYard(boss, c.heroes));
        begin(run);
        run->boss = tough(run, 9.0);
        run->world.random = 5;
        run->sendReinforcement(run->description->description["boss"]);
        EXPECT_EQ(run->world.enemies.size(), 1u);
        EXPECT_EQ(run->world.random, stepped(5, c.steps)) << c.heroes << c.capAtSlots;
    }
}

TEST(Director, TheBossGoneTheOthersAreFinishedOff) {
    LogCapture log;
    HeadlessStage run(bossYard({{"pool", {0}}}));
    begin(run);
    run->boss = tough(run, 9.0);
    Tough* a = tough(run, 3.0);
    Tough* b = tough(run, 4.0);
    run->boss->removed = 1;
    run->updateDirector();
    EXPECT_EQ(run->boss, nullptr);
    EXPECT_TRUE(log.contains("boss defeated"));
    for (const Tough* t : {a, b}) {
        EXPECT_EQ(t->life, 1);
        EXPECT_EQ(t->blows, 1);
        EXPECT_EQ(t->lastPower, 10);
        EXPECT_EQ(t->lastId, 1001);
    }
    a->life = 30;
    run->updateDirector();
    run->updateDirector();
    EXPECT_EQ(a->blows, 3);
    EXPECT_EQ(a->life, 30);
    EXPECT_EQ(log.count("boss defeated"), 1u);
}

TEST(Director, AnEmptiedEnemyBecomesUntouchableAndLeaves) {
    HeadlessStage run(bossYard({{"pool", {0}}}));
    begin(run);
    EnemySpawn spawn;
    spawn.life = 8;
    Enemy* plain = run->spawnEnemy(0, spawn);
    ASSERT_NE(plain, nullptr);
    run->updateDirector();  // no boss yet: the blow of power 10 empties it
    EXPECT_LE(plain->life, 0);
    EXPECT_EQ(plain->killedByStage, 1);
    // Knocked down, it dies at the end of its fall and leaves once its fade is over.
    for (int i = 0; i < 600 && !run->world.enemies.empty(); ++i) run.step(1);
    EXPECT_TRUE(run->world.enemies.empty());
}

TEST(Director, TheEndPhaseSkipsTheDirector) {
    LogCapture log;
    HeadlessStage run(bossYard({{"pool", {0}}}));
    begin(run);
    run->boss = tough(run, 9.0);
    run->boss->removed = 1;
    run->phase = PhaseEnd;
    run.step(1);
    EXPECT_FALSE(log.contains("boss defeated"));
}

TEST(Director, AClearedSectionGoesOnOrEnds) {
    struct Case {
        const char* whenCleared;
        int startAt;
        int checkpoint;
        int phase;
        const char* line;
    };
    const Case cases[] = {
        {"next", 0, 1, PhasePlay, "stage bossyard: boss section cleared, checkpoint 1 t="},
        {"end", 0, 0, PhaseEnd, "stage bossyard: end (boss section cleared) t="},
        {"next", 1, 1, PhaseEnd, "stage bossyard: end (boss section cleared) t="},  // no checkpoint after the last
    };
    for (const Case& c : cases) {
        LogCapture log;
        json boss = {{"pool", {0}}, {"whenCleared", c.whenCleared}};
        HeadlessStage::Options options = bossYard(boss);
        options.description["boss"]["checkpoint"] = c.startAt;
        HeadlessStage run(options);
        begin(run);
        run->checkpoint = c.startAt;
        run->startCheckpoint(c.startAt);
        run->nextPendingEnemy = -1;
        run->updateDirector();
        EXPECT_EQ(run->checkpoint, c.checkpoint) << c.whenCleared << c.startAt;
        EXPECT_EQ(run->phase, c.phase) << c.whenCleared << c.startAt;
        EXPECT_TRUE(log.contains(c.line)) << c.line;
    }
}

TEST(Director, TheEndWaitsOutAContinueCountdown) {
    LogCapture log;
    HeadlessStage run(bossYard({{"pool", {0}}}));
    begin(run);
    // Player 2 is out of lives with a credit: its CONTINUE countdown has half a second left.
    run->world.playerCount = 2;
    run->world.players[1].lives = 0;
    run->world.players[1].credits = 1;
    run->playerJoin.countdown[1] = 8.5f;
    run->playerJoin.selectionOpen = true;  // as the step before left it
    run.step(20);
    EXPECT_EQ(run->phase, PhasePlay);
    run.step(30);
    EXPECT_EQ(run->phase, PhaseEnd);
    EXPECT_EQ(log.count("end (boss section cleared)"), 1u);
}

TEST(Director, AJoiningPlayersHeroAndSign) {
    EXPECT_EQ(joinSkinName(PlayerSlot{"lisa", "", 100, 0, 3, 2, true, {}}), "lisa.bmp");
    EXPECT_EQ(joinSkinName(PlayerSlot{"lisa", "lisa2.bmp", 100, 0, 3, 2, true, {}}), "lisa2.bmp");

    HeadlessStage run(bossYard({{"pool", {0}}}));
    begin(run);
    tough(run, 9.0);  // keeps the section from ending
    // Player 2 has dropped in at (3, 0, 1) and confirms max with a punch.
    run->world.playerCount = 2;
    run->world.players[1] = PlayerSlot{"", "", 100, 0, 0, 2, false, {3.0f, 0.0f, 1.0f}};
    run->playerJoin.selecting[1] = true;
    run->playerJoin.heroChoice[1] = 0;
    PlayerInput punch;
    punch.punch = true;
    run->world.playerInputs[1] = &punch;
    run.step(1);
    run->world.playerInputs[1] = nullptr;
    ASSERT_EQ(run->world.heroes.size(), 2u);
    const Hero* joined = run->world.heroes[1];
    EXPECT_EQ(joined->player, 1);
    EXPECT_FLOAT_EQ(joined->position.y, 4.0f + joined->def().translationY);  // stood its height up
    EXPECT_FLOAT_EQ(run->playerIndicationTimers[1], 8.0f);
    run.step(1);
    EXPECT_FLOAT_EQ(run->playerIndicationTimers[1], 8.0f - 0.0125f);
}

class StageOneB : public ::testing::Test {
protected:
    void SetUp() override { rereadEnvSwitches(); }
    HeadlessStage::Options loaded() {
        HeadlessStage::Options options;
        options.stage = "stage1b";
        options.load = true;
        return options;
    }
    ScopedEnv seed{"VEXA_SEED", "12345"};
};

TEST_F(StageOneB, TheBossMusicFiveSecondsAfterTheCrossfade) {
    LogCapture log;
    HeadlessStage run(loaded());
    ASSERT_TRUE(run.loaded);
    ASSERT_FLOAT_EQ(run->bossMusicFade, 0.0f);  // the yard's onEnter
    run.step(320 + 396);                         // the 4 s start, then 4.95 s of play
    EXPECT_FALSE(log.contains("stage stage1b: boss music"));
    run.step(8);
    EXPECT_TRUE(log.contains("stage stage1b: boss music"));
    EXPECT_EQ(run->musicTrack, "Io.mp3");
    EXPECT_FLOAT_EQ(run->bossMusicFade, -1.0f);
}

// Roger is the boss from the pad's checkpoint on, in his helicopter, and stays it into the boss
// section, the last checkpoint, where the director ends the stage once he is gone.
TEST_F(StageOneB, TheBossSectionEndsTheStage) {
    LogCapture log;
    HeadlessStage run(loaded());
    ASSERT_TRUE(run.loaded);
    run.step(8);
    ASSERT_NE(dynamic_cast<Roger*>(run->boss), nullptr);
    EXPECT_EQ(run->boss->status, Helicopter);
    run->exitCheckpoint(3);
    run.step(140);
    ASSERT_NE(dynamic_cast<Roger*>(run->boss), nullptr);
    EXPECT_EQ(run->world.enemies.size(), 7u);  // Roger, the pad's thugs and the section's
    run->boss->removed = 1;
    for (int i = 0; i < 2000 && !run->ended; ++i) run.step(1);
    EXPECT_TRUE(log.contains("boss defeated"));
    EXPECT_TRUE(log.contains("stage stage1b: end (boss section cleared) t="));
    EXPECT_TRUE(run->ended);
    EXPECT_EQ(run->result, StageEndChapter);  // the yard ends the first chapter
}

}  // namespace
}  // namespace vexa::test
