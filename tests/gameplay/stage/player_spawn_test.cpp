/*
 * Checks where Stage::spawnPlayers puts the heroes and how it fills the stage's player slots,
 * without running a single step. Player count, heroes and carried values go into
 * services.context.game and the description into the stage; both must be in place before
 * spawnPlayers, which fills world.players and ownedHeroes. The Spawned fixture does this in its
 * constructor, while tests that need special slots or settings do it by hand. The environment
 * switches VEXA_PLAYERS and VEXA_HERO_START override parts of that input, and the wall checks are
 * also called directly.
 */
#include "support/stage/headless_services.h"
#include "support/test_support.h"

#include "core/settings/settings.h"
#include "gameplay/stage/stage.h"
#include "gl/texture_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa::test {
namespace {

using gameplay::Stage;
using nlohmann::json;

// A stage of one checkpoint around the spawn point (10, 0.1, 0), its walls given.
json described(const json& spawn, const json& walls = json::array()) {
    json ck = {{"start", {0.0, 0.0, 0.0}}, {"end", {20.0, 0.0, 0.0}}, {"vplanes", walls}};
    json s = spawn;
    // This overwrites an x given by the caller, so the expected positions can all be worked out
    // from 10.
    s["x"] = 10.0;
    return {{"players", {{"spawn", s}}}, {"checkpoints", {ck}}};
}

// A wall stands on the floor line from (ax, az) to (bx, bz) and reaches from y 0 to 4.
json wall(double ax, double az, double bx, double bz) {
    return {{"a", {ax, az}}, {"b", {bx, bz}}, {"y", {0.0, 4.0}}};
}

// The stage is built from services.context, so services has to be declared before it; it is then
// also destroyed after it.
struct Spawned {
    HeadlessServices services;
    Stage stage{services.context, "t"};

