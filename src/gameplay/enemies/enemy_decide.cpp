// The enemy's decision, taken once every stupidity x thinkFactor seconds: a weapon to fetch or a
// hero to go for (the nearest when close, else the one with the most life), a sector around that
// hero, the way there around obstacles, and then what to do at its distance: leap, air attack,
// attack, charge, run, approach, pause or wait.
#include "gameplay/enemies/enemy.h"

#include "gameplay/heroes/hero.h"
#include "gameplay/stage/stage_services.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

constexpr float kTwoPi = 6.2832f;

// Takes an absolute difference of two angles within one turn and accepts both ends of the circle:
// with tolerance 0.2, a difference of 6.2 passes because it exceeds 6.0832.
bool within(float difference, float tolerance) { return difference < tolerance || difference > kTwoPi - tolerance; }

}  // namespace

// The result tells whether the enemy is walking; between decisions that is just its status. The
// timers above the think check run on each call, not once per decision.
bool Enemy::decide() {
    const float dt = world->worldDt;
    const CharacterDef::Ai& melee = def().ai;
    changeDirTimer += dt;
    if ((ai.pause.mode == 1 || ai.pause.mode == 2) && pauseTimer < ai.pause.seconds) pauseTimer += dt;
    thinkTimer += dt;
    // A stupidity of 2 and a thinkFactor of 0.5 give one decision a second.
    if (thinkTimer < float(stupidity) * melee.thinkFactor) return status == Walking;
    thinkTimer = 0.0f;
    goingForWeapon = 0;
    const int heroCount = std::min(int(world->heroes.size()), 4);
    // The distance is squared, so near means closer than about 1.73 units.
    const bool near = heroCount > 0 && isHeroIndex(nearestHero) && heroDistSq[nearestHero] < 3.0f;

    if (!weapon.types.empty() && heldWeapon == -1 && !near && world->services) {
        const int type = world->services->nearestWeapon(pelvisPosition, &weaponTarget);
        const bool wanted = std::find(weapon.types.begin(), weapon.types.end(), type) != weapon.types.end();
        // Sums the two axes instead of taking the straight line: 3 along x and 4 along z count as
        // 7.
        const float way = std::fabs(pelvisPosition.z - weaponTarget.z) + std::fabs(pelvisPosition.x - weaponTarget.x);
        if (wanted && way < weapon.seekDistance) goingForWeapon = 1;
    }
    Hero* const previous = target;
    if (!goingForWeapon) chooseTarget(near);
    if (heroCount == 0) {
        targetIndex = -1;
        target = nullptr;
    } else if (!goingForWeapon) {
        // Only a newly chosen hero is refused for having too many attackers; the previous target
        // is kept. targetIndex stays set, so decideWithoutTarget can still face and strike the
        // refused hero.
        if (target && target != previous && target->attackerCount >= world->maxEvilsPerGood) target = nullptr;
        releaseAttackSlot(previous);  // taken again below when the target stays
    }
    // On the way to a weapon without a target, the hero at targetIndex still serves for distances.
    if ((target || goingForWeapon) && isHeroIndex(targetIndex)) return decideAbout(target ? *target : *world->heroes[size_t(targetIndex)]);
    return decideWithoutTarget();
}

void Enemy::chooseTarget(bool near) {
    if (near) {
        target = world->heroes[size_t(nearestHero)];
        targetIndex = nearestHero;
        return;
    }
    // The most life; the last of equals wins, and a hero with negative life is never taken.
    target = nullptr;
    targetIndex = -1;
    int best = 0;
    for (int i = 0; i < std::min(int(world->heroes.size()), 4); ++i) {
        Hero* h = world->heroes[size_t(i)];
        // Starting from 0 with >= lets a hero with zero life be chosen; lives of 50, 80 and 80
        // pick the third.
        if (h->life >= best) {
            best = h->life;
            target = h;
            targetIndex = i;
        }
    }
}

