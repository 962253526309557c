// The boss frame: the stage step in its fixed order, the approach, the walking and waiting step
// and the vertical step.
#include "gameplay/bosses/boss.h"

#include "gameplay/heroes/hero.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

// d is the absolute difference of two angles in radians. The range, about 120 to 240 degrees, lies
// on both sides of a half turn, so no wrapping is needed first: 3.0 against 0.0 is a turn about,
// while 6.2 against 0.1 differs by 6.1 and is not.
bool turnsAbout(float d) { return d > 2.09f && d < 4.19f; }

}  // namespace

Boss::Boss(StageWorld* world_, std::shared_ptr<CharacterAssets> assets_, gl::Texture* skin_, const EnemySpawn& spawn)
    : Enemy(world_, std::move(assets_), skin_, spawn) {}

void Boss::update() {
    const float dt = world->worldDt;
    stepFlashes();
    stepOwnEffects(dt);
    facingCos = std::cos(facing);
    facingSin = std::sin(facing);
    fx::ParticleEmitter::update(bloodEmitter.get(), dt);
    blendWeight += 6.0f * dt;

    if (status == Waiting) {
        stepGuardOrWalk(dt);
    } else if (!poseOwnStatus()) {
        poseFrameStatus();
    }

    previousPelvis = pelvisPosition;
    stepPoseBlend();
    applyFacing();
    recentreAfterBlend();
    if (collidesNow()) collideBody();
    if (turnsNow()) turnTowardTarget();

    // poseFrameStatus() showed the clips at the times the last step left; their times move on from
    // here. A withinGround() test made inside stepStatus() reads the footToPelvis of the previous
    // step, because stepVertical() runs further down.
    stepStatus();

    stepHeadTurn();
    if (activeNow()) engaged = 1;

    stepVertical();
    afterVertical();
    if (ceilingNow()) stepCeiling();
    if (placesModelNow()) modelOffset = position + rootOffset;
    liftFeet(isGrounded(), groundY - def().translationY, feetLiftAllowed());

    buildBlow();
    shadowHeight = shadowLevel();
    stepCounterTimers(dt);
    pelvisPosition = bonePosition(pelvisBone);
    traceGuard();
    measureHeroes();
    endOfStep();
}

float Boss::shadowLevel() const { return groundY - def().translationY + 0.012f; }

// The frame's own statuses posed at their clips' running times; Walking and the hit reactions
// move the placement (forward is -(sin, cos) of the facing).
void Boss::poseFrameStatus() {
    const float dt = world->worldDt;
    const CharacterDef& d = def();
    const Vec3 back{std::sin(facing), 0.0f, std::cos(facing)};
    const auto sample = [this](int clip) {
        if (clip >= 0) playClip(clip, clipInfo(clip).runTime);
    };
    switch (status) {
    case Walking:
        sample(clipIds.walk);
        position = position - back * (d.speeds.walk * dt);
        break;
    case Turning:
        sample(clipIds.turn);
        break;
    case IsHit:
        sample(hitKind >= 0 && hitKind < 6 ? clipIds.hit[hitKind] : -1);
        if (movingHit) {
            position = position + back * ((hitKind == 4 ? d.fall.isHitH[0] : d.fall.isHitH[1]) * world->k);
        } else if (hitKind == 0 || hitKind == 1) {
            position = position + back * (d.speeds.moveHit * dt);
        } else if (hitKind == 3) {
            position = position - back * (d.speeds.moveHit * dt);
        }
        break;
    case Rising:
        sample(clipIds.rise[hitKind == 5 ? 1 : 0]);
        break;
    case Dying:
        if (dyingClip >= 0) playClip(dyingClip, clipInfo(dyingClip).end);
        break;
    default:
        break;
    }
}

Boss::Approach Boss::approach() {
    const float dt = world->worldDt;
    changeDirTimer += dt;
    thinkTimer += dt;
    // The pause between two thinks is 0.08 s per point of stupidity: 5 gives 0.4 s. changeDirTimer
    // has already been advanced, so it runs on through the pause.
    if (thinkTimer < float(stupidity) * 0.08f) return Approach::Paused;
    thinkTimer = 0.0f;

    const int heroCount = std::min(int(world->heroes.size()), 4);
    Hero* const previous = target;
    if (heroCount == 0) {
        target = nullptr;
        targetIndex = -1;
    } else {
        chooseTarget(isHeroIndex(nearestHero) && heroDistSq[nearestHero] < 3.0f);
        // Only a newly chosen hero is turned down for having too many attackers; one kept from the
        // last think stays. targetIndex is not cleared with target, so the caller gets NoTarget
        // while its fallback can still face that hero.
        if (target && target != previous && target->attackerCount >= world->maxEvilsPerGood) target = nullptr;
    }
    releaseAttackSlot(previous);
    if (!target || !isHeroIndex(targetIndex)) return Approach::NoTarget;
    aimAtSlot(*target);
    return Approach::Target;
}

