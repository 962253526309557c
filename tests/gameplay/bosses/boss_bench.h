// The bosses' test bench: the enemies' arena with the pack's cj100, heroes that only stand and
// take blows, and stage services that keep every shot asked for.
#pragma once

#include "../enemies/enemy_arena.h"
#include "gameplay/bosses/cj100.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/stage/stage_services.h"

#include <functional>
#include <vector>

namespace vexa::gameplay {

// A hero that stands where it is put and takes every blow offered.
class StandingHero : public Hero {
public:
    using Hero::Hero;
    int hit(const Blow& b) override {
        ++hits;
        last = b;
        return 1;
    }
    int hits = 0;
    Blow last;
};

// The stage's services as far as the bosses use them: the shots are written down.
class ShotLog : public StageServices {
public:
    struct Shot {
        int type = 0;
        Vec3 from;
        Vec3 dir;
        float facing = 0.0f;
        int shooter = 0;
    };
    int hitProps(const Blow&) override { return -1; }
    int findPowerUp(const Vec3&) override { return -1; }
    int takePowerUp(int, Hero&) override { return 0; }
    int findWeapon(const Vec3&, WeaponInfo*, int) override { return -1; }
    int takeWeapon(int, Character&, const char*, WeaponInfo*) override { return -1; }
    void releaseWeapon(int, int, float, int, Character*) override {}
    int nearestWeapon(const Vec3&, Vec3*) override { return -1; }
    void fireShot(int type, const Vec3& from, const Vec3& dir, float facing, int shooter) override {
        shots.push_back({type, from, dir, facing, shooter});
    }
    void explodeAt(int, const Vec3&) override {}
    std::vector<Shot> shots;
};

struct BossBench {
    EnemyArena arena{0};
    ShotLog shots;

    BossBench() { arena.world().services = &shots; }

    // A cj100 added to the arena; behaviour 5 starts it waiting.
    Cj100& add(const Vec3& pos, float dir = 0.0f, int behaviour = 5) {
        Enemy& e = arena.add(pos, dir, nlohmann::json::object(), {}, behaviour, "cj100");
        Cj100* boss = dynamic_cast<Cj100*>(&e);
        EXPECT_NE(boss, nullptr);
        return *boss;
    }
    StandingHero& hero(int player, const Vec3& at, int life = 100) {
        Stage& s = *arena.stage;
        s.ownedHeroes.push_back(std::make_unique<StandingHero>(&s.world, nullptr, nullptr, player, at, 0.0f));
        Hero& h = *s.ownedHeroes.back();
        s.world.heroes.push_back(&h);
        h.pelvisPosition = at;
        h.life = life;
        return static_cast<StandingHero&>(h);
    }
    // Steps until the test holds or n steps have run; true when it held.
    bool stepUntil(const std::function<bool()>& test, int n) {
        for (int i = 0; i < n; ++i) {
            if (test()) return true;
            arena.step(1);
        }
        return test();
    }
    StageWorld& world() { return arena.world(); }
};

// A blow at the boss's pelvis from in front of it (or behind), with its own id.
inline Blow blowAtPelvis(const Enemy& e, int power, int id, bool fromBehind = false) {
    Blow b;
    b.power = power;
    b.blowId = id;
    b.count = 1;
    b.sources[0] = e.bonePosition(e.pelvisBone);
    b.facing = fromBehind ? e.facing : e.facing + 3.1416f;
    return b;
}

}  // namespace vexa::gameplay