    // The stage already exists when this body runs. Setting the game's players here is early
    // enough because spawnPlayers comes last.
    Spawned(const json& description, int players) {
        services.context.game.playerCount = players;
        for (int i = 0; i < players; ++i) {
            services.context.game.players[i].hero = "max";
        }
        stage.description = gameplay::readStageDef(description);
        stage.spawnPlayers();
    }
    std::vector<float> xs() const {
        std::vector<float> out;
        for (const auto& hero : stage.ownedHeroes) {
            out.push_back(hero->position.x);
        }
        return out;
    }
};

// With n players and index i, the default line-up is x = 10 - n/2 + i, so three players stand at
// 8.5, 9.5 and 10.5. The named rule gives 10 - (i + 1). The fourth case gives 10 + 2i - 3. In the
// last case 11 and 13 equal 10 + 2i + 1: a perPlayers of three numbers adds nothing.
TEST(PlayerSpawn, LineUps) {
    struct Case {
        json spawn;
        int players;
        std::vector<float> xs;
    };
    const Case cases[] = {
        {json::object(), 2, {9.0f, 10.0f}},
        {json::object(), 3, {8.5f, 9.5f, 10.5f}},
        {{{"rule", "xMinusIndexPlusOne"}}, 4, {9.0f, 8.0f, 7.0f, 6.0f}},
        {{{"perIndex", {2, 0}}, {"perPlayers", {-1, 0}}}, 3, {7.0f, 9.0f, 11.0f}},
        {{{"perIndex", {2, 0}}, {"perPlayers", {-1, 0, 5}}, {"offset", {1, 0}}}, 2, {11.0f, 13.0f}},
    };
    for (const Case& c : cases) {
        Spawned run(described(c.spawn), c.players);
        // Exact comparison works here because whole and half numbers have exact float values.
        EXPECT_EQ(run.xs(), c.xs) << c.spawn.dump();
        EXPECT_EQ(run.stage.world.playerCount, c.players);
        EXPECT_EQ(run.stage.world.heroes.size(), c.xs.size());
    }
}

TEST(PlayerSpawn, FreshAndCarriedSlots) {
    HeadlessServices services;
    services.settings.lives = 5;
    services.settings.credits = 1;
    GameContext::Game& game = services.context.game;
    game.playerCount = 3;
    game.players[0] = {"", "", 0, 40, 0, 0, true};            // fresh, hero max
    game.players[1] = {"alfred", "a2", 30, 100, 2, 1, true};  // carried
    game.players[2] = {"max", "", 50, 0, 1, 0, true};         // no continues: no hero
    Stage stage(services.context, "t");
    stage.description = gameplay::readStageDef(described(json::object()));
    stage.spawnPlayers();
    const gameplay::PlayerSlot* slots = stage.world.players;
    // Slot 0 came without a hero or life, so it gets hero max, full life, and lives and credits
    // from the settings. Its 40 points survive the fresh start.
    EXPECT_EQ(slots[0].hero, "max");
    EXPECT_EQ(slots[0].life, 100);
    EXPECT_EQ(slots[0].lives, 5);
    EXPECT_EQ(slots[0].credits, 1);
    EXPECT_EQ(slots[0].points, 40);
    EXPECT_EQ(slots[1].life, 30);
    EXPECT_EQ(slots[1].credits, 1);
    EXPECT_EQ(slots[1].skin, "a2");
    // The slot without a hero still counts as active; slot 3, beyond the player count, does not.
    EXPECT_TRUE(slots[2].active);
    EXPECT_FALSE(slots[3].active);
    EXPECT_TRUE(slots[3].hero.empty());
    // Two heroes for three players: ownedHeroes has no gap for the skipped slot, so its indices
    // need not match slot numbers.
    ASSERT_EQ(stage.ownedHeroes.size(), 2u);
    // The third player's place in the line-up stays free.
    EXPECT_FLOAT_EQ(stage.ownedHeroes[0]->position.x, 8.5f);
    EXPECT_FLOAT_EQ(stage.ownedHeroes[1]->position.x, 9.5f);
    // A sign of -1 means that the player has none.
    EXPECT_EQ(stage.playerIndicationSigns[2], -1);
    EXPECT_GE(stage.playerIndicationSigns[1], 0);
    EXPECT_FLOAT_EQ(stage.playerIndicationTimers[0], 8.0f);
}

// The empty name between the commas is dropped, so alfred becomes the second player and the count
// is 2. The carried slot of alfred with 10 life is replaced by a fresh max with 100.
TEST(PlayerSpawn, NamedPlayersStartFresh) {
    ScopedEnv players("VEXA_PLAYERS", "max,,alfred");
    HeadlessServices services;
    services.context.game.players[0] = {"alfred", "", 10, 0, 1, 1, true};
    Stage stage(services.context, "t");
    stage.description = gameplay::readStageDef(described(json::object()));
    stage.spawnPlayers();
    EXPECT_EQ(stage.world.playerCount, 2);
    EXPECT_EQ(stage.world.players[0].hero, "max");
    EXPECT_EQ(stage.world.players[0].life, 100);
    EXPECT_EQ(stage.world.players[1].hero, "alfred");
    EXPECT_EQ(stage.ownedHeroes.size(), 2u);
}

TEST(PlayerSpawn, AStartBehindAWallMoves) {
    // One player starts at x 9.5; a wall across x 9.8 cuts it off, its mirror 10.5 is free.
    LogCapture log;
    // The log capture has to exist before this line, since the constructor already spawns. The
    // mirrored place lies as far beyond the start point as the blocked one lies before it: 10 +
    // (10 - 9.5) = 10.5.
    Spawned mirrored(described(json::object(), json::array({wall(9.8, -5.0, 9.8, 5.0)})), 1);
    EXPECT_EQ(mirrored.xs(), std::vector<float>{10.5f});
    EXPECT_TRUE(log.contains("player spawn (9.50,0.00) is behind a wall: moved to (10.50,0.00)"));
}

TEST(PlayerSpawn, AllCandidatesBlockedGivesTheStartPoint) {
    HeadlessServices services;
    Stage stage(services.context, "t");
    // A tight box around S: every candidate lies outside it.
    stage.description = gameplay::readStageDef(described(
        json::object(), json::array({wall(9.9, -0.1, 10.1, -0.1), wall(10.1, -0.1, 10.1, 0.1), wall(10.1, 0.1, 9.9, 0.1),
                         wall(9.9, 0.1, 9.9, -0.1)})));
    LogCapture log;
    // The first argument is the start point, the second the wanted place. The fallback takes x and
    // z from the start point but keeps the wanted height, 0.3 instead of 0.1.
    const Vec3 moved = stage.unblockSpawn(Vec3{10.0f, 0.1f, 0.0f}, Vec3{8.0f, 0.3f, 1.0f});
    EXPECT_EQ(moved.x, 10.0f);
    EXPECT_EQ(moved.y, 0.3f);
    EXPECT_EQ(moved.z, 0.0f);
    EXPECT_TRUE(log.contains("player spawn (8.00,1.00) is behind a wall: moved to the start point"));
}

// The wall spans y 2 to 4. A path at 0.1 passes below it, but one at 1.5 is blocked although it
// runs under the wall's lower edge, so the check also covers some height above the path.
TEST(PlayerSpawn, WallsOnlyCountAtTheirHeight) {
    HeadlessServices services;
    Stage stage(services.context, "t");
    json high = wall(9.8, -5.0, 9.8, 5.0);
    high["y"] = {2.0, 4.0};
    stage.description = gameplay::readStageDef(described(json::object(), json::array({high})));
    EXPECT_TRUE(stage.pathClearOfWalls(Vec3{10.0f, 0.1f, 0.0f}, Vec3{9.0f, 0.1f, 0.0f}));
    EXPECT_FALSE(stage.pathClearOfWalls(Vec3{10.0f, 1.5f, 0.0f}, Vec3{9.0f, 1.5f, 0.0f}));
    // A path that ends on the wall's line does not cross it.
    EXPECT_TRUE(stage.pathClearOfWalls(Vec3{10.0f, 1.5f, 0.0f}, Vec3{9.8f, 1.5f, 0.0f}));
}

// The switch gives x and z. The line from (10, 0) to (3, 4) crosses the wall at x 9.8, yet the
// hero is not moved, so the wall check does not apply to a start set this way.
TEST(PlayerSpawn, TheHeroStartWinsOverTheWall) {
    ScopedEnv start("VEXA_HERO_START", "3,4");
    Spawned run(described({{"direction", 1.5}}, json::array({wall(9.8, -5.0, 9.8, 5.0)})), 1);
    ASSERT_EQ(run.stage.ownedHeroes.size(), 1u);
    const gameplay::Hero& hero = *run.stage.ownedHeroes[0];
    EXPECT_EQ(hero.position.x, 3.0f);
    EXPECT_EQ(hero.position.z, 4.0f);
    EXPECT_FLOAT_EQ(hero.position.y, 0.1f + hero.def().translationY);  // the hero stands its height up
}

// A slot's skin name, else the model's name with ".bmp", from the texture cache: for each of the
// pack's heroes the same texture a player joining later gets.
TEST(PlayerSpawn, TheHerosSkinIsTheSlotsOrItsModelsBmp) {
    struct Case {
        const char* hero;
        const char* skin;  // the slot's
        const char* expected;
    };
    const Case cases[] = {{"max", "", "max.bmp"},       {"alfred", "", "alfred.bmp"}, {"bruce", "", "bruce.bmp"},
                          {"lisa", "", "lisa.bmp"},     {"max", "max2.bmp", "max2.bmp"}};
    for (const Case& c : cases) {
        HeadlessServices services;
        services.context.game.playerCount = 1;
        services.context.game.players[0].hero = c.hero;
        services.context.game.players[0].skin = c.skin;
        Stage stage(services.context, "t");
        stage.description = gameplay::readStageDef(described(json::object()));
        stage.spawnPlayers();
        ASSERT_EQ(stage.ownedHeroes.size(), 1u) << c.hero;
        const gameplay::Hero& hero = *stage.ownedHeroes[0];
        gl::Texture* expected = services.context.textures->get(c.expected);
        // Without this check a missing texture could pass the next comparison as two null
        // pointers.
        ASSERT_TRUE(expected) << c.expected;
        // Comparing pointers works because the cache returns the same texture object for the same
        // name.
        EXPECT_EQ(hero.skin, expected) << c.hero << " " << c.skin;
        EXPECT_EQ(gameplay::spawnSkinName(stage.world.players[0], hero.def().model), gameplay::joinSkinName(stage.world.players[0]))
            << c.hero;
    }
    // The fallback name comes from the model, not from the hero: hero "x" with model "max.glb"
    // gives "max.bmp", the extension being replaced.
    EXPECT_EQ(gameplay::spawnSkinName(gameplay::PlayerSlot{"x", "", 100, 0, 3, 2, true, {}}, "max.glb"), "max.bmp");
}

}  // namespace
}  // namespace vexa::test
