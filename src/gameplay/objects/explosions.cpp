// Explosions: a pair of flash sprites with the explosion sound, a growing shape of the stage's
// gfx slot and a burst of sparks; the flashes', shapes' and smokes' steps.
#include "core/base/log.h"
#include "gameplay/stage/stage.h"

#include <cmath>

namespace vexa::gameplay {

namespace {

constexpr int kFlashPairs = 8;    // the flash cursor's range: sets 0 to 8 take part
constexpr float kNoFloor = -1e30f;

// The line that says what lies under an explosion.
void logGround(const Vec3& p, bool floor, float ground) {
    if (floor) {
        logInfo("explosion at ({:.2f},{:.2f},{:.2f}): ground {:.2f} (the highest floor there)", p.x, p.y, p.z, ground);
    } else if (p.y >= 0.0f) {
        logInfo("explosion at ({:.2f},{:.2f},{:.2f}): no floor there, the ground at {:.2f}", p.x, p.y, p.z, ground);
    } else {
        logInfo("explosion at ({:.2f},{:.2f},{:.2f}): no floor there", p.x, p.y, p.z);
    }
}

}  // namespace

void Stage::explodeAt(int kind, const Vec3& p) {
    if (kind == 1) {
        addExplosionShape(p, false);
        return;
    }
    flashAt(p);
    addExplosionShape(p, true);
    sparkBurst(p, {0.0f, 6.0f, 0.0f}, 80);
}

void Stage::flashAt(const Vec3& p) {
    const int c = nextFlashSlot;
    flashSlots[c] = {true, 0.0f, p};
    fx::SpriteSet::setActive(flashSprites[c].get(), true);
    flashSlots[c + 1] = {true, 0.1f, {p.x + 0.3f, p.y + 0.4f, p.z + 0.3f}};
    fx::SpriteSet::setActive(flashSprites[c + 1].get(), true);
    nextFlashSlot = (c + 1) % kFlashPairs;
    world.playSound(SoundExplosion);
}

void Stage::sparkBurst(const Vec3& p, const Vec3& dir, int count) {
    fx::ParticleEmitter* sparks = sparkEmitters[size_t(nextSparkEmitter)].get();
    fx::ParticleEmitter::setPosition(sparks, p);
    fx::ParticleEmitter::setDirection(sparks, dir);
    fx::ParticleEmitter::emit(sparks, count);
    nextSparkEmitter = (nextSparkEmitter + 1) % 6;
}

void Stage::addExplosionShape(const Vec3& p, bool logged) {
    const float top = world.geometry.highestFloorTop(SectionCheckpoint, p.x, p.z, kNoFloor);
    const bool floor = top != kNoFloor;
    const float ground = floor ? top : (p.y >= 0.0f ? 0.0f : kNoFloor);
    gfxSlot.place(p, 0.0f, logged, ground);
    if (logged) {
        logGround(p, floor, ground);
    }
    world.debugEvent("explosion");  // a small one too: the picture and freeze hooks wait for any
}

void Stage::updateFlashes() {
    const float dt = world.worldDt;
    gfxSlot.ageInstances(dt, world.k);
    for (int i = 0; i < 10; ++i) {
        FlashSlot& flash = flashSlots[i];
        if (!flash.inUse) {
            continue;
        }
        fx::SpriteSet::setTime(flashSprites[i].get(), flash.time, flash.position);
        flash.time += dt;
        if (flash.time > 0.8f) {
            flash = FlashSlot{};
            fx::SpriteSet::setActive(flashSprites[i].get(), false);
        }
    }
}

void Stage::updateSmokes() {
    for (size_t i = 0; i < smokes.size() && i < smokeTimes.size() && i < smokePositions.size(); ++i) {
        fx::SpriteSet::setTime(smokes[i].get(), smokeTimes[i], smokePositions[i]);
        smokeTimes[i] += world.worldDt;
        if (smokeTimes[i] > 0.8f) {
            smokeTimes[i] = 0.0f;
        }
    }
}

}  // namespace vexa::gameplay