void Enemy::aimAtSlot(Hero& hero) {
    const CharacterDef::Ai& melee = def().ai;
    takeAttackSlot(hero);
    // Saved before steerAround replaces wantedFacing; decideAbout compares against it when
    // faceTarget is set.
    targetAngle = wantedFacing;
    const Vec3& t = hero.pelvisPosition;
    // Slots are a fifth of a circle apart, starting at 36 degrees: slot 1 gives 1.88496, or 108
    // degrees. The stand point lies 2 units from the hero on that angle.
    const float theta = float(attackSlot) * 1.25664f + 0.62832f;
    const Vec3 stand{t.x - 2.0f * std::sin(theta), t.y, t.z - 2.0f * std::cos(theta)};
    slotPoint = stand;
    const float ax = pelvisPosition.x - t.x;
    const float az = pelvisPosition.z - t.z;
    const float bx = pelvisPosition.x - stand.x;
    const float bz = pelvisPosition.z - stand.z;
    // This is the cosine between the two directions divided by both distances. In line with the
    // stand point, 4 from the hero and 2 from the stand gives 8 / 64 = 0.125, which selects the
    // stand point below; 3 and 1 gives 0.333, which selects the hero.
    const float w = (ax * bx + az * bz) / ((ax * ax + az * az) * (bx * bx + bz * bz));
    const float anchorX = changeDirAnchor.x - t.x;
    const float anchorZ = changeDirAnchor.z - t.z;
    const float nearest = isHeroIndex(nearestHero) ? heroDistSq[nearestHero] : 0.0f;
    // Abandons a detour that has lasted too long and left the enemy farther from the nearest hero
    // than the anchor was from the target, by more than the margin. These are squared distances.
    if (changeDirTimer > melee.changeDirTime && nearest > anchorX * anchorX + anchorZ * anchorZ + melee.changeDirDistSq) {
        changeDirAnchor = pelvisPosition;
        changeDirTimer = 0.0f;
        steerMode = 0;
    }
    const Vec3 destination = w > 0.1f && w < 0.3f && status != Fighting ? Vec3{stand.x, 0.0f, stand.z} : t;
    wantedFacing = world->geometry.steerAround(pelvisPosition, destination, steerMode);
    // With no detour in progress the anchor and timer are renewed, so they measure from the last
    // decision that steered straight.
    if (steerMode == 0) {
        changeDirAnchor = pelvisPosition;
        changeDirTimer = 0.0f;
    }
}

bool Enemy::decideAbout(Hero& g) {
    const CharacterDef::Ai& melee = def().ai;
    if (goingForWeapon) {
        // A local mode keeps the trip to the weapon from disturbing the steering state used around
        // heroes.
        int mode = 0;
        wantedFacing = world->geometry.steerAround(pelvisPosition, weaponTarget, mode);
    } else {
        aimAtSlot(*target);
    }
    const float l = melee.fightDistSq;
    const float d = heroDistSq[targetIndex];
    const int i = behaviour != 0 ? 1 : 0;
    bool facingOk = true;
    if (ai.attackFacing[i]) {
        facingOk = within(std::fabs(facing - (ai.faceTarget ? targetAngle : wantedFacing)), melee.facingTolerance);
    }
    if (strategy == 1) return thinkGunner(d, g);
    if (strategy == 2) return thinkBand(d, g);
    // A result of -1 means no leap applies here; otherwise the leap logic has settled the decision
    // and the rest is skipped.
    const int leap = tryLeap(d);
    if (leap >= 0) return leap == 1;

    if ((i == 1 || airAttack.bothBehaviours) && airAttack.blow >= 0 &&
        g.pelvisPosition.y - pelvisPosition.y > airAttack.targetAbove) {
        if (d < airAttack.maxDistSq) {
            startAttack(airAttack.blow, true);
            return status == Walking;
        }
        if (airAttack.platformJump) return tryPlatformJump(&g, true) ? false : walkOn();
        return status == Walking;
    }
    const bool streak = !ai.streak.blow.empty();
    // A streak makes the enemy close in further until it has landed its number of blows. With l 4,
    // approachDistSq 2 and max 3, a distance of 3 is far at a count of 1 but not at 3.
    const bool far = streak ? (d > ai.streak.approachDistSq && streakCount < ai.streak.max) || d > l : d > l;
    if (!far) {
        // The margin leaves a band where the enemy holds: with l 4 and margin 0.5 it attacks below
        // 3.5 and does not from 3.5 to 4.
        if (l - ai.attackMargin[i] > d && facingOk) {
            const int k = chooseAttack(d);
            if (k < 0) return status == Walking;
            // Counts consecutive uses of the streak blow; choosing a different one starts again
            // from 0.
            if (streak) streakCount = attacks[size_t(k)].def->blow == ai.streak.blow ? streakCount + 1 : 0;
            startAttack(k, status == Walking);
            return status == Walking;
        }
        if (ai.walkWhenNotFacing[i] && !facingOk) return tryPlatformJump(&g, false) ? false : walkOn();
        return status == Walking;
    }
    const float turn = std::fabs(facing - wantedFacing);
    // An enemy with a charge blow never gets past this block: it walks in the near zone and
    // charges from beyond it when roughly facing its way.
    if (charge.blow >= 0) {
        if (d < l * ai.nearFactor) {
            if (blendWeight > 1.0f && status == Walking) return true;
            // Walking starts only if the wanted direction is within about 120 degrees to either
            // side.
            if (blendWeight > 1.0f && (turn < 2.094f || turn > 4.1892f)) {
                goWalking();
                return true;
            }
            return status == Walking;
        }
        if (within(turn, charge.facing)) startAttack(charge.blow, status == Walking);
        return status == Walking;
    }
    if (i == 1) {
        if (tryPickUpWeapon() || tryPlatformJump(&g, true)) return false;
        if (run.distanceSq > 0.0f && clipIds.run >= 0 && d > run.distanceSq) {
            if (status != Running) startRunning();
            return false;
        }
        return walkOn();
    }
    // With maxLife 100 and approachLife 0.3, a life below 30 forces the approach. The last test is
    // on squares, so it means about 1.41 times the fight distance.
    const bool approach = ai.approach == 1 || float(maxLife) * ai.approachLife > float(life) || d > 2.0f * l;
    const bool pausing = ai.pause.mode != 0 && status == Waiting && pauseTimer < ai.pause.seconds;
    if (approach) {
        if (tryPlatformJump(&g, true)) return false;
        if (pausing) return status == Walking;
        if (blendWeight > 1.0f && status != Walking && status != Joking) {
            goWalking();
            return true;
        }
        if (tryPickUpWeapon()) return false;
        return status == Walking;
    }
    if (ai.pause.mode != 0 && pauseTimer >= ai.pause.seconds) return walkOn();
    if (status != Waiting && status != Joking) {
        absorbRootMotion();
        blendWeight = 0.0f;
        clipForStatus();
        settleInWaiting();
    }
    return status == Walking;
}

