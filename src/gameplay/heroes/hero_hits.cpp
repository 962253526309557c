// A hero taking a blow: the refusals, the side and the touch test, the let-go of a held enemy,
// blood or the hurt sound, the reaction (with the run of quick hits that ends in a knock-down),
// damage, the dropped weapon, and the switch to the hit clip at the body's height.
#include "gameplay/heroes/hero.h"

#include "core/base/log.h"
#include "gameplay/characters/character_switches.h"
#include "gameplay/characters/heading.h"
#include "gameplay/enemies/enemy.h"
#include "gameplay/stage/stage_services.h"

#include <algorithm>

namespace vexa::gameplay {

float Hero::blowDistSq(const Blow& blow, int bone) const {
    float best = 1e9f;
    const Vec3 at = bonePosition(bone);
    for (int s = 0; s < std::min(blow.count, Blow::kMaxSources); ++s) {
        best = std::min(best, (blow.sources[s] - at).lengthSquared());
    }
    return best;
}

bool Hero::refusesBlow(const Blow& blow) const {
    if (status == HeroIsHit && blow.blowId == lastBlowId) return true;
    if (hitKind >= 4 || sinceHit <= def().hurt.unhitTime || holdMove != -1) return true;
    switch (status) {
        case HeroRising:
        case HeroSuperBlow:
        case HeroTaking:
        case HeroTaked:
        case HeroDying:
        case HeroFading:
            return true;
        default:
            return false;
    }
}

void Hero::traceBlow(const Blow& blow, bool refused) const {
    if (!blowTraceOn() || blow.count <= 0) return;
    logInfo("hhit: {} t={:.4f} blow={} gate={} st={} last={} unhit={:.3f} d2 head {:.3f} lfoot {:.3f} pelvis {:.3f} "
            "tol {:.3f} sources {}",
            def().id, world->stageClock, blow.blowId, refused ? 0 : 1, heroStatusName(status), lastBlowId, sinceHit,
            blowDistSq(blow, headBone), blowDistSq(blow, lFootBone), blowDistSq(blow, pelvisBone),
            blow.radius + def().hurt.radiusSq, blow.count);
}

int Hero::hit(const Blow& blow) {
    if (!described() || !world) return 0;
    const bool refused = refusesBlow(blow);
    traceBlow(blow, refused);
    if (refused) return 0;

    const ClipInfo& current = clipInfoOrSpare(clipIds[ClipHitLow + std::clamp(hitKind, 0, 5)]);
    const bool early = status == HeroIsHit && current.endHit >= current.runTime;
    const BlowContact contact = meetBlow(blow);
    if (contact.bone == -2) return 0;

    sinceHit = def().hurt.unhitTime - 0.2f;  // the next blow can count 0.2 s later
    if ((status == HeroHolding || status == HeroTaking) && heldEnemy) {
        takeRequest.power = -1;
        heldEnemy->take(takeRequest);  // the enemy answers that it is let go
    }
    bleedOrCry(blow);
    if (heightFromClip) requestPoseFade(0.07f);
    status = HeroIsHit;
    lastBlowId = blow.blowId;
    trails.stopAll();
    hitKind = 0;
    react(blow, contact.behind, contact.foot);
    startHitClip(early);
    logDebug("hero hit: power {} blow {} -> type {} life {}", blow.power, blow.blowId, hitKind, life);
    return 1;
}

void Hero::takeDamage(int power) {
    lastDamage = float(power);
    life -= power;
    if (life <= 0) {
        lastDamage = float(life + power);
        life = 0;
    }
}

void Hero::faceBlow(const Blow& blow, bool behind) {
    wantedFacing = wrapHeadingDown(behind ? blow.facing : blow.facing + 3.1416f);
    facing = wantedFacing;
}

// The hit kind: a light hit, a strong one or a knock-down, and the run of quick hits that ends
// in a knock-down once it has lasted "fallhitdeltatime2" with no pause of "fallhitdeltatime1".
void Hero::react(const Blow& blow, bool behind, bool foot) {
    const float pause = fallHitLimits[0];
    const float run = fallHitLimits[1];
    const auto knockDown = [&](int kind) {
        faceBlow(blow, behind);
        dropWeapon(2);
        hitKind = kind;
    };
    if (behind) {
        if (fallHitTime1 < pause && fallHitTime2 >= run) {
            knockDown(5);
            takeDamage(blow.power);
            return;
        }
        if (fallHitTime1 >= pause) fallHitTime2 = 0.0f;
        fallHitTime1 = 0.0f;
        takeDamage(blow.power);
        if (life == 0 || blow.power > 4) {
            knockDown(5);
        } else {
            hitKind = 3;
        }
        return;
    }
    const float sinceLast = fallHitTime1;
    fallHitTime1 = 0.0f;
    if (sinceLast >= pause) {
        fallHitTime2 = 0.0f;
    } else if (fallHitTime2 >= run) {
        knockDown(4);
        takeDamage(blow.power);
        return;
    }
    if (blow.power <= 4) {
        hitKind = foot ? 1 : 0;
    } else {
        dropWeapon(2);
        hitKind = 2;
        if (blow.power > 7) knockDown(4);
    }
    takeDamage(blow.power);
    if (life == 0) {
        // Killed from the front: knocked back, but only a strong blow (above) drops the weapon.
        faceBlow(blow, behind);
        hitKind = 4;
    }
}

// The root motion so far taken into the position while the model stands placed (a blow arrives
// during another character's step): the pelvis is read about the origin.
void Hero::absorbRootMotionPlaced() {
    const Vec3 placed = modelOffset;
    modelOffset = Vec3{0, 0, 0};
    absorbRootMotion();
    modelOffset = placed;
}

// The reaction clip from its start, with the body kept at the height it was struck at.
void Hero::startHitClip(bool early) {
    const int clip = clipIds[ClipHitLow + hitKind];
    ClipInfo& c = clipInfo(clip);
    c.runTime = c.start;
    absorbRootMotionPlaced();
    const float lowest = struckHeight(groundY, early);
    position.y = lowest;
    footOffset = lowest - pelvisPosition.y;
    fallSpeed0 = 0.0f;
    fallTime = 0.0f;
    fallStartY = lowest;
    playClip(clip, c.start);
    blendProgress = 1.0f;
    finishPose();
    recentreRoot();
    modelOffset = position + rootOffset;
    combo = -1;
    fallStarted = false;
    trails.stopAll();
}

}  // namespace vexa::gameplay
