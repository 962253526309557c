// Weapons: one world step of every item by its state (lying, vanishing, flying, held, falling),
// then the shots.
#include "gameplay/objects/weapons.h"

#include "gameplay/enemies/enemy.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/stage/stage_world.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vexa::gameplay {

namespace {

constexpr float kPi = 3.1416f;
constexpr float kTwoPi = 6.2832f;
constexpr float kHalfPi = 1.5708f;
constexpr float kPulseCycle = 0.6f;

void setTranslation(Mat4& m, const Vec3& t) {
    m.m[12] = t.x, m.m[13] = t.y, m.m[14] = t.z;
}

// Ry(-heading) x Rx(spin), optionally x Rz(pi/2) (the guns), at pos.
Mat4 tumbling(const WeaponItem& item, bool gunTurn) {
    Mat4 m = Mat4::rotation({0, 1, 0}, -item.heading) * Mat4::rotation({1, 0, 0}, item.spin);
    if (gunTurn) {
        m = m * Mat4::rotation({0, 0, 1}, kHalfPi);
    }
    // Written after the rotations are multiplied, so the item turns about its own origin and the
    // position is not rotated.
    setTranslation(m, item.pos);
    return m;
}

// A falling item's roll settles toward lying flat (0 or pi).
void settleSpin(float& spin, float step) {
    // The exact comparisons hold because the branches below end by assigning or clamping to
    // precisely 0 or kPi.
    if (spin == 0.0f || spin == kPi) {
        return;
    }
    // The roll takes the shorter way to a flat side: 5.0 rises to a full turn and becomes 0, 4.0
    // falls to pi, 2.0 rises to pi and 1.0 falls to 0. Clamping stops a large step from
    // overshooting and swinging back.
    if (spin > 3.0f * kHalfPi) {
        spin += step;
        if (spin >= kTwoPi) spin = 0.0f;
    } else if (spin > kPi) {
        spin = std::max(spin - step, kPi);
    } else if (spin > kHalfPi) {
        spin = std::min(spin + step, kPi);
    } else if (spin > 0.0f) {
        spin = std::max(spin - step, 0.0f);
    }
}

// The caller spends the use and sets the lying state first, since this either leaves that state or
// replaces it. An item starting with 3 uses and losing them by landings alone stays after two and
// vanishes at the third.
void landOrVanish(WeaponItem& item) {
    if (item.usesLeft > 0) {
        item.marked = true;
    } else {
        item.state = WeaponVanishing;
        item.vanishTime = 0.0f;
    }
}

}  // namespace

// The height at which an item rests, 0.15 above the floor. Where no floor is found the floor
// counts as 0, so the item rests at 0.15.
float Weapons::groundUnder(const Vec3& p) const {
    const int floor = world->geometry.floorUnder(SectionCheckpoint, p);
    return (floor >= 0 ? world->geometry.floors[floor].y : 0.0f) + 0.15f;
}

void Weapons::update() {
    if (!world) {
        return;
    }
    const float dt = world->worldDt;
    const float k = world->k;
    // The lists never pass their caps (reserved at construction), so a blow's side effects
    // (a broken prop laying a weapon) never move the element being stepped.
    for (size_t i = 0; i < items.size();) {
        if (stepItem(items[i], dt, k)) {
            items[i] = items.back();  // the moved item is stepped next
            items.pop_back();
            continue;
        }
        ++i;
    }
    for (size_t i = 0; i < shots.size();) {
        if (stepShot(shots[i], dt, k)) {
            shots[i] = shots.back();
            shots.pop_back();
            continue;
        }
        ++i;
    }
    fx::ParticleEmitter::update(sparks.get(), dt);
}