bool Enemy::decideWithoutTarget() {
    // A running attack is left to finish; other states are brought back to waiting first.
    if (status != Waiting && status != Fighting) {
        absorbRootMotion();
        blendWeight = 1.0f;
        clipForStatus();
        settleInWaiting();
    }
    if (!isHeroIndex(targetIndex)) return status == Walking;
    const float d = heroDistSq[targetIndex];
    if (d < def().ai.fightDistSq - 0.3f) {
        int k = -1;
        if (!ai.noTargetBlows.empty()) {
            // The random number is reduced to the list size: 7 with three names picks index 1. A
            // negative index from the name lookup is caught before the attack starts.
            k = attackIndexByName(ai.noTargetBlows[size_t(nextRandom()) % ai.noTargetBlows.size()]);
        } else {
            k = chooseAttack(d);
        }
        if (k >= 0) startAttack(k, true);
    }
    const Vec3& h = world->heroes[size_t(targetIndex)]->pelvisPosition;
    wantedFacing = std::atan2(pelvisPosition.x - h.x, pelvisPosition.z - h.z);
    return status == Walking;
}

void Enemy::startRunning() {
    absorbRootMotion();
    ClipInfo& r = clipInfo(clipIds.run);
    // The run clip is rewound before it is played, and the pose is finished before the root is
    // recentred.
    r.runTime = r.start;
    playClip(clipIds.run, r.runTime);
    blendWeight = 0.0f;
    clipForStatus();
    finishPose();
    recentreRoot();
    status = Running;
    thinkTimer = 0.0f;
}

void Enemy::goWalking() {
    clipForStatus();
    blendWeight = 0.0f;
    status = Walking;
    // Clearing the timer gives the new state a full think interval before the next decision.
    thinkTimer = 0.0f;
}

bool Enemy::walkOn() {
    // The walk waits for the current blend to pass 1, so a fresh transition is not cut off; the
    // result is true either way.
    if (blendWeight > 1.0f && status != Walking && status != Joking) goWalking();
    return true;
}

// Returns -1 when leaping does not apply, 0 when an attack was started, and 1 when the enemy
// should walk.
int Enemy::tryLeap(float d) {
    if (ai.leap.blow.empty() || ai.leap.behaviour != behaviour) return -1;
    const float l = def().ai.fightDistSq;
    const bool facingOk = isFacingWanted(def().ai.facingTolerance);
    // With l 4 and factors 1.5 and 3, the leap covers squared distances above 6 up to and
    // including 12. It is tested before the close attack, so it wins where the two ranges overlap.
    if (l * ai.leap.minFactor < d && d <= l * ai.leap.maxFactor && facingOk) {
        startAttack(attackIndexByName(ai.leap.blow), status == Walking);
        return 0;
    }
    if (d <= l && facingOk) {
        startAttack(chooseAttack(d), status == Walking);
        return 0;
    }
    if (blendWeight > 1.0f && status != Walking) {
        clipForStatus();
        thinkTimer = 0.0f;
        status = Walking;
        blendWeight = 0.0f;
    }
    return 1;
}

}  // namespace vexa::gameplay
