// The hero's holds: the grab of an enemy walked into, the request that keeps the hold in every
// step, the hold blows of the hold rows with their sparks and score, the counter-throw that
// sends the hero flying, the release when the enemy breaks free, and the weapon let go.
#include "gameplay/heroes/hero.h"

#include "core/base/log.h"
#include "gameplay/characters/heading.h"
#include "gameplay/enemies/enemy.h"
#include "gameplay/stage/stage_services.h"

#include <algorithm>
#include <string>

namespace vexa::gameplay {

// A hit sphere's point in the world during the hero's own step, where the pose stands about the
// origin (as worldPoint's bones do).
Vec3 Hero::worldSpherePoint(const HitSphere& s) const { return position + rootOffset + blowSourcePoint(s); }

// Waiting on the guard from its start, the pose finished and the root recentred.
void Hero::leaveForGuard() {
    enterWaiting();
    const int guard = clipIds[ClipGuard];
    playClip(guard, clipInfo(guard).start);
    finishPose();
    recentreRoot();
}

// The held enemy's answer to a request from this hero where it stands and faces now.
int Hero::sendHoldRequest(int power, int blowId, int turnToTaker) {
    takeRequest.power = power;
    takeRequest.blowId = blowId;
    takeRequest.takingType = 0;
    takeRequest.angle = facing;
    takeRequest.turnToTaker = uint8_t(turnToTaker);
    takeRequest.takerPelvis = pelvisPosition;
    takeRequest.takerPosition = position;
    takeRequest.taker = this;
    return heldEnemy->take(takeRequest);
}

void Hero::stepGrab() {
    if ((status == HeroWalking || status == HeroRunning) && combo == -1 && blendProgress >= 1.0f) {
        grabInReach();
    } else if (status == HeroHolding && heldEnemy) {
        stepHoldBlows();
    }
}

// Each enemy in the stage's order is asked until one answers; true when one is now held.
bool Hero::grabInReach() {
    float reach = def().holdToleranceSq;
    if (changes().grabReachWithWalls && def().features.value("grabReachWithWalls", false)) {
        reach *= changes().bodyWallScale * changes().bodyWallScale;
    }
    takeRequest.power = 0;
    takeRequest.takingType = 0;
    takeRequest.reach = reach;
    takeRequest.angle = facing;
    takeRequest.turnToTaker = 0;
    takeRequest.takerPelvis = pelvisPosition;
    takeRequest.takerPosition = position;
    takeRequest.taker = this;
    Enemy* taken = nullptr;
    int answer = 0;
    for (size_t i = 0; i < world->enemies.size() && answer == 0; ++i) {
        takeRequest.distSq = i < enemyDistSq.size() ? enemyDistSq[i] : 1e9f;
        taken = world->enemies[i];
        answer = taken->take(takeRequest);
    }
    if (answer != 1 && answer != 2) return false;
    heldEnemy = taken;
    showLifeBarOf(taken);
    holdFromBehind = answer == 2;
    for (int row = 3; row < std::min(comboCount, 5); ++row) comboRowState[row].blow = 0;
    absorbRootMotion();
    const int hold = clipIds[ClipGuardHold];
    clipInfo(hold).runTime = clipInfo(hold).start;
    playClip(hold, clipInfo(hold).start);
    noteBlendSource();
    blendProgress = 0.0f;
    finishPose();
    recentreRoot();
    status = HeroHolding;
    wantedFacing = facing;
    logInfo("hero holds {} ({})", taken->def().id, holdFromBehind ? "back" : "front");
    return true;
}

// In the hold: the keep-holding request, the enemy kept at the hold point through a jump, or
// the running hold row's blow from its hit time on.
void Hero::stepHoldBlows() {
    if (combo == -1) {
        if (holdMove != -1) {
            heldEnemy->placeInHold(position, facing);
        } else if (sendHoldRequest(0, takeRequest.blowId, 0) == 3) {
            absorbRootMotion();
            blendProgress = 0.0f;
            noteBlendSource();
            leaveForGuard();
        }
        return;
    }
    const int h = combo;
    if (h < 0 || h >= comboCount || h > 4 || combos[size_t(h)].blows.empty()) return;
    const std::vector<ComboBlowDef>& blows = combos[size_t(h)].blows;
    const int t = std::clamp(comboRowState[h].blow, 0, int(blows.size()) - 1);
    const ComboBlowDef& b = blows[size_t(t)];
    const HitDef* j = findHit("combo" + std::to_string(h) + "." + std::to_string(t));
    const float v = j ? j->from : b.hit;
    if ((j && j->off) || comboTime < v) {
        heldEnemy->placeInHold(position, facing);
        return;
    }
    if (flashTimes[0] >= 0.28f && comboTime < v + 0.2f) {
        const int limb = b.limb >= 0 && b.limb < 8 ? limbBones[b.limb] : rHandBone;
        const Vec3 at = j && !j->spheres.empty() ? worldSpherePoint(j->spheres.front()) : worldPoint(limb);
        startFlash(0, at, j && j->warp >= 0 ? j->warp : 1);
    }
    const int power = j ? j->power : b.power;
    showLifeBarOf(heldEnemy);
    const int answer = sendHoldRequest(power, t, 0);
    if (answer >= 101) addScore(answer);
    if (answer == 3 || answer == 4) addScore(power * 8);
    if (answer == 3 || answer == 4 || answer >= 101) {
        logInfo("hero hold blow {} of combo {}: power {}", t, h, power);
    }
    // The enemy left the hold before the row's last blow: the row ends here.
    if ((answer == 3 || answer >= 101) && comboRowState[h].blow < int(blows.size()) - 1) {
        absorbRootMotion();
        blendProgress = 0.0f;
        blendFrom = h - 5;
        leaveForGuard();
        wantedFacing = facing;
        combo = -1;
    }
}

int Hero::take(const TakeRequest& r) {
    if (status != HeroHolding || holdMove != -1 || r.takingType != 0) return 0;
    hitHeldIndex = 0;
    if (heightFromClip) requestPoseFade(0.2f);
    status = HeroTaked;
    combo = -1;
    takeDamage(r.power);
    const int clip = clipIds[ClipHitHeld1];
    clipInfo(clip).runTime = clipInfo(clip).start;
    absorbRootMotionPlaced();
    blendProgress = 1.0f;
    facing = wantedFacing = wrapHeadingDown(r.angle);
    playClip(clip, clipInfo(clip).start);
    finishPose();
    recentreRoot();
    modelOffset = position + rootOffset;
    dropWeapon(2);
    logInfo("hero {} counter-thrown", def().id);
    return 0;
}

void Hero::releaseHold() {
    if (status != HeroHolding) return;
    absorbRootMotionPlaced();
    blendProgress = 0.0f;
    noteBlendSource();
    holdMove = -1;
    combo = -1;  // a hold row ends with the hold, or it would run on as a ground row
    leaveForGuard();
    wantedFacing = facing;
    modelOffset = position + rootOffset;
}

void Hero::dropWeapon(int mode) {
    if (heldWeapon == -1) return;
    if (world && world->services) world->services->releaseWeapon(takenWeapon, mode, facing, ammo, this);
    heldWeapon = -1;
}

}  // namespace vexa::gameplay
