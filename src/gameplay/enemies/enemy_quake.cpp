// The ground quake of a heavy landing: the camera shakes, the fall sound plays and a low blow
// strikes at the feet of every hero and enemy on this enemy's floor.
#include "gameplay/enemies/enemy.h"

#include "gameplay/heroes/hero.h"

namespace vexa::gameplay {

void Enemy::quake(const AttackProfile& profile) {
    const QuakeProfile& q = profile.quake;
    // A shake already running is left to finish; no second sound on top of it.
    if (!(world->shakeTime > 0.0f)) {
        world->shakeTime = q.shake;
        world->playSound(SoundFall);
    }
    Blow b;
    b.power = q.power;
    b.blowId = q.blowId;
    b.count = 1;
    b.radius = q.toleranceSq;
    b.facing = facing;
    b.blood = false;
    const auto atFeetOf = [&](const Character& c) { b.sources[0] = {c.pelvisPosition.x, groundY, c.pelvisPosition.z}; };
    const std::vector<Hero*> heroes = world->heroes;
    for (Hero* h : heroes) {
        atFeetOf(*h);
        h->hit(b);
    }
    const std::vector<Enemy*> enemies = world->enemies;
    for (Enemy* e : enemies) {
        if (e == this && q.excludeSelf)
            continue;
        atFeetOf(*e);
        if (e == this) {
            // The quake runs inside this enemy's step, where its bones stand about the origin: the
            // blow on itself is measured where the enemy stands, as it is for the others.
            atPlacement([&] { hit(b); });
        } else {
            e->hit(b);
        }
    }
    logEnemyEvent("enemy {} quake", def());
}

}  // namespace vexa::gameplay
