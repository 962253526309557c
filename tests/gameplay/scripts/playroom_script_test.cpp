// The playroom on the pack's room: the keys that step through the table, the hero kept at full
// life, the spawn switches, a character the pack lacks, the test blows and the overlay.
#include "script_stage.h"

#include "gameplay/enemies/enemy.h"
#include "gameplay/scripts/playroom_script.h"
#include "render/render_world.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <optional>

namespace vexa::gameplay {
namespace {

using test::LogCapture;
using test::ScopedEnv;
using test::ScriptStage;

// Runs the playroom script on a ScriptStage, steering it with environment switches and key presses
// and reading the outcome from the world, the script and the captured log. The switches are set
// before the stage is made, and playing() comes before the first step or key. A LogCapture is
// opened just ahead of the event it has to witness, so that earlier lines don't count. The key
// codes follow on from F1 at 58, which makes F7 64.
enum : int { F1 = 58, F2, F3, F4, F5, F6, F7, F8 };

// The script stores only an index into the enemy table. The index must be in range, as nothing
// here checks it.
std::string currentName(PlayroomScript& room) { return std::string(kPlayroomEnemies[size_t(room.enemyIndex)]); }

TEST(Playroom, TheKeysStepThroughTheTableAndWrap) {
    struct Case {
        const char* start;
        std::vector<int> keys;
        const char* then;
    };
    // Billy is first in the table and cj100 last, so F1 and F3 wrap between them. F1 with F3 in
    // one press goes one step forward, and F4 brings in the same character anew.
    for (const Case& c : {Case{"cj100", {F1}, "billy"}, Case{"billy", {F3}, "cj100"}, Case{"billy", {F1, F3}, "bob"},
                          Case{"bob", {F4}, "bob"}}) {
        ScopedEnv start("VEXA_PLAYROOM_ENEMY", c.start);
        ScriptStage room("playroom");
        room.playing();
        room.stage.step(1);
        PlayroomScript& script = room.script<PlayroomScript>();
        ASSERT_EQ(currentName(script), c.start);
        ASSERT_NE(script.findCurrent(*room.stage), nullptr) << c.start;
        Enemy* before = script.findCurrent(*room.stage);
        LogCapture log;
        room.press(c.keys);
        EXPECT_EQ(currentName(script), c.then) << c.start;
        Enemy* after = script.findCurrent(*room.stage);
        ASSERT_NE(after, nullptr) << c.then;
        EXPECT_NE(after, before) << "a key replaces the enemy";
        EXPECT_TRUE(after->inactive) << "passive by default";
        // The behaviour depends on the character: bob has 0, cj100 has 2 and billy has 1, while
        // life and stupidity are alike for the three.
        const int behaviour = std::string(c.then) == "bob" ? 0 : std::string(c.then) == "cj100" ? 2 : 1;
        EXPECT_TRUE(log.contains("life 60 behaviour " + std::to_string(behaviour) + " stupidity 8")) << log.text();
    }
}

TEST(Playroom, SafeKeepsTheHeroAtFullLifeAndTheHeroLifeWaitsForF5) {
    ScopedEnv life("VEXA_PLAYROOM_HERO_LIFE", "30");
    ScriptStage room("playroom");
    room.playing();
    Hero& hero = *room.stage->world.heroes.front();
    for (int i = 0; i < 3; ++i) {
        // The life is lowered before each step, so the refill to 100 has to happen every time and
        // not just once at the start.
        hero.life = 40;
        room.stage.step(1);
        EXPECT_EQ(hero.life, 100);
    }
    LogCapture log;
    // The switch's 30 has been held back so far, since the hero was kept at 100. Making him
    // vulnerable is what applies it.
    room.press({F5});
    EXPECT_EQ(hero.life, 30);
    EXPECT_TRUE(log.contains("playroom: the hero can be hurt"));
    room.stage.step(1);
    EXPECT_TRUE(log.contains("playroom: max hit by billy, life 30"));
    // A value that is neither 100 nor 30 shows both faults at once: a refill would give 100, and a
    // second use of the switch 30.
    hero.life = 60;
    room.stage.step(1);
    EXPECT_EQ(hero.life, 60) << "applied once";
}

// The hero's weapon switch lays the weapon at the hero and hands it over through the hero, who
// then holds it with the weapon's own length and ammo.
TEST(Playroom, TheHeroWeaponSwitchArmsTheHero) {
    ScopedEnv weapon("VEXA_PLAYROOM_HERO_WEAPON", "6");
    ScriptStage room("playroom");
    room.playing();
    Hero& hero = *room.stage->world.heroes.front();
    LogCapture log;
    // Sixty steps leave time for the weapon to be laid and taken before the hero is looked at.
    room.stage.step(60);
    EXPECT_EQ(hero.heldWeapon, 6);
    EXPECT_EQ(hero.takenWeapon, 9106);
    EXPECT_FLOAT_EQ(hero.weaponLength, kWeaponTypes[6].length);
    EXPECT_EQ(hero.ammo, kWeaponTypes[6].ammo);
    // A count of exactly one shows the arming isn't repeated on later steps.
    EXPECT_EQ(log.count("playroom: the hero max armed with weapon type 6: held"), 1u) << log.text();
}

// The enemy's weapon switch lays the weapon at the enemy, which takes it as its own: it records
// the weapon it holds, and the log says so.
TEST(Playroom, TheWeaponSwitchArmsTheEnemy) {
    ScopedEnv weapon("VEXA_PLAYROOM_WEAPON", "1");
    ScriptStage room("playroom");
    room.playing();
    LogCapture log;
    room.stage.step(60);
    // front() on an empty list is undefined, so the test has to stop here if no enemy came.
    ASSERT_FALSE(room.stage->world.enemies.empty());
    const Enemy& enemy = *room.stage->world.enemies.front();
    EXPECT_EQ(enemy.heldWeapon, 1);
    EXPECT_EQ(enemy.weaponId, 9001);
    // The length is read from the weapon table, so this check follows the table when its numbers
    // change.
    EXPECT_FLOAT_EQ(enemy.weaponLength, kWeaponTypes[1].length);
    EXPECT_EQ(log.count("playroom: billy armed with weapon type 1: held"), 1u) << log.text();
    EXPECT_TRUE(log.contains("enemy billy grabs weapon 9001 type 1"));
}

TEST(Playroom, TheSpawnSwitches) {
    struct Case {
        const char* crowd;
        const char* life;
        size_t enemies;
        int32_t spawnLife;
        const char* line;
    };
    // The crowd is held between 3 and 7: 9 becomes 7 and 2 becomes 3, while no switch gives a
    // single enemy. A life of -5 or 0 is raised to 1, and no switch leaves 60.
    for (const Case& c : {Case{"9", nullptr, 7, 60, "playroom: a crowd of 7 billy 0.20 m apart"},
                          Case{"2", "-5", 3, 1, "playroom: a crowd of 3 billy 0.20 m apart"},
                          Case{nullptr, "0", 1, 1, "playroom: enemy billy (1 of 25), passive"}}) {
        ScopedEnv crowd("VEXA_PLAYROOM_CROWD", c.crowd);
        ScopedEnv life("VEXA_PLAYROOM_ENEMY_LIFE", c.life);
        // Opened before the stage is made, because the line looked for is written when the enemies
        // appear.
        LogCapture log;
        ScriptStage room("playroom");
        room.playing();
        room.stage.step(1);
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        ASSERT_EQ(room.stage->world.enemies.size(), c.enemies);
        for (Enemy* e : room.stage->world.enemies) {
            EXPECT_EQ(e->life, c.spawnLife);
            EXPECT_TRUE(e->inactive);
        }
        const float x0 = room.stage->world.enemies.front()->position.x;
        // Seven enemies 0.2 apart span 6 * 0.2 = 1.2 from first to last, three span 0.4 and one
        // spans 0. The list must be in the order of the row for this to hold.
        EXPECT_NEAR(room.stage->world.enemies.back()->position.x - x0, 0.2f * float(c.enemies - 1), 0.05f);
    }
}

TEST(Playroom, ACharacterThePackLacksIsTriedAgainEveryTwoSecondsUntilAKeyPicksAnother) {
    ScopedEnv start("VEXA_PLAYROOM_ENEMY", "brush");
    LogCapture log;
    ScriptStage room("playroom");
    // The room's own characters folder: the pack's characters but brush.
    const std::filesystem::path characters = room.stage.root / "gamedata" / "characters";
    // remove takes away a symbolic link without touching its target and fails on a folder that
    // isn't empty, so the pack's own files stay. The swap must come before playing(), while the
    // room hasn't yet looked for its enemy.
    std::filesystem::remove(characters);
    std::filesystem::create_directory(characters);
    for (const auto& entry : std::filesystem::directory_iterator(test::packAssets() / "gamedata" / "characters")) {
        if (entry.path().filename() != "brush.json") {
            std::filesystem::create_symlink(entry.path(), characters / entry.path().filename());
        }
    }
    room.playing();
    const std::string warning = "playroom: enemy brush could not be loaded";
    room.stage.step(1);
    EXPECT_EQ(log.count(warning), 1u);
    // With a step of 0.0125 s this is 1.875 s, just short of the retry. The next 20 steps bring
    // the total past two seconds, and the second warning appears.
    room.stage.step(150);  // 1.9 s
    EXPECT_EQ(log.count(warning), 1u);
    room.stage.step(20);
    EXPECT_EQ(log.count(warning), 2u);
    room.press({F3});
    EXPECT_EQ(currentName(room.script<PlayroomScript>()), "bob");
    // Five seconds would be enough for two more retries, so an unchanged count shows that the key
    // ended them.
    room.stage.step(400);
    EXPECT_EQ(log.count(warning), 2u);
    EXPECT_EQ(room.stage->world.enemies.size(), 1u);
}

TEST(Playroom, TheTestBlowsKnockDownAndKill) {
    struct Case {
        int key;
        const char* bossKill;
        const char* line;
        bool dead;
    };
    // F6 only knocks the enemy down and F7 kills. With the boss switch set, the same F7 deals a
    // different blow, told apart by its id and by the immunity it leaves.
    for (const Case& c : {Case{F6, nullptr, "playroom: billy knocked down (falls)", false},
                          Case{F7, nullptr, "playroom: billy killed (falls)", true},
                          Case{F7, "1", "playroom: billy killed with its boss (falls)", true}}) {
        ScopedEnv boss("VEXA_PLAYROOM_BOSS_KILL", c.bossKill);
        ScriptStage room("playroom");
        room.playing();
        room.stage.step(40);
        PlayroomScript& script = room.script<PlayroomScript>();
        Enemy* enemy = script.findCurrent(*room.stage);
        ASSERT_NE(enemy, nullptr);
        LogCapture log;
        room.press({c.key});
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        EXPECT_EQ(enemy->lastBlowId, c.bossKill ? 1001 : 900001);
        // A life below 1 counts as dead, so the knock-down must leave at least 1.
        EXPECT_EQ(enemy->life < 1, c.dead);
        EXPECT_EQ(enemy->immune != 0, c.bossKill != nullptr);
    }
}

TEST(Playroom, TheOverlayOffersTheKeysNextStates) {
    ScriptStage room("playroom");
    room.playing();
    room.stage.step(1);
    PlayroomScript& script = room.script<PlayroomScript>();
    const std::string text = script.overlayText(*room.stage);
    // rfind with position 0 can match only at the very start, so this is a test for a prefix.
    EXPECT_EQ(text.rfind("PLAYROOM, HERO MAX\nENEMY BILLY 1 OF 25: PASSIVE\n", 0), 0u) << text;
    // Each label names what the key will do next, not the present state: a passive enemy gets the
    // offer to make it active.
    EXPECT_NE(text.find("F2 MAKE IT ACTIVE  F8 WATCH ME\nF5 HERO CAN BE HURT\n"), std::string::npos) << text;
    LogCapture log;
    // Both keys of this press take effect, as they change separate things.
    room.press({F2, F8});
    EXPECT_TRUE(log.contains("playroom: billy active"));
    EXPECT_TRUE(log.contains("playroom: billy watches the hero"));
    Enemy* enemy = script.findCurrent(*room.stage);
    ASSERT_NE(enemy, nullptr);
    EXPECT_FALSE(enemy->inactive);
    // The watching flag is kept on its own and is set even though the enemy is now active.
    EXPECT_TRUE(enemy->faceHeroWhileInactive);
    // After the press both labels have turned round and offer the way back.
    EXPECT_NE(script.overlayText(*room.stage).find("F2 MAKE IT PASSIVE  F8 LOOK AHEAD"), std::string::npos);
}

}  // namespace
}  // namespace vexa::gameplay
