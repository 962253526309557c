// An enemy in a hero's hands: the answers to a grab, to the request that keeps the hold, to a
// hold blow, a knock out of the hold, a throw or a let-go; the hold point and the throw's start.
#include "gameplay/enemies/enemy.h"

#include "core/base/gameplay_changes.h"
#include "core/base/log.h"
#include "gameplay/characters/heading.h"
#include "state/game_context.h"

#include <cmath>

namespace vexa::gameplay {

namespace {

// A taker facing within 90 degrees of the heading looks the same way (the difference is taken
// without wrapping, as the blows' sides are).
bool sameWay(float angle, float heading) {
    const float d = std::fabs(angle - heading);
    return d < 1.58f || d > 4.71f;
}

// The hold reach straight ahead of a taker at that place and heading.
Vec3 holdPoint(const Vec3& taker, float angle, float reach) {
    return Vec3{taker.x - std::sin(angle) * reach, taker.y, taker.z - std::cos(angle) * reach};
}

// A taking type's request of a hold, a throw or a knock out of the hold.
enum TakingKind : int { HoldRequest = 0, ThrowBack = 1, KnockBack = 2, KnockForward = 3, LastThrow = 9 };

}  // namespace

float Enemy::heldReach() const {
    const int side = heldFromBehind ? 1 : 0;
    return (heldFromBehind ? 0.4f : 0.7f) + heldLean[side] + (holder ? holder->holdReach[side] : 0.0f);
}

void Enemy::placeInHold(const Vec3& takerPosition, float takerAngle) {
    const bool sliding = world->context && world->context->gameplayChanges.heldKeepsSliding;
    if (status != Held || !sliding) return;
    moveToward(holdPoint(takerPosition, takerAngle, heldReach()), true);
}

int Enemy::take(const TakeRequest& r) {
    if (killedByStage || !def().held.holdable) return 0;
    const bool busy = status == Rising || status == IsHit || status == Taked || status == Dying || status == Taking;
    const bool armoured = status == Fighting && armoredBlow.unholdable && attackIndex == armoredBlow.blow;
    const bool charging = status == Fighting && charge.blow >= 0 && attackIndex != 0;
    const bool refused = busy || (holder && holder != r.taker) || (status == Entering && !entrance.holdable) ||
                         immune || armoured || charging;
    if (!refused && status == Held) {
        // A taking type outside the table (below 0 or past the last throw) is refused.
        if (r.power != -1 && r.takingType >= 0 && r.takingType <= LastThrow) return takeWhileHeld(r);
    } else if (!refused && r.reach > r.distSq && std::fabs(position.y - r.takerPosition.y) < 0.5f) {
        const Vec3 toTaker = r.takerPosition - pelvisPosition;
        const bool front = toTaker.x * -std::sin(facing) + toTaker.z * -std::cos(facing) > 0.0f;
        const bool along = sameWay(r.angle, facing);
        if (front == along) return 0;  // a taker in front facing away, or behind facing it
        grab(r, !front);
        return front ? 1 : 2;
    }
    return notAccepted(r);
}

void Enemy::grab(const TakeRequest& r, bool behind) {
    heldFromBehind = behind ? 1 : 0;
    wantedFacing = wrapHeadingDown(behind ? r.angle : r.angle + 3.1416f);
    holder = r.taker;
    dropWeapon();
    heldTime = 0.0f;
    facing = wantedFacing;
    clipForStatus();
    blendWeight = 0.0f;
    status = Held;
    thinkTimer = 0.0f;
    hitKind = 0;
    switchClipFromOutside(clipIds.held[heldFromBehind], Held);
    logInfo("enemy {} held ({}) at {:.3f} m", def().id, behind ? "back" : "front", heldReach());
}

int Enemy::takeWhileHeld(const TakeRequest& r) {
    const int type = r.takingType;
    if (type == HoldRequest) return takeHoldBlow(r);
    if (type == KnockBack || type == KnockForward) {
        hitKind = type == KnockBack ? 4 : 5;
        logInfo("enemy {} knocked from the hold: TakingType {} power {} t={:.2f}", def().id, type, r.power,
                world->stageClock);
        knockOutOfHold(r.power);
        clipInfo(clipIds.hit[hitKind]).runTime = clipInfo(clipIds.hit[hitKind]).start;
        if (killedByHold(r.power)) return def().points;
        return notAccepted(r);
    }
    const int taked = type == ThrowBack ? 0 : type - 3;
    return startThrown(r, taked, clipIds.hitHeld[2 + taked]);
}

// The request that keeps the hold draws the enemy to the hold point; a blow of a new id is
// taken as a held hit, or, at power 4 or with the last life, knocks the enemy down.
int Enemy::takeHoldBlow(const TakeRequest& r) {
    moveToward(holdPoint(r.takerPosition, r.angle, heldReach()), true);
    if ((hitKind != 0 && r.blowId == lastBlowId) || r.power <= 0) return notAccepted(r);
    lastBlowId = r.blowId;
    const bool died = killedByHold(r.power);
    if (!died && r.power < 4) {
        hitKind = r.power <= 2 ? 1 : 2;
        ClipInfo& h = clipInfo(clipIds.hitHeld[hitKind - 1]);
        h.runTime = h.start;
        sayVoice(voices.heldHit);
        playHurtVoice(r.power);
        holder = r.taker;
        return life > 0 ? 4 : def().points;
    }
    hitKind = 4;
    knockOutOfHold(r.power);
    clipInfo(clipIds.hit[4]).runTime = clipInfo(clipIds.hit[4]).start;
    return life > 0 ? 3 : def().points;
}

// Out of the hold into a knock-down of the present hit kind; the fall step plays its clip from
// the next step.
void Enemy::knockOutOfHold(int power) {
    status = IsHit;
    startHeadBlood();
    sayVoice(voices.heldKnock);
    playHurtVoice(power);
    thinkTimer = 0.0f;
    holder = nullptr;
}

// A request not taken: the enemy may turn to its taker; a let-go, or holder and enemy parted
// by more than 0.5 m in height, ends the hold.
int Enemy::notAccepted(const TakeRequest& r) {
    if (r.turnToTaker) {
        clipForStatus();
        blendWeight = 0.0f;
        heldFromBehind = sameWay(r.angle, facing) ? 1 : 0;
        wantedFacing = heldFromBehind ? r.angle : wrapHeadingDown(r.angle + 3.1416f);
    }
    if (status == Held && (r.power == -1 || std::fabs(position.y - r.takerPosition.y) > 0.5f)) {
        clipForStatus();
        blendWeight = 0.0f;
        status = Waiting;
        thinkTimer = 0.0f;
        holder = nullptr;
        return 3;
    }
    return 0;
}

int Enemy::startThrown(const TakeRequest& r, int takedIndex, int clip) {
    takingType = takedIndex;
    flightPeak = 0.0f;
    flightStart = pelvisPosition;
    slideToHold = world->context && world->context->gameplayChanges.heldKeepsSliding ? 1 : 0;
    slidePoint = holdPoint(r.takerPosition, r.angle, heldReach());
    logInfo("enemy {} thrown: TakingType {} -> taked {} ({}) power {} t={:.2f}", def().id, r.takingType, takedIndex,
            clipInfoOrSpare(clip).motion, r.power, world->stageClock);
    status = Taked;
    thinkTimer = 0.0f;
    clipInfo(clip).runTime = clipInfo(clip).start;
    holder = nullptr;
    return killedByHold(r.power) ? def().points : 0;
}

}  // namespace vexa::gameplay