bool Boss::facesWanted() const { return isFacingWanted(0.594f); }

bool Boss::endFallback() {
    if (isHeroIndex(targetIndex)) {
        const Vec3& h = world->heroes[size_t(targetIndex)]->pelvisPosition;
        // Forward is -(sin, cos) of the facing, so the angle is taken from the hero to the boss: a
        // hero at z -2 from a boss at the origin gives atan2(0, 2) = 0, which looks along -z at
        // him.
        wantedFacing = std::atan2(pelvisPosition.x - h.x, pelvisPosition.z - h.z);
    }
    return status == Walking;
}

void Boss::stepWalkOrWait() {
    if (idleFacingHero()) return;
    if (status == Waiting && turnsAbout(std::fabs(facing - wantedFacing))) {
        startTurn(false);
        return;
    }
    // think() may change status itself. When it starts an attack it answers false and the walk
    // clip is left alone; when it has already set Walking, only the clip's time moves on below.
    if (think() && status != Walking) {
        absorbRootMotion();
        playClip(clipIds.walk, clipInfo(clipIds.walk).runTime);
        finishPose();
        recentreRoot();
        status = Walking;
        thinkTimer = 0.0f;
        onWalkStart();
    }
    if (status != Walking) return;
    ClipInfo& walk = clipInfo(clipIds.walk);
    walk.runTime += world->worldDt;
    const bool looped = walk.runTime >= walk.end;
    if (looped) walk.runTime = walk.start;
    onWalkClip(walk.runTime, looped);
}

void Boss::stepVertical() {
    const float ty = def().translationY;
    footToPelvis = position.y + lowestBodyY() - pelvisPosition.y;  // the body's bottom
    // pelvisPosition.y cancels out: h is the body's lowest point, position.y + lowestBodyY(), less
    // translationY.
    float h = pelvisPosition.y + footToPelvis - ty;
    if (!(h > groundY)) {
        airborne = 0;
        if (h < groundY) position.y += groundY - h;
        return;
    }
    if (!airborne) {
        fallY0 = position.y;
        fallVy = 0.0f;
        fallTime = 0.0f;
        airborne = 1;
    }
    if (fallGateOpen()) {
        const float t = fallTime;
        const float y = fallY0 + fallVy * t + 0.5f * def().gravity * t * t;
        // h follows the change of position.y so that the clamp below sees the new height: with the
        // floor at 0, an h of 0.02 and a drop of 0.05 give -0.03, and the body is lifted back by
        // 0.03.
        h += y - position.y;
        position.y = y;
        if (h < groundY) position.y += groundY - h;
    }
    fallTime += world->worldDt;
}

bool Boss::withinGround(float margin) const { return footToPelvis + pelvisPosition.y < groundY + margin; }

// With until and flightFrom both 0.5, the clip runs to about 0.5; if the body is then off the
// floor, the clip holds and the flight starts in that same call. Back within the margin, the clip
// runs past 0.5 and the call returns true; moveLanded keeps later calls false.
bool Boss::stepAirborneMove(ClipInfo& c, float until, float flightFrom, float margin, float vy0) {
    const bool down = withinGround(margin);
    if (c.runTime < until || down) c.runTime += world->worldDt;
    if (down) {
        inFlight = false;
        if (c.runTime > until && !moveLanded) {
            moveLanded = true;
            return true;
        }
    } else if (c.runTime >= flightFrom && !inFlight) {
        inFlight = true;
        // stepVertical() zeroes fallVy when it finds airborne still 0, so this start speed holds
        // only for a body already counted as airborne.
        fallVy = vy0;
        fallY0 = position.y;
        fallTime = 0.0f;
    }
    return false;
}

void Boss::landingPuffs() { placeDustAtBones({"rCalf", "lFoot"}); }

void Boss::startShotMove(int newStatus, int clip) {
    absorbRootMotion();
    blendWeight = 0.0f;
    // Called before status changes, because it picks the clip of the status being left, the one to
    // blend out of.
    clipForStatus();
    facing = wantedFacing;
    status = newStatus;
    thinkTimer = 0.0f;
    startClip(clip);
}

void Boss::startClip(int clip) {
    ClipInfo& c = clipInfo(clip);
    c.runTime = c.start;
    playClip(clip, c.runTime);
    finishPose();
    recentreRoot();
}

}  // namespace vexa::gameplay
