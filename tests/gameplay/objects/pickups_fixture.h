// Shared helpers of the power-up, weapon and shot tests: a headless stage1 whose power-ups and
// weapons are loaded from the pack, and characters that record the blows they are offered.
#pragma once

#include "objects_fixture.h"

#include <memory>
#include <vector>

namespace vexa::test {

// An enemy that takes every blow (answer 1) and keeps it.
class StruckEnemy : public gameplay::Enemy {
public:
    using Enemy::Enemy;
    int hit(const gameplay::Blow& blow) override {
        blows.push_back(blow);
        return 1;
    }
    std::vector<gameplay::Blow> blows;
};

// A hero that takes every blow (answer 1) and keeps it.
class StruckHero : public gameplay::Hero {
public:
    using Hero::Hero;
    int hit(const gameplay::Blow& blow) override {
        blows.push_back(blow);
        return 1;
    }
    std::vector<gameplay::Blow> blows;
};

struct Pickups {
    // The stage's hero is the pack's max, whose hand can hold a weapon.
    explicit Pickups(bool props = false) {
        if (props) {
            setUpScene(run);
        }
        auto max = run->characterCache.load("max");
        EXPECT_TRUE(max);
        const Vec3 start = run->world.heroes.front()->position;
        run->ownedHeroes.front() = std::make_unique<gameplay::Hero>(&run->world, max, nullptr, 0, start, 0.0f);
        run->world.heroes.front() = run->ownedHeroes.front().get();
        EXPECT_TRUE(run->powerUps.load(run.services.context));
        EXPECT_TRUE(run->weapons.load(run.services.context, run->world));
    }

    gameplay::Hero& hero() { return *run->world.heroes.front(); }

    // An enemy without a model standing at p (its pelvis there too), in the stage's lists.
    StruckEnemy& addEnemy(const Vec3& p) {
        gameplay::EnemySpawn spawn;
        spawn.pos = p;
        auto enemy = std::make_unique<StruckEnemy>(&run->world, nullptr, nullptr, spawn);
        enemy->pelvisPosition = p;
        StruckEnemy& e = *enemy;
        run->world.enemies.push_back(enemy.get());
        run->ownedEnemies.push_back(std::move(enemy));
        return e;
    }
    // A hero without a model standing at p, in the heroes list.
    StruckHero& addHero(const Vec3& p, int player = 1) {
        extraHeroes.push_back(std::make_unique<StruckHero>(&run->world, nullptr, nullptr, player, p, 0.0f));
        StruckHero& h = *extraHeroes.back();
        h.pelvisPosition = p;
        run->world.heroes.push_back(&h);
        return h;
    }
    // n world steps of dt seconds of the weapons block alone.
    void stepWeapons(int n, float dt = 0.0125f) {
        run->world.worldDt = dt;
        run->world.k = dt / 0.0125f;
        for (int i = 0; i < n; ++i) {
            run->weapons.update();
        }
    }
    int sounds(const char* file) const {
        int n = 0;
        for (const Audio::Call& call : run.services.audio.calls()) {
            n += call.what == "play" && call.sound == file;
        }
        return n;
    }

    HeadlessStage run;
    std::vector<std::unique_ptr<StruckHero>> extraHeroes;
};

}  // namespace vexa::test
