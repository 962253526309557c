// The held and the thrown enemy's own steps: held hits, the held clip's loop, breaking free or
// throwing the holder over; the thrown body's flight, its blow on whoever is in the way, its
// landing, and the rise or death at the throw clip's end.
#include "gameplay/enemies/enemy.h"

#include "core/base/log.h"
#include "gameplay/characters/heading.h"
#include "gameplay/characters/thrown_body.h"
#include "gameplay/heroes/hero.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

// A hero holder in a hold jump or a throw keeps its enemy from escaping or countering.
bool holderLocked(const Character* holder) {
    return holder && holder->isHero() && static_cast<const Hero*>(holder)->holdLocked;
}

// Taked indexes whose throw turns the body about at the start and again at the end.
bool turnsAbout(int taked) { return taked == 0 || taked == 2 || taked == 3 || taked == 6; }

}  // namespace

void Enemy::stepHeld() {
    const float dt = world->worldDt;
    if (hitKind == 1 || hitKind == 2) {
        const int clip = clipIds.hitHeld[std::clamp(hitKind - 1, 0, 1)];
        ClipInfo& h = clipInfo(clip);
        if (h.runTime == h.start) {
            playClip(clip, h.start);
            finishPose();
            recentreRoot();
        }
        h.runTime += dt;
        if (clip < 0 || h.runTime > h.end) {
            hitKind = 0;
            ClipInfo& held = clipInfo(clipIds.held[heldFromBehind]);
            held.runTime = held.start;
        }
    }
    heldTime += dt;
    if (!counterThrow.enabled || inactive) {
        stepHeldClip();
        if (heldTime >= def().held.escapeTime && holder && !holderLocked(holder)) breakFree();
        return;
    }
    const bool due = heldTime >= float(stupidity) * counterThrow.delayFactor;
    if (due && !heldFromBehind && holder && !holderLocked(holder) && clipIds.taking >= 0) {
        counterThrowHolder();
    } else {
        stepHeldClip();
    }
}

// The held clip runs and loops just past its start.
void Enemy::stepHeldClip() {
    ClipInfo& held = clipInfo(clipIds.held[heldFromBehind]);
    held.runTime += world->worldDt;
    if (held.runTime > held.end) held.runTime = held.start + 0.001f;
}

void Enemy::breakFree() {
    heldTime = 0.0f;
    thinkTimer = 0.0f;
    absorbRootMotion();
    clipForStatus();
    blendWeight = 0.0f;
    playGuardFromStart();
    finishPose();
    recentreRoot();
    status = Waiting;
    releaseHolder();
}

void Enemy::releaseHolder() {
    if (!holder) {
        return;
    }
    Character* former = holder;
    holder = nullptr;
    if (former->isHero()) static_cast<Hero*>(former)->releaseHold();
}

// Thrown over by the enemy it holds, the holder is sent a request with no taker.
void Enemy::counterThrowHolder() {
    heldTime = 0.0f;
    absorbRootMotion();
    ClipInfo& t = clipInfo(clipIds.taking);
    t.runTime = t.start;
    blendWeight = 1.0f;
    playClip(clipIds.taking, t.start);
    finishPose();
    recentreRoot();
    TakeRequest request;
    request.power = counterThrow.power;
    request.angle = wantedFacing;
    status = Taking;
    thinkTimer = 0.0f;
    Character* former = holder;
    holder = nullptr;
    former->take(request);
    sayVoice(voices.take);
}

void Enemy::stepThrownFlight() {
    const float dt = world->worldDt;
    const int clip = clipIds.hitHeld[std::clamp(2 + takingType, 2, 8)];
    ClipInfo& c = clipInfo(clip);
    flightPeak = std::max(flightPeak, pelvisPosition.y - flightStart.y);
    if (clip < 0 || c.runTime > c.end) {
        const float away = std::hypot(pelvisPosition.x - flightStart.x, pelvisPosition.z - flightStart.z);
        logInfo("enemy {} landed: taked {} peak {:.2f} m over the start, {:.2f} m away t={:.2f}", def().id, takingType,
                flightPeak, away, world->stageClock);
        if (life > 0) {
            riseFromFlight();
        } else {
            die();
            life = 0;
            dyingClip = clip;
        }
        return;
    }
    if (c.runTime == c.start) {
        blendWeight = 1.0f;
        if (heightFromClip) requestPoseFade(0.2f);
        playClip(clip, c.start);
        flightPelvisY = bonePosition(pelvisBone).y - modelOffset.y;
        if (turnsAbout(takingType)) {
            wantedFacing = wrapHeadingDown(wantedFacing + 3.1416f);
            facing = wantedFacing;
        }
        finishPose();
        recentreRoot();
    }
    const bool nearFloor = groundY + 0.25f > pelvisPosition.y + footToPelvis;
    fallGrounded = heightFromClip && c.runTime > c.hitTime && (fallGrounded || nearFloor);
    if (c.runTime < c.hitTime || nearFloor || fallGrounded) c.runTime += dt;
    if (nearFloor) {
        movingHit = 0;
        if (c.runTime > c.hitTime && !flipLanded) {
            flipLanded = 1;
            sayVoice(voices.thrownLand);
            if (world->shakeTime <= 0.0f) world->shakeTime = 0.2f;
            startLandingDust();
            world->playSound(SoundFall);
        }
    } else if (c.runTime >= c.hitTime && !movingHit) {
        movingHit = 1;
        fallVy = def().fall.taked[takingType == 0 ? 0 : 1];
        fallTime = 0.0f;
        fallY0 = position.y;
    }
    if (c.runTime < c.hitTime) strikeWithThrownBody();
}

// At the throw clip's end the body lies where the clip left it and rises, on its back for the
// throws that land it so.
void Enemy::riseFromFlight() {
    absorbRootMotion();
    // The flight clip's height travel too, unless the clips carry the body's own height.
    if (!heightFromClip) position.y += bonePosition(pelvisBone).y - modelOffset.y - flightPelvisY;
    blendWeight = 1.0f;
    if (heightFromClip) requestPoseFade(0.2f);
    const int k = takingType;
    hitKind = (k == 0 || k == 3 || k == 4 || k == 6) ? 4 : 5;
    status = Rising;
    thinkTimer = 0.0f;
    const int rise = clipIds.rise[hitKind - 4];
    clipInfo(rise).runTime = clipInfo(rise).start;
    playClip(rise, clipInfo(rise).start);
    if (turnsAbout(k)) {
        wantedFacing = wrapHeadingDown(wantedFacing + 3.1416f);
        facing = wantedFacing;
    }
    finishPose();
    recentreRoot();
    movingHit = 0;
    flipLanded = 0;
}

// The thrown body strikes every enemy (this one refuses while thrown) and then every hero.
void Enemy::strikeWithThrownBody() {
    const Blow body = thrownBodyBlow(pelvisPosition, facing, def().thrown.power, def().thrown.toleranceSq);
    const std::vector<Enemy*> enemies = world->enemies;
    for (Enemy* e : enemies) e->hit(body);
    const std::vector<Hero*> heroes = world->heroes;
    for (Hero* h : heroes) h->hit(body);
}

}  // namespace vexa::gameplay
