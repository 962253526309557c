// The enemy's attacks: the choice among the suitable ones, the start of one (with its lead-in),
// the sectors around a hero that attackers share out, and the facing tests.
#include "gameplay/enemies/enemy.h"

#include "core/base/log.h"
#include "gameplay/heroes/hero.h"

#include <cmath>

namespace vexa::gameplay {

// A linear congruential step on state shared through world, so each draw shifts the sequence for
// later callers. The result is 0 to 32767, taken from the upper bits because the lowest ones
// repeat quickly; a state of 0 yields 38.
int Enemy::nextRandom() {
    world->random = world->random * 214013u + 2531011u;
    return int((world->random >> 16) & 0x7fffu);
}

bool Enemy::isHeroIndex(int index) const {
    return index >= 0 && index < int(world->heroes.size()) && index < 4;
}

// Gathers up to 16 attacks that pass all four tests and draws one at random, or returns -1 when
// none fits.
int Enemy::chooseAttack(float distSq) {
    int candidates[16];
    int count = 0;
    for (int k = 0; k < int(attacks.size()) && count < 16; ++k) {
        const AttackDef& a = *attacks[size_t(k)].def;
        // An ordinary attack with behaviour -1 suits any behaviour; the charge and air attacks
        // must name the current one.
        const bool special = k == charge.blow || k == airAttack.blow;
        const bool behaviourOk = special ? a.behaviour != -1 && a.behaviour == behaviour
                                         : a.behaviour == -1 || a.behaviour == behaviour;
        const bool weaponOk = !a.requiresWeapon || heldWeapon != -1;
        // The minimum is inclusive and the maximum exclusive, so ranges 0 to 4 and 4 to 9 never
        // both accept 4. A negative limit is ignored.
        const bool rangeOk = (a.minDistSq < 0.0f || a.minDistSq <= distSq) && (a.maxDistSq < 0.0f || a.maxDistSq > distSq);
        const float frac = size_t(k) < attackProfiles.size() ? attackProfiles[size_t(k)].maxLifeFrac : -1.0f;
        // With a fraction of 0.5 and maxLife 200 the attack opens at 100 life and below.
        const bool lifeOk = frac < 0.0f || float(life) <= float(maxLife) * frac;
        if (!(behaviourOk && weaponOk && rangeOk && lifeOk)) continue;
        candidates[count++] = k;
        if (ai.selectFirst) break;
    }
    if (count == 0) return -1;
    // A lone candidate is returned without a draw, leaving world->random untouched.
    if (count == 1) return candidates[0];
    return candidates[nextRandom() % count];
}

int Enemy::attackIndexByName(const std::string& blowName) const {
    for (size_t i = 0; i < attacks.size(); ++i) {
        if (attacks[i].def->blow == blowName) return int(i);
    }
    return -1;
}

void Enemy::startAttack(int k, bool fade) {
    if (k < 0 || k >= int(attacks.size())) return;
    const EnemyAttack& a = attacks[size_t(k)];
    absorbRootMotion();
    if (fade) {
        blendWeight = 0.0f;
        clipForStatus();
    } else {
        blendWeight = 1.0f;
    }
    thinkTimer = 0.0f;
    if (ai.pause.mode == 1) pauseTimer = 0.0f;
    hitDone = 0;
    // Recorded before the lead-in is chosen, so currentAttack() already names the blow while the
    // lead-in clip plays.
    attackIndex = k;
    logDebug("enemy {} attack {}{}", def().id, a.def->blow, a.leadInClip >= 0 ? " (lead-in)" : "");
    if (a.def->voice >= -1) sayVoice(a.def->voice);
    int clip = a.clip;
    if (a.leadInClip >= 0) {
        status = Jump;
        jumpKind = 0;
        clip = a.leadInClip;
    } else if (a.kind == 2) {
        status = WeaponBlow;
        if (clipIds.weaponBlow >= 0) clip = clipIds.weaponBlow;
    } else {
        status = Fighting;
        fightClock = 0.0f;
        fightMoving = 0;
    }
    if (clip >= 0) {
        ClipInfo& c = clipInfo(clip);
        c.runTime = c.start;
        playClip(clip, c.runTime);
    }
    finishPose();
    recentreRoot();
}

void Enemy::takeAttackSlot(Hero& hero) {
    wantedFacing = std::atan2(pelvisPosition.x - hero.pelvisPosition.x, pelvisPosition.z - hero.pelvisPosition.z);
    // Maps the angle to a starting slot: 0 gives 2.5, cut to 2. From there the search visits 3, 1,
    // 4, 0, 5, 7 and 6, covering all eight.
    int p = int((wantedFacing + 3.1416f) / 6.2832f * 5.0f);
    if (p > 7) p -= 8;
    if (p < 0) p += 8;
    // Tried next: p+1, p-1, p+2, p-2, ...; after 64 steps the search is back on p, then shared.
    for (int step = 1; hero.attackSlots[p] && step <= 64; ++step) {
        p += step % 2 ? step : -step;
        // Adding 8 before the second remainder wraps negatives, so -1 becomes 7.
        p = ((p % 8) + 8) % 8;
    }
    attackSlot = p;
    hero.attackerCount += 1;
    hero.attackSlots[p] = 1;
}

// Undoes takeAttackSlot for the same hero; one call per take keeps attackerCount right.
void Enemy::releaseAttackSlot(Hero* hero) {
    if (!hero) return;
    hero->attackerCount -= 1;
    hero->attackSlots[attackSlot] = 0;
}

// Compares addresses only, without reading the hero, and clears the pointers that would otherwise
// dangle.
void Enemy::forget(const Hero* gone) {
    if (target == gone) {
        target = nullptr;
        targetIndex = -1;
    }
    if (holder == gone) holder = nullptr;
}

bool Enemy::isFacingWanted(float tolerance) const {
    const float d = std::fabs(facing - wantedFacing);
    // The second test handles the wrap at half a turn: 3.1 against -3.1 differs by 6.2, which
    // passes a tolerance of 0.1 because it exceeds 6.1832.
    return d < tolerance || d > 6.2832f - tolerance;
}

bool Enemy::isFacingTarget(float tolerance) const {
    const float d = std::fabs(facing - (ai.faceTarget ? targetAngle : wantedFacing));
    return d < tolerance || d > 6.2832f - tolerance;
}

int Enemy::attackClip(int attack) const {
    return attack >= 0 && attack < int(attacks.size()) ? attacks[size_t(attack)].clip : -1;
}

const EnemyAttack* Enemy::currentAttack() const {
    return attackIndex >= 0 && attackIndex < int(attacks.size()) ? &attacks[size_t(attackIndex)] : nullptr;
}

// Checked against the profile list's own size, so an index gives null until readAttackProfiles has
// filled it.
const AttackProfile* Enemy::attackProfile(int attack) const {
    return attack >= 0 && attack < int(attackProfiles.size()) ? &attackProfiles[size_t(attack)] : nullptr;
}

}  // namespace vexa::gameplay
