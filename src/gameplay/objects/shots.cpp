// Shots: missiles that explode, bullets that strike one character or ricochet with sparks, and
// bombs that bounce until they go off.
#include "gameplay/objects/weapons.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "gameplay/enemies/enemy.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/stage/stage_world.h"
#include "io/audio/audio.h"
#include "state/game_context.h"

#include <cmath>
#include <vector>

namespace vexa::gameplay {

namespace {

EnvSwitch traceBullets("VEXA_TRACE_BULLETS");

bool isBullet(int type) { return type == ShotMachineGun || type == ShotPistol; }

// The half turn that carries the mesh's +x onto d (unit): about the bisector of +x and d.
Mat4 facingAlong(const Vec3& d) {
    // For +x the bisector is +x itself, and a half turn about it would roll the mesh over, so no
    // turn is made.
    if (d.x == 1.0f && d.y == 0.0f && d.z == 0.0f) {
        return Mat4();
    }
    Vec3 h = Vec3{(d.x + 1.0f) * 0.5f, d.y * 0.5f, d.z * 0.5f}.normalized();
    if (h.x == 0.0f && h.y == 0.0f && h.z == 0.0f) {
        h = {0.0f, 1.0f, 0.0f};  // straight along -x the bisector vanishes: turn about +y
    }
    // A quaternion takes half the angle, so 1.5708 gives the half turn. For d along +z the axis is
    // halfway between +x and +z, and turning about it swaps the two.
    const float s = std::sin(1.5708f);
    return Mat4::fromRotationTranslation(Quat(std::cos(1.5708f), h.x * s, h.y * s, h.z * s), Vec3{});
}

// The callers pair range and scale so that the spread is 0.2 wide: 20 and 100 give -0.1 to 0.09 in
// steps of 0.01, while 80 and 400 give steps of 0.0025.
float jitter(uint32_t draw, uint32_t range, float scale) { return float(draw % range) / scale - 0.1f; }

}  // namespace

void Weapons::fire(int type, const Vec3& from, const Vec3& dir, float shooterFacing, int shooterPlayer) {
    // Beyond the limit a shot is dropped silently. The type check matters because type later
    // indexes the shot and sound tables.
    if (shots.size() >= kMaxShots || type < 0 || type >= kShotTypeCount || !world) {
        return;
    }
    Shot shot;
    shot.type = type;
    shot.shooterPlayer = shooterPlayer;
    shot.serial = ++shotCounter;
    shot.shooterFacing = shooterFacing;
    Vec3 d = dir.normalized();
    // Taken before the jitter, so the mesh faces the aimed direction while the shot flies along
    // the scattered one.
    shot.orientation = facingAlong(d);
    if (type == ShotMachineGun) {
        // Only the machine gun draws numbers here, always three in this order, which fixes how it
        // uses up the world's random sequence.
        const uint32_t r1 = world->nextRandom();
        const uint32_t r2 = world->nextRandom();
        const uint32_t r3 = world->nextRandom();
        d.x += jitter(r1, 20, 100.0f);
        d.y += jitter(r2, 40, 200.0f);
        d.z += jitter(r3, 80, 400.0f);
    }
    shot.muzzleFlash = isBullet(type);
    if (traceBullets.set()) {
        logInfo("bullet: type {} from ({:.3f},{:.3f},{:.3f}) dir ({:.3f},{:.3f},{:.3f})", type, from.x, from.y, from.z,
                d.x, d.y, d.z);
    }
    shot.pos = shot.start = from;
    shot.dir = d;
    shots.push_back(shot);
    if (world->context && world->context->audio) {
        world->context->audio->play(shotSounds[type], 0, 0, 0, false);
    }
    if (type == ShotMissile) {
        world->debugEvent("missile fired");
    }
}

void Weapons::playWallSound(int which) {
    if (world->context && world->context->audio) {
        world->context->audio->play(wallSounds[which], 0, 0, 0, false);
    }
}

// Moves one shot and returns true once it has ended. k scales the distance, while dt drives the
// age, the flash and the bomb's fall. Bombs bounce and end only by age; other shots end at the
// first hit.
bool Weapons::stepShot(Shot& shot, float dt, float k) {
    const bool bomb = shot.type == ShotBomb;
    const float step = k * kShotTypes[shot.type].speed;
    const Vec3 target = shot.pos + shot.dir * step;
    Vec3 move = shot.dir * step;
    bool hit = false;
    const StageGeometry& geometry = world->geometry;
    if (bomb) {
        // The bomb turns back at 0.6 of its horizontal speed and stays put for this step. Stopping
        // at the first section crossed matters, as a second reversal would send it on into the
        // wall.
        for (const int section : {SectionCheckpoint, SectionEnemyBodies, SectionHeroBodies}) {
            if (geometry.crossesWall(section, shot.pos, target, -1)) {
                shot.dir.x *= -0.6f;
                shot.dir.z *= -0.6f;
                playWallSound(2);
                move = {};
                break;
            }
        }
    } else {
        hit = geometry.crossesWall(SectionCheckpoint, shot.pos, target, -1);
    }
    const int floor = geometry.floorUnder(SectionCheckpoint, shot.pos);
    // With no floor below, height 0 serves as the ground.
    const float ground = floor >= 0 ? geometry.floors[floor].y : 0.0f;
    if (shot.pos.y + move.y < ground + 0.03f) {
        hit = true;
        if (bomb) {
            // A bomb falling at -0.5 rebounds at 0.3 and is set just above the floor. Rebounds of
            // 0.1 or less make no sound, so a settling bomb goes quiet.
            shot.dir = {shot.dir.x * 0.7f, shot.dir.y * -0.6f, shot.dir.z * 0.7f};
            shot.pos.y = ground + 0.06f;
            move = shot.dir * step;
            if (std::fabs(shot.dir.y) > 0.1f) {
                playWallSound(2);
            }
        } else {
            shot.pos.y += 0.7f;
        }
    }
    // Records contact with scenery apart from contact with characters; only the former makes a
    // bullet spark below.
    bool solid = hit;
    shot.pos = shot.pos + move;

    Blow blow;
    blow.count = 1;
    blow.sources[0] = shot.pos;
    blow.facing = shot.shooterFacing;
    blow.radius = 0.0f;
    // A bomb carries no power while it bounces; its real power is set when it goes off.
    blow.power = bomb ? 0 : kShotTypes[shot.type].power;
    blow.blowId = isBullet(shot.type) ? int32_t(world->nextRandom() % 1000) : 1999;
    blow.blood = isBullet(shot.type);
    if (isBullet(shot.type)) {
        shot.flashTime += dt;
        if (shot.flashTime > 0.08f) {
            shot.muzzleFlash = false;
        }
    }
    if (!bomb) {
        // Looping over a copy keeps the iteration valid if a hit changes the world's list.
        const std::vector<Enemy*> enemies = world->enemies;
        for (Enemy* enemy : enemies) {
            if (enemy->hit(blow) != 0) {
                hit = true;
                showShotLifeBar(shot.shooterPlayer, enemy);
            }
        }
        const std::vector<Hero*> heroes = world->heroes;
        for (Hero* hero : heroes) {
            // hit() stands first so that it is called even when hit is already true.
            hit = hero->hit(blow) != 0 || hit;
        }
    }
    if (world->services && world->services->hitProps(blow) != -1) {
        hit = solid = true;
        if (bomb) {
            shot.dir.x *= -0.8f;
            shot.dir.z *= -0.8f;
            playWallSound(2);
        }
    }
    shot.age += dt;
    // At age 3 any shot ends as if it had struck something solid.
    if (shot.age >= 3.0f) {
        hit = solid = true;
    }
    if (bomb) {
        // Applied after the move, so the fall shows from the next step on.
        shot.dir.y -= 1.2f * dt;
        if (shot.age < 3.0f) {
            return false;
        }
        blow.power = 10;
        explodeShot(shot, blow);
        return true;
    }
    if (!hit) {
        return false;
    }
    if (isBullet(shot.type)) {
        fx::ParticleEmitter* e = sparks.get();
        fx::ParticleEmitter::setPosition(e, shot.pos);
        if (solid) {
            // Sparks fly back the way the bullet came: x and z are reversed and y is kept.
            shot.dir.x = -shot.dir.x;
            shot.dir.z = -shot.dir.z;
            fx::ParticleEmitter::setDirection(e, shot.dir);
            fx::ParticleEmitter::emit(e, 3);
            // Advances the generator, then uses bit 16 of its state to pick wall sound 0 or 1;
            // bombs use 2.
            world->nextRandom();
            playWallSound(int((world->random >> 16) & 1u));
        }
    }
    if (shot.type == ShotMissile) {
        explodeShot(shot, blow);
    }
    return true;
}

// Reuses the caller's blow and keeps its power. Enemies and heroes in range are struck alike, with
// no exception for the shooter.
void Weapons::explodeShot(Shot& shot, Blow& blow) {
    blow.blowId = 1998;
    blow.radius = 0.3f;
    blow.blood = false;
    blow.count = 1;
    const float r2 = kShotTypes[shot.type].blastRadiusSq;
    const auto strike = [&](Character& c) {
        const Vec3 p = c.pelvisPosition;
        // Squared lengths are compared, which needs no root; a pelvis exactly on the radius is
        // spared.
        if ((p - shot.pos).lengthSquared() >= r2) {
            return false;
        }
        // The blow is placed on the victim and faces back towards the blast: a victim straight
        // along +z gets 0 + 3.1416, which points along -z.
        blow.sources[0] = p;
        blow.facing = std::atan2(p.x - shot.pos.x, p.z - shot.pos.z) + 3.1416f;
        return c.hit(blow) != 0;
    };
    const std::vector<Enemy*> enemies = world->enemies;
    for (Enemy* enemy : enemies) {
        if (strike(*enemy)) {
            showShotLifeBar(shot.shooterPlayer, enemy);
        }
    }
    const std::vector<Hero*> heroes = world->heroes;
    for (Hero* hero : heroes) {
        strike(*hero);
    }
    if (world->services) {
        world->services->explodeAt(0, shot.pos);
    }
}

}  // namespace vexa::gameplay