// Timers advance by dt in seconds, while movement and roll scale with the reference step factor k.
// The vanishing state is the one that can return true, so an item fades before it leaves the list.
bool Weapons::stepItem(WeaponItem& item, float dt, float k) {
    switch (item.state) {
    case WeaponLying: {
        const float ground = groundUnder(item.pos);
        if (item.pos.y > ground) {
            const float before = item.pos.y;
            item.pos.y -= item.fallSpeed * k;
            if (item.pos.y <= ground) {
                item.pos.y = ground;
                item.fallSpeed = 0.0f;
            } else {
                item.fallSpeed += 0.002f * k;
            }
            // The matrix is shifted by the distance actually moved, which keeps the item's
            // orientation. With ground 0.15, height 0.16, speed 0.02 and k 1, the position is
            // clamped to 0.15 and the matrix sinks by 0.01, not 0.02.
            item.transform.m[13] += item.pos.y - before;
        }
        if (item.lyingTime < 120.0f) {
            item.lyingTime += dt;
            if (item.lyingTime >= 120.0f) {  // reaching 120 exactly would otherwise never expire
                item.state = WeaponVanishing;
                item.vanishTime = 0.0f;
            }
        }
        item.pulse += dt;
        if (item.pulse >= kPulseCycle) {
            item.pulse = 0.0f;
        }
        return false;
    }
    case WeaponVanishing:
        item.vanishTime += dt;
        return item.vanishTime > 0.5f;
    case WeaponFlying:
        flyItem(item, dt, k);
        return false;
    case WeaponHeld:
        if (item.holder) {
            item.transform = item.holder->boneMatrix(item.holderBone);
        }
        return false;
    case WeaponFalling: {
        item.transform = tumbling(item, false);
        settleSpin(item.spin, 0.15f * k);
        const float ground = groundUnder(item.pos);
        if (item.pos.y > ground) {
            item.pos.y -= item.fallSpeed * k;
            item.fallSpeed += 0.002f * k;
        } else {
            item.pos.y = ground;
            item.state = WeaponLying;
            // Starts the 120 s limit that the lying state counts; an item still at the default 120
            // skips that count.
            item.lyingTime = 0.0f;
            item.fallSpeed = 0.0f;
            item.holder = nullptr;
            item.usesLeft -= 1;
            landOrVanish(item);
        }
        return false;
    }
    }
    return false;
}

void Weapons::flyItem(WeaponItem& item, float dt, float k) {
    item.transform = tumbling(item, item.type == 6 || item.type == 7);
    // About 21 reference steps make a full turn. Taking off a turn keeps the roll in the range
    // that settleSpin divides into quarters.
    item.spin += 0.3f * k;
    if (item.spin >= kTwoPi) {
        item.spin -= kTwoPi;
    }
    Vec3 to = item.pos + item.throwDir * (0.1f * k);
    // Tests the whole path of this step, not just its end, so a wall thinner than the step still
    // counts.
    bool hit = world->geometry.segmentBlockedByWall(SectionCheckpoint, item.pos, to, -1);
    item.pos = to;

    Blow blow;
    blow.power = kWeaponTypes[item.type].thrownPower;
    blow.blowId = 0;
    blow.count = 1;
    blow.sources[0] = item.pos;
    blow.facing = item.heading;
    blow.radius = 0.0f;
    blow.blood = item.type == 3 || item.type == 4;
    Character* thrower = item.holder;
    // The loop runs over a copy because hit may lead to changes in the world's list, which would
    // invalidate the iteration.
    const std::vector<Enemy*> enemies = world->enemies;
    for (Enemy* enemy : enemies) {
        // The thrower is passed over. The loop goes on after a hit, so one item can strike several
        // characters in the same step.
        if (enemy != thrower && enemy->hit(blow) != 0) {
            hit = true;
            // The cast to Hero relies on this isHero test.
            if (thrower && thrower->isHero()) {
                showShotLifeBar(static_cast<Hero*>(thrower)->player, enemy);
            }
        }
    }
    const std::vector<Hero*> heroes = world->heroes;
    for (Hero* hero : heroes) {
        if (hero != thrower && hero->hit(blow) != 0) {
            hit = true;
        }
    }
    const int prop = world->services ? world->services->hitProps(blow) : -1;
    // Leaving the flying state ends the blows, as falling items deal none. The holder stays set
    // until the landing clears it.
    if (prop != -1 || hit) {
        item.state = WeaponFalling;
        item.fallSpeed = 0.0f;
    }
    item.flightTime += dt;
    // Checked last, so a throw that reaches 3 s vanishes even if it struck something in this same
    // step.
    if (item.flightTime >= 3.0f) {
        item.state = WeaponVanishing;
        item.vanishTime = 0.0f;
    }
}

}  // namespace vexa::gameplay
