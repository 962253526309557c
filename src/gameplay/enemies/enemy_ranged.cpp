// The ranged strategies that take over from the melee decision once a target is chosen:
// "gunner", a table of distance bands each with ordered steps (shoot, walk, fetch a weapon,
// hop, retreat, run, strike, or a random pick), and "band", which strikes near or from afar,
// approaches, or keeps its distance for a pause.
#include "gameplay/enemies/enemy.h"

#include "gameplay/heroes/hero.h"

namespace vexa::gameplay {

namespace {

// What a band step did: nothing (the next step is tried), an action, or the walk.
constexpr int kPass = -1;
constexpr int kActed = 0;
constexpr int kWalk = 1;

}  // namespace

bool Enemy::thinkGunner(float d, Hero&) {
    const int group = behaviour != 0 ? 1 : 0;
    const Band* band = nullptr;
    for (const Band& b : ai.bands) {
        if (b.behaviour >= 0 && b.behaviour != group)
            continue;
        if (b.minDistSq >= 0.0f && d <= b.minDistSq)
            continue;
        if (b.maxDistSq >= 0.0f && d >= b.maxDistSq)
            continue;
        if (b.requiresReady && gunClock < 0.0f)
            continue;
        if (b.requiresArmed && heldWeapon == -1)
            continue;
        if (b.notToWeapon && goingForWeapon)
            continue;
        band = &b;
        break;
    }
    if (!band)
        return status == Walking;
    for (const BandStep& s : band->steps) {
        if (s.minDistSq >= 0.0f && d <= s.minDistSq)
            continue;
        if (s.facing > 0.0f && !isFacingWanted(s.facing))
            continue;
        if (s.ready && gunClock < 0.0f)
            continue;
        if (s.armed && heldWeapon == -1)
            continue;
        if (s.unarmed && heldWeapon != -1)
            continue;
        const int outcome = runBandAction(s);
        if (outcome != kPass)
            return outcome == kWalk;
    }
    return status == Walking;
}

int Enemy::runBandAction(const BandStep& s) {
    const std::string& a = s.action;
    if (a == "gun") {
        if (gun.requiresWeapon && heldWeapon == -1)
            return kPass;
        startGun(s.ignoreCooldown);
        return kActed;
    }
    if (a == "walk") {
        // An enemy already walking goes on; one settled and roughly facing its way sets off.
        if (status == Walking)
            return kWalk;
        if (blendWeight > 1.0f && isFacingWanted(2.094f)) {
            goWalking();
            return kWalk;
        }
        return kPass;
    }
    if (a == "pickup")
        return tryPickUpWeapon() ? kActed : kPass;
    if (a == "hop") {
        startHop();
    } else if (a == "retreat") {
        startRetreat();
    } else if (a == "run") {
        if (clipIds.run >= 0 && status != Running)
            startRunning();
    } else if (a == "blow") {
        startAttack(attackIndexByName(s.blow), status == Walking);
    } else if (a == "rand") {
        startRandomAlternative(s);
    } else {
        return kPass;
    }
    return kActed;
}

void Enemy::startRandomAlternative(const BandStep& s) {
    const int r = s.n > 0 ? nextRandom() % s.n : 0;
    const bool first = s.n <= 0 || r == 0;
    const std::string& pick = first ? s.zero : s.orElse;
    const std::string& other = first ? s.orElse : s.zero;
    if (pick == "gun") {
        if (!(gun.requiresWeapon && heldWeapon == -1)) {
            startGun(true);
            return;
        }
        startAttack(attackIndexByName(other), status == Walking);
        return;
    }
    startAttack(attackIndexByName(pick), status == Walking);
}

bool Enemy::thinkBand(float d, Hero& hero) {
    const CharacterDef::Ai& melee = def().ai;
    const float l = melee.fightDistSq;
    const bool up = platformJump.enabled && hero.pelvisPosition.y - pelvisPosition.y > platformJump.targetAbove;
    const bool middle = l < d && d < ai.farAttackMinDistSq;
    // Facing its hero with no attack that reaches it, the enemy goes on approaching: standing to
    // attack with nothing to throw would hold it still for good.
    const int attack = !up && !middle && isFacingTarget(melee.facingTolerance) ? chooseAttack(d) : -1;
    if (attack >= 0) {
        startAttack(attack, status == Walking);
        return status == Walking;
    }
    const auto setOffWhenSettled = [this] {
        if (blendWeight > 1.0f && status != Walking)
            goWalking();
        return true;
    };
    // Without a pause mode the pause never runs: it counts as over, as a pause of 0 s, so an
    // enemy without any pause still approaches.
    const bool paused = ai.pause.mode != 0;
    if (float(maxLife) * ai.approachLife > float(life) || d > 2.0f * l) {
        if (up && tryPlatformJump(&hero, true))
            return false;
        if (paused && status == Waiting && pauseTimer <= ai.pause.seconds)
            return false;
        return setOffWhenSettled();
    }
    if (paused && ai.pause.seconds > pauseTimer) {
        if (status != Waiting) {
            absorbRootMotion();
            blendWeight = 0.0f;
            clipForStatus();
            settleInWaiting();
        }
        return false;
    }
    return setOffWhenSettled();
}

}  // namespace vexa::gameplay
