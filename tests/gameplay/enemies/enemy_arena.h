// The enemies' test bench: the pack's enemy_arena stage on the headless services, with enemies
// made from the pack's thug (or its flat-footed twin) and stepped after the stage's own step.
#pragma once

#include "gameplay/enemies/enemy.h"
#include "support/stage/headless_stage.h"
#include "support/stage/plain_enemy.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vexa::gameplay {

struct EnemyArena {
    test::HeadlessStage stage;

    explicit EnemyArena(int players = 1, const std::string& stageName = "enemy_arena");
    // Changes made to the description of every enemy added after it is set.
    std::function<void(CharacterDef&)> editDef;

    // The character's assets with some "features" keys replaced and extra clips (name, motion,
    // start, end) added to its clip table; the thug without its parry and counter-reaction.
    struct Clip {
        std::string name;
        std::string motion;
        float start = 0.0f;
        float end = 1.0f;
    };
    std::shared_ptr<CharacterAssets> assets(const std::string& name, const nlohmann::json& features,
                                            const std::vector<Clip>& clips, const std::vector<AttackDef>& attacks);
    // Adds an enemy to the stage's lists. Behaviour 1 starts the thug waiting.
    Enemy& add(const Vec3& pos, float dir = 0.0f, const nlohmann::json& features = nlohmann::json::object(),
               const std::vector<Clip>& clips = {}, int behaviour = 1, const std::string& name = "thug",
               const std::vector<AttackDef>& attacks = {});
    // n steps of 1/80 s: the world's clocks, then every enemy's update in list order.
    void step(int n = 1);
    Hero& hero(int i = 0) { return *stage->world.heroes[size_t(i)]; }
    StageWorld& world() { return stage->world; }
};


// A collision box of the geometry (bottom y, height).
namespace arena_detail {

inline test::HeadlessStage::Options arenaOptions(int players, const std::string& stageName) {
    test::HeadlessStage::Options o;
    o.stage = stageName;
    o.players = players;
    return o;
}

}  // namespace arena_detail

inline EnemyArena::EnemyArena(int players, const std::string& stageName)
    : stage(arena_detail::arenaOptions(players, stageName)) {}

inline std::shared_ptr<CharacterAssets> EnemyArena::assets(const std::string& name, const nlohmann::json& features,
                                                    const std::vector<Clip>& clips,
                                                    const std::vector<AttackDef>& attacks) {
    const auto base = stage->characterCache.load(name);
    EXPECT_TRUE(base);
    auto def = std::make_shared<CharacterDef>(*base->def);
    // The pack's thug parries light blows and answers a run of hits; on this bench it is the
    // plain enemy every blow lands on, and a test that wants either block gives it itself.
    if (name == "thug") test::dropGuard(*def);
    for (const auto& [key, value] : features.items()) def->features[key] = value;
    for (const Clip& c : clips) def->anims[c.name] = AnimDef{c.motion, c.start, c.end, c.start, c.end};
    if (editDef) editDef(*def);
    for (const AttackDef& a : attacks) def->ai.attacks.push_back(a);
    auto a = std::make_shared<CharacterAssets>(*base);
    a->def = def;
    return a;
}

inline Enemy& EnemyArena::add(const Vec3& pos, float dir, const nlohmann::json& features, const std::vector<Clip>& clips,
                       int behaviour, const std::string& name, const std::vector<AttackDef>& attacks) {
    EnemySpawn spawn;
    spawn.pos = pos;
    spawn.dir = dir;
    spawn.life = 60;
    spawn.behaviour = behaviour;
    stage->ownedEnemies.push_back(makeEnemy(&stage->world, assets(name, features, clips, attacks), nullptr, spawn));
    stage->world.enemies.push_back(stage->ownedEnemies.back().get());
    return *stage->ownedEnemies.back();
}

inline void EnemyArena::step(int n) {
    for (int i = 0; i < n; ++i) {
        // The world's clocks as the stage step sets them; the enemies alone are stepped, so no
        // wave, director or corpse step changes the lists under the test.
        StageWorld& w = stage->world;
        w.worldDt = 0.0125f;
        w.k = 1.0f;
        w.stageClock += w.worldDt;
        const std::vector<Enemy*> list = stage->world.enemies;
        for (Enemy* e : list) e->update();
    }
}

inline void addBox(StageWorld& world, float cx, float cz, float halfX, float halfZ, float y, float height) {
    StageGeometry& g = world.geometry;
    CollisionBox& b = g.boxes[g.boxCount];
    b.cx = cx;
    b.cz = cz;
    b.halfX = halfX;
    b.halfZ = halfZ;
    b.y = y;
    b.height = height;
    b.id = g.boxCount++;
}

}  // namespace vexa::gameplay
