// The struck hero's statuses: IsHit (the hit clip, the knock-down's fall and landing, the escape
// by back jump, the end into a rise, the guard or a lost life) and Taked (the flight after an
// enemy's counter-throw, whose body strikes whoever it meets); the landing dust.
#include "gameplay/heroes/hero.h"

#include "gameplay/characters/heading.h"
#include "gameplay/characters/thrown_body.h"
#include "gameplay/enemies/enemy.h"

#include <algorithm>

namespace vexa::gameplay {

void Hero::startLandingDust() {
    fxCount = 5;
    fxTime = 0.0f;
    const int bones[5] = {rCalfBone, lFootBone, rUpperArmBone, lUpperArmBone, pelvisBone};
    for (int i = 0; i < 5; ++i) {
        fxPositions[i] = worldPoint(bones[i]);
        fx::SpriteSet::setActive(fxSets[i].get(), true);
    }
}

// With no life left at a reaction clip's end: a life is lost, or the hero dies posed at the
// clip's end. True when the hero is now Dying.
bool Hero::diesAtClipEnd(int clip) {
    if (life >= 1 || !loseLife()) return false;
    dyingClip = clip;
    absorbRootMotion();
    finishPose();
    recentreRoot();
    return true;
}

// A falling clip's time: it waits in the air past endHit until the body nears the floor (the
// height step runs the drop). True when the body is near the floor. Under the clip height the
// fall ends held at the clip's floor, translationY above groundY's own: a body held there lies on
// the floor, whatever its lowest bone (a hero with the default translationY lies more than the
// band above groundY and would wait in the air for good). Held means within the height step's own
// band: a body the step keeps a fraction of a millimetre above its floor stands on it, and a
// narrower test left such a hero lying in IsHit for good.
bool Hero::advanceFallClip(ClipInfo& c, float floorBand) {
    const bool heldOnFloor =
        heightFromClip && position.y <= groundY - restLowestBody + def().translationY + kClipFloorBand;
    const bool nearFloor = heldOnFloor || groundY + floorBand > footOffset + pelvisPosition.y;
    fallGrounded = heightFromClip && c.runTime > c.endHit && (fallGrounded || nearFloor);
    if (c.runTime < c.endHit || nearFloor || fallGrounded) c.runTime += world->worldDt;
    return nearFloor;
}

void Hero::stepHit() {
    const int clip = clipIds[ClipHitLow + std::clamp(hitKind, 0, 5)];
    ClipInfo& c = clipInfo(clip);
    const bool knockDown = hitKind == 4 || hitKind == 5;
    if (c.runTime > c.end) {
        if (!diesAtClipEnd(clip)) {
            absorbRootMotion();
            int next = clipIds[ClipGuard];
            if (knockDown) {
                if (heightFromClip) requestPoseFade(0.2f);
                status = HeroRising;
                next = clipIds[ClipRiseBack + (hitKind - 4)];
                clipInfo(next).runTime = clipInfo(next).start;
            } else {
                enterWaiting();
            }
            playClip(next, clipInfo(next).runTime);
            finishPose();
            recentreRoot();
        }
        walkTime = 0.2f;
        fallStarted = false;
        return;
    }
    if (!knockDown) {
        c.runTime += world->worldDt;
    } else if (advanceFallClip(c, 0.2f)) {
        fallStarted = false;
        if (c.runTime > c.hitTime && c.runTime < c.hitTime + 0.2f && fxTime >= 0.35f) {
            startLandingDust();
            world->playSound(SoundFall);
            if (life <= 0) playVoice(4);
        }
    } else if (c.runTime >= c.endHit && !fallStarted) {
        fallStarted = true;
        fallSpeed0 = def().fall.isHit[hitKind == 4 ? 0 : 1];
        fallStartY = position.y;
        fallTime = 0.0f;
    }
    // A light hit can be cut short by a back jump once 0.2 s of it have played.
    if (pressed[ButtonBackJump] && hitKind < 4 && status == HeroIsHit && c.runTime > c.start + 0.2f) {
        absorbRootMotion();
        playVoice(randomBit());
        blendProgress = 0.0f;
        noteBlendSource();
        status = HeroBackJump;
        sinceHit = def().hurt.unhitTime - 0.15f;
        const int jump = clipIds[ClipBackJump];
        clipInfo(jump).runTime = clipInfo(jump).start;
        playClip(jump, clipInfo(jump).start);
        finishPose();
        recentreRoot();
    }
}

void Hero::stepTaked() {
    const int clip = clipIds[ClipHitHeld1 + hitHeldIndex];
    ClipInfo& c = clipInfo(clip);
    if (c.runTime > c.end) {
        if (diesAtClipEnd(clip)) return;
        absorbRootMotion();
        blendProgress = 1.0f;
        if (heightFromClip) requestPoseFade(0.2f);
        if (hitHeldIndex == 0) {
            // Thrown over, the hero rises forward, turned about.
            hitKind = 5;
            const int rise = clipIds[ClipRiseForward];
            clipInfo(rise).runTime = clipInfo(rise).start;
            playClip(rise, clipInfo(rise).start);
            wantedFacing = wrapHeadingDown(wantedFacing + 3.1416f);
            facing = wantedFacing;
        }
        status = HeroRising;
        finishPose();
        recentreRoot();
        fallStarted = false;
        return;
    }
    advanceFallClip(c, 0.25f);
    if (c.runTime >= c.endHit && c.runTime < c.endHit + 0.25f) {
        if (world->shakeTime <= 0.0f) world->shakeTime = 0.2f;
        if (fxTime >= 0.35f) {
            startLandingDust();
            world->playSound(SoundFall);
        }
    }
    if (c.runTime >= c.endHit && footOffset + pelvisPosition.y >= groundY + 0.2f && !fallStarted) {
        fallStarted = true;
        fallSpeed0 = def().fall.taked[0];
        fallStartY = position.y;
        fallTime = 0.0f;
    }
    if (c.runTime < c.endHit) offerThrownBody();
}

// The thrown body strikes every enemy, then every other hero.
void Hero::offerThrownBody() {
    const Blow body = thrownBodyBlow(pelvisPosition, facing, def().thrown.power, 0.4f);
    const std::vector<Enemy*> enemies = world->enemies;
    for (Enemy* e : enemies) e->hit(body);
    const std::vector<Hero*> heroes = world->heroes;
    for (Hero* h : heroes) {
        if (h != this) h->hit(body);
    }
}

}  // namespace vexa::gameplay
