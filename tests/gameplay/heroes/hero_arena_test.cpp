// The heroes in the pack's arena: max on the crate, walking off it
// and into the checkpoint's wall, and its blows drawn or not.
#include "gameplay/heroes/hero.h"
#include "render/fx/gfx_library.h"
#include "support/stage/headless_stage.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vexa::gameplay {
namespace {

test::HeadlessStage::Options arenaOptions() {
    test::HeadlessStage::Options o;
    o.stage = "arena";
    return o;
}

// The stage built by hand from the pack's arena, with its effect frames and a real max at the
// spawn on the crate.
struct Arena {
    Arena() : run(arenaOptions()) {
        Stage& s = *run;
        const nlohmann::json d =
            nlohmann::json::parse(test::readFile(test::packAssets() / "gamedata" / "stages" / "arena.json"));
        fx::readGfxLibrary(s.effects, d["gfx"], *run.services.context.textures);
        const Vec3 spawn = s.world.heroes[0]->position;
        s.ownedHeroes[0] = std::make_unique<Hero>(&s.world, s.characterCache.load("max"), nullptr, 0, spawn, 0.0f);
        s.world.heroes[0] = s.ownedHeroes[0].get();
    }
    Hero& hero() { return *run->world.heroes[0]; }
    // Holds the key for the frames given, from the next step on.
    void press(const std::string& key, int frames) {
        ASSERT_TRUE(run.services.input.addScriptedEvent("key:" + key + ":" + std::to_string(frames)));
    }
    test::HeadlessStage run;
};

TEST(HeroArena, TheCrateCarriesTheHeroWhichFallsOffItAndStopsAtTheWall) {
    Arena a;
    Hero& h = a.hero();
    a.run.step(60);  // the start phase and a settled guard on the crate
    const float ty = h.def().translationY;
    EXPECT_FLOAT_EQ(h.groundY, 0.5f + ty);
    EXPECT_FALSE(h.airborne);
    a.press("Left", 600);  // left walks toward +x under the arena's camera
    bool fell = false;
    for (int i = 0; i < 600; ++i) {
        a.run.step(1);
        fell |= h.airborne;
    }
    EXPECT_TRUE(fell);
    EXPECT_FLOAT_EQ(h.groundY, ty);
    EXPECT_FALSE(h.airborne);
    EXPECT_GT(h.pelvisPosition.x, 5.0f);
    EXPECT_LT(h.pelvisPosition.x, 6.0f);  // the checkpoint's wall across the room
}

// The blows' flashes, trails and dust, drawn every frame or never, leave the played state alike.
TEST(HeroArena, DrawingLeavesTheGameplayDigest) {
    const auto play = [](bool drawn) {
        Arena a;
        a.run.step(60);
        a.press("Left", 120);
        a.run.step(130);
        for (const char* key : {"S", "S", "D", "Space", "S"}) {
            a.press(key, 2);
            for (int i = 0; i < 40; ++i) {
                a.run.step(1);
                if (drawn) a.run.draw();
            }
        }
        return a.run.digest();
    };
    EXPECT_EQ(play(true), play(false));
}

}  // namespace
}  // namespace vexa::gameplay
