// The combo tests' bench: the pack's enemy arena on the headless services, the pack's max (its
// description edited by the test) as player 1 under a scripted input, and targets placed ahead
// of him. A table target answers every blow from the test's rule and remembers what it was
// offered; a real thug can stand in its place.
#pragma once

#include "gameplay/enemies/enemy.h"
#include "gameplay/heroes/hero.h"
#include "support/stage/headless_stage.h"
#include "support/stage/plain_enemy.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace vexa::gameplay {

// The arena's step in seconds, the game's 80 steps a second.
inline constexpr float kDt = 0.0125f;
// The edit of max's description that turns his finisher off.
inline const nlohmann::json kNoFinisher = {{"finisher", {{"enabled", false}}}};

// What a target was offered, with the hero's row, blow and combo time at that moment.
struct Offer {
    Blow blow;
    int answer = 0;
    int row = -1;
    int rowBlow = -1;
    float comboTime = 0.0f;
};

// A target that stands still and answers from the test's rule; a repeat of the id it last took
// answers 0.
class TableTarget : public Enemy {
public:
    using Enemy::Enemy;
    void update() override {}
    int take(const TakeRequest&) override { return 0; }  // never held: the hero only strikes it
    int hit(const Blow& b) override {
        const int answer = b.blowId == lastTaken ? 0 : rule(b);
        if (answer != 0) {
            lastTaken = b.blowId;
        }
        offers.push_back({b, answer, hero ? hero->combo : -1,
                          hero && hero->combo >= 0 ? hero->comboRowState[hero->combo].blow : -1,
                          hero ? hero->comboTime : 0.0f});
        return answer;
    }
    // The ids it took, each once, in the order it first took them.
    std::vector<int> takenIds() const {
        std::vector<int> ids;
        for (const Offer& o : offers) {
            if (o.answer != 0 && std::find(ids.begin(), ids.end(), o.blow.blowId) == ids.end()) {
                ids.push_back(o.blow.blowId);
            }
        }
        return ids;
    }

    std::function<int(const Blow&)> rule = [](const Blow&) { return 1; };
    int lastTaken = -1000000;
    const Hero* hero = nullptr;
    std::vector<Offer> offers;
};

// A table target of the pack's thug standing at p on the stage, watching the hero's rows.
inline TableTarget& addTableTarget(test::HeadlessStage& stage, const Hero* hero, const Vec3& p) {
    EnemySpawn spawn;
    spawn.pos = p;
    spawn.life = 60;
    auto t = std::make_unique<TableTarget>(&stage->world, stage->characterCache.load("thug"), nullptr, spawn);
    t->pelvisPosition.x = spawn.pos.x;
    t->pelvisPosition.z = spawn.pos.z;
    t->hero = hero;
    TableTarget& out = *t;
    stage->ownedEnemies.push_back(std::move(t));
    stage->world.enemies.push_back(&out);
    return out;
}

struct ComboArena {
    test::HeadlessStage stage;
    PlayerInput input;
    Hero* hero = nullptr;

    // Max (or the hero named) with his description edited (features keys replaced, then the edit).
    explicit ComboArena(const nlohmann::json& features = nlohmann::json::object(),
                        const std::function<void(CharacterDef&)>& edit = {},
                        const test::HeadlessStage::Options& options = arenaOptions(), const char* name = "max")
        : stage(options) {
        StageWorld& w = world();
        for (auto& frames : stage->effects.effects) {
            frames.assign(1, fx::SpriteFrame{});  // one frame per effect: trails and flashes are built
        }
        const auto base = stage->characterCache.load(name);
        EXPECT_TRUE(base);
        auto def = std::make_shared<CharacterDef>(*base->def);
        for (const auto& [key, value] : features.items()) {
            def->features[key] = value;
        }
        if (edit) {
            edit(*def);
        }
        auto assets = std::make_shared<CharacterAssets>(*base);
        assets->def = def;
        assets->clipsAnalysed = false;
        stage->ownedHeroes[0] = std::make_unique<Hero>(&w, assets, nullptr, 0, Vec3{0, 0, 0}, 0.0f);
        hero = stage->ownedHeroes[0].get();
        w.heroes[0] = hero;
        w.playerInputs[0] = &input;
    }

    static test::HeadlessStage::Options arenaOptions() {
        test::HeadlessStage::Options o;
        o.stage = "enemy_arena";
        return o;
    }
    // The heroes' own test stage, with its crate, barrel, weapons and power-up.
    static test::HeadlessStage::Options heroArenaOptions() {
        test::HeadlessStage::Options o;
        o.stage = "arena";
        return o;
    }

    StageWorld& world() { return stage->world; }

    // Where a target at that squared distance straight ahead of the hero's pelvis stands
    // (facing 0 looks along -z).
    Vec3 ahead(float distSq) const {
        const Vec3 p = hero->pelvisPosition;
        return {p.x, 0.0f, p.z - std::sqrt(distSq)};
    }
    // A table target there.
    TableTarget& target(float distSq = 0.64f) { return addTableTarget(stage, hero, ahead(distSq)); }
    // A real thug there, facing the hero: the plain one unless it keeps its parry and counter.
    Enemy& thug(float distSq = 0.64f, bool guarded = false) {
        const auto assets = stage->characterCache.load("thug");
        return stage.placeEnemy(guarded ? assets : test::unguarded(assets), ahead(distSq), 3.1416f);
    }

    // n steps of 1/80 s: the world's clocks, the hero's step, then every enemy's.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            StageWorld& w = world();
            w.worldDt = 0.0125f;
            w.k = 1.0f;
            w.stageClock += w.worldDt;
            hero->update();
            const std::vector<Enemy*> list = w.enemies;
            for (Enemy* e : list) {
                e->update();
            }
        }
    }
    // A button down for one step and up for the next.
    void press(bool PlayerInput::*button) {
        input.*button = true;
        step();
        input.*button = false;
        step();
    }
    // Steps until the hero's combo time has reached t (at most 400 steps).
    void until(float t) {
        for (int i = 0; i < 400 && hero->combo >= 0 && hero->comboTime < t; ++i) {
            step();
        }
    }
    // On guard long enough for a press to start a row.
    void settle() { step(20); }
};

// The model's hits taken away: every blow hits in its own window, from its hit to the row's end.
inline void withoutHits(Hero& h) {
    h.hits.clear();
    h.Character::extraHits.clear();
}

}  // namespace vexa::gameplay
