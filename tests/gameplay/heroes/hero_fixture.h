// What the hero tests share: a stage world on the headless services with the pack's heroes, their
// descriptions with one "features" key changed, enemies placed by hand and a small effects
// library.
#pragma once

#include "gameplay/characters/character_assets.h"
#include "gameplay/enemies/enemy.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/stage/stage_world.h"
#include "render/fx/gfx_library.h"
#include "support/stage/headless_services.h"
#include "support/test_support.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vexa::test {

class HeroWorld {
public:
    explicit HeroWorld(const HeadlessServices::Options& options = {});
    ~HeroWorld();

    // The pack's character through the cache.
    std::shared_ptr<gameplay::CharacterAssets> pack(const std::string& name);
    // A copy of the pack's description with one edit, on the pack's model.
    std::shared_ptr<gameplay::CharacterAssets> variant(const std::string& name,
                                                       const std::function<void(gameplay::CharacterDef&)>& edit);
    // The same with one "features" key set.
    std::shared_ptr<gameplay::CharacterAssets> withFeature(const std::string& name, const std::string& key,
                                                           const nlohmann::json& value);

    // A hero of player 0 at the origin, listed among the world's heroes.
    gameplay::Hero& hero(std::shared_ptr<gameplay::CharacterAssets> assets, const Vec3& start = {0, 0, 0},
                         float facing = 0.0f, int player = 0);
    // A thug with its pelvis placed at p, listed among the world's enemies.
    gameplay::Enemy& enemyAt(const Vec3& p);
    // Turns on an effects library with one frame for every effect type.
    void useEffects();
    // A floor at y 0 and the top of a crate 1 m wide and 0.5 m high centred at the origin.
    void floorAndCrate();

    // n steps of dt: the hero's own step, as the stage's actors step calls it.
    void step(gameplay::Hero& h, int n, float dt = 0.0125f);

    HeadlessServices services;
    gameplay::StageWorld world;
    gameplay::CharacterCache cache;
    fx::GfxLibrary effects;
    std::vector<std::unique_ptr<gameplay::Hero>> heroes;
    std::vector<std::unique_ptr<gameplay::Enemy>> enemies;
    PlayerInput input;  // the scripted input of player 0's hero
};

}  // namespace vexa::test
