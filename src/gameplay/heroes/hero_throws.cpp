// The hero's throws: the start of a throw, and every step of Taking: the throw clip (the
// jump-slam's waits in the air and lands), the enemy kept held until the moment of the throw,
// the throw itself, its spark and the thrown body's blow on the other enemies, and the end.
#include "gameplay/heroes/hero.h"

#include "core/base/log.h"
#include "gameplay/characters/heading.h"
#include "gameplay/enemies/enemy.h"

#include <algorithm>
#include <string>

namespace vexa::gameplay {

void Hero::startThrow(int type) {
    status = HeroTaking;
    throwType = type;
    const int clip = clipIds[ClipGuardHeldBack + type];
    clipInfo(clip).runTime = clipInfo(clip).start;
    sinceHit = def().hurt.unhitTime * 0.5f;
    addScore(int(constant("takingpower", 18.0f) * 8.0f));
    playVoice(3);
    logInfo("hero throws (type {})", type);
}

// One step of the throw clip; true once it has ended. The jump-slam's clip waits at its hit
// time while the body is in the air and starts the fall from there.
bool Hero::advanceThrowClip(ClipInfo& c) {
    const float dt = world->worldDt;
    if (throwType != 5) {
        if (throws.endBeforeAdvance) {
            if (c.runTime >= c.end) return true;
            c.runTime += dt;
            return false;
        }
        c.runTime += dt;
        return c.runTime >= c.end;
    }
    if (c.runTime > c.end) return true;
    const bool clip = heightFromClip;
    const float body = clip ? position.y : pelvisPosition.y + footOffset;
    const float floor = clip ? groundY - restLowestBody + def().translationY : groundY;
    const bool high = body >= floor + 0.2f;
    if (c.runTime < c.hitTime || body < floor + 0.15f) c.runTime += dt;
    if (c.runTime >= c.hitTime && c.runTime < c.hitTime + 0.15f) {
        if (world->shakeTime <= 0.0f) world->shakeTime = 0.2f;
        if (fxTime >= 0.35f) {
            startLandingDust();
            world->playSound(SoundFall);
        }
    }
    if (c.runTime >= c.hitTime && high && !fallStarted) {
        fallStarted = true;
        fallSpeed0 = constant("jumptakingfallspeed", -8.31f);
        fallTime = 0.0f;
        fallStartY = position.y;
    }
    return false;
}

void Hero::endThrow() {
    if (throwType == 5) logInfo("hero {} jump-slam ended", def().id);
    throwExtraHitDone = false;
    fallStarted = false;
    absorbRootMotion();
    blendProgress = 1.0f;
    status = HeroWaiting;
    idleLoops = 0;
    const int guard = clipIds[ClipGuard];
    clipInfo(guard).runTime = clipInfo(guard).start;
    playClip(guard, clipInfo(guard).start);
    if (throwType == 1 && throws.flipFacing) wantedFacing = wrapHeadingDown(wantedFacing + 3.1416f);
    facing = wantedFacing;
    finishPose();
    recentreRoot();
    turnBlow = 0;
    walkTime = 0.2f;
    throwType = 0;
    holdLocked = false;
}

// The throw's power: its hit definition's (0 when that is off), else the tunable, the back one
// for a throw from behind when the description asks for it.
int Hero::throwPower(const HitDef* d, bool backPower) const {
    if (d) return d->off ? 0 : d->power;
    if (backPower && throws.backPower && holdFromBehind) return int(constant("takingbackpower", 35.0f));
    return int(constant("takingpower", 18.0f));
}

void Hero::stepThrow() {
    const int type = std::clamp(throwType, 0, 5);
    ClipInfo& c = clipInfo(clipIds[ClipGuardHeldBack + type]);
    const bool ended = advanceThrowClip(c);
    const float extraAt = throws.extraHitAt[type];
    if (!ended && !throwExtraHitDone && extraAt >= 0.0f && extraAt <= c.runTime) {
        playHurtVoice(10);
        throwExtraHitDone = true;
    } else if (ended) {
        endThrow();
        return;
    }
    holdLocked = true;
    const HitDef* d = findHit("throw" + std::to_string(type));
    const bool waits = d && !d->off ? c.runTime <= d->from : (type == 2 || type == 3) && c.runTime <= c.hitTime;
    if (waits) {
        if (heldEnemy) sendHoldRequest(0, takeRequest.blowId, 0);
        return;
    }
    takeRequest.takingType = throws.enemyTakingType[type];
    takeRequest.takerPelvis = pelvisPosition;
    takeRequest.takerPosition = position;
    takeRequest.angle = facing;
    takeRequest.taker = this;
    takeRequest.power = throwPower(d, true);
    blow.facing = facing;
    blow.power = throwPower(d, false);
    if (heldEnemy) {
        showLifeBarOf(heldEnemy);
        const int answer = heldEnemy->take(takeRequest);
        if (answer > 100) addScore(answer);
    }
    blow.radius = 0.2f;
    blow.count = 1;
    blow.blowId = 117;
    blow.blood = false;
    throwSparkAndBlow(c, d);
}

// While flash slot 0 is idle and the throw's window is open: the spark at the hit sphere or the
// type's bone, and the thrown body's blow on the other enemies, once per sphere.
void Hero::throwSparkAndBlow(const ClipInfo& c, const HitDef* d) {
    const float windowEnd = d ? d->to : c.hitTime + 0.2f;
    if (flashTimes[0] < 0.28f || !(c.runTime < windowEnd)) return;
    Vec3 at;
    int variant = 1;
    if (d) {
        if (d->off || d->spheres.empty()) return;
        at = worldSpherePoint(d->spheres.front());
        variant = d->warp >= 0 ? d->warp : 1;
    } else {
        const int bone = throws.hitBone[std::clamp(throwType, 0, 5)];
        if (bone == -1) return;
        at = worldPoint(bone);
    }
    startFlash(0, at, variant);
    logInfo("hero {} throw {} spark at {:.3f},{:.3f},{:.3f} t={:.3f}", def().id, throwType, at.x, at.y, at.z, c.runTime);
    const size_t passes = d ? d->spheres.size() : 1;
    for (size_t p = 0; p < passes; ++p) {
        blow.sources[0] = d ? worldSpherePoint(d->spheres[p]) : at;
        blow.radius = d ? d->spheres[p].tolSq : 0.2f;
        const std::vector<Enemy*> enemies = world->enemies;
        for (Enemy* e : enemies) {
            if (e == heldEnemy) continue;
            const int lifeBefore = e->life;
            const int answer = e->hit(blow);
            if (answer == 0) continue;
            if (lifeBefore < 1) logInfo("enemy {} hit while dead (power {})", e->def().id, blow.power);
            scoreThrowHit(answer, blow.power);
        }
    }
}

// A landed blow scores its power when parried, its power x 8 when taken, the points of a kill.
void Hero::scoreThrowHit(int answer, int power) {
    if (answer == 2) {
        addScore(power);
    } else if (answer > 100) {
        addScore(answer);
    } else {
        addScore(power * 8);
    }
}

}  // namespace vexa::gameplay
