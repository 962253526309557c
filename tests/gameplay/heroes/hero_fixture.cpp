/*
 * Sets up the stage world in which hero tests run. The fixture owns heroes and enemies, while the
 * world lists them by raw pointer, so both sides have to change together. Descriptions are edited
 * on copies, which leaves the loaded character as it was for later calls. Time moves only through
 * step, which sets the world's clocks and then updates the one hero it is given.
 */
#include "hero_fixture.h"

#include "gameplay/characters/character_def.h"

#include <gtest/gtest.h>

namespace vexa::test {

using namespace vexa::gameplay;

HeroWorld::HeroWorld(const HeadlessServices::Options& options)
    : services(options), world(&services.context), cache(services.context) {
    for (int i = 0; i < kStageSoundCount; ++i) {
        world.sounds[i] = soundIdByName(services.context, kStageSoundFiles[i]);
    }
    // The world keeps this address, so a test steers the hero by writing to input between steps.
    world.playerInputs[0] = &input;
}

HeroWorld::~HeroWorld() {
    // The raw pointers go first, so the world never lists a destroyed character.
    world.heroes.clear();
    world.enemies.clear();
    heroes.clear();
    enemies.clear();
}

std::shared_ptr<CharacterAssets> HeroWorld::pack(const std::string& name) {
    auto a = cache.load(name);
    EXPECT_TRUE(a) << name;
    return a;
}

std::shared_ptr<CharacterAssets> HeroWorld::variant(const std::string& name,
                                                    const std::function<void(CharacterDef&)>& edit) {
    auto base = pack(name);
    auto a = std::make_shared<CharacterAssets>(*base);
    // Copying the assets still shares the description, so it needs a copy of its own before the
    // edit.
    auto def = std::make_shared<CharacterDef>(*base->def);
    edit(*def);
    a->def = def;
    // The flag was copied from the base, but the description it stood for has changed.
    a->clipsAnalysed = false;
    return a;
}

std::shared_ptr<CharacterAssets> HeroWorld::withFeature(const std::string& name, const std::string& key,
                                                        const nlohmann::json& value) {
    return variant(name, [&](CharacterDef& d) { d.features[key] = value; });
}

Hero& HeroWorld::hero(std::shared_ptr<CharacterAssets> assets, const Vec3& start, float facing, int player) {
    heroes.push_back(std::make_unique<Hero>(&world, std::move(assets), nullptr, player, start, facing));
    world.heroes.push_back(heroes.back().get());
    return *heroes.back();
}

Enemy& HeroWorld::enemyAt(const Vec3& p) {
    EnemySpawn spawn;
    spawn.pos = p;
    enemies.push_back(makeEnemy(&world, pack("thug"), nullptr, spawn));
    // step never updates enemies, so the pelvis is placed by hand.
    enemies.back()->pelvisPosition = p;
    world.enemies.push_back(enemies.back().get());
    return *enemies.back();
}

void HeroWorld::useEffects() {
    for (auto& frames : effects.effects) {
        frames.assign(1, fx::SpriteFrame{});
    }
    world.effects = &effects;
}

void HeroWorld::floorAndCrate() {
    StageGeometry& g = world.geometry;
    StageGeometry::makeFloor(g.floors[0], -1, -5, -5, 5, -5, 5, 5, -5, 5, 0.0f);
    StageGeometry::makeFloor(g.floors[1], 7, -0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f, 0.5f);
    g.floorCount = 2;
    g.floorLists[SectionCheckpoint][0] = 0;
    g.floorLists[SectionCheckpoint][1] = 1;
    g.floorListCount[SectionCheckpoint] = 2;
}

void HeroWorld::step(Hero& h, int n, float dt) {
    for (int i = 0; i < n; ++i) {
        world.worldDt = dt;
        // k measures dt in steps of 0.0125 s: the default gives 1, 0.025 gives 2.
        world.k = dt / 0.0125f;
        world.stageClock += dt;
        h.update();
    }
}

}  // namespace vexa::test
