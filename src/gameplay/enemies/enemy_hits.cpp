// An enemy taking a blow: the refusals, the side and the touch test, blood and the hurt sound,
// the counter-react, the hit kind with the parry and the armoured blow, the height at the hit
// and the switch to the hit clip; damage, a kill by a hold, and death.
#include "gameplay/enemies/enemy.h"

#include "core/base/log.h"
#include "core/settings/settings.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/stage/stage_services.h"
#include "state/game_context.h"

#include <algorithm>

namespace vexa::gameplay {

namespace {

// Takes off one turn above pi and leaves low angles alone, which is enough for a heading in (-pi,
// pi] plus half a turn: 3.0 + 3.1416 = 6.1416 becomes -0.1416.
float wrapHeading(float a) { return a > 3.1416f ? a - 6.2832f : a; }

}  // namespace

// A clip switch outside the enemy's own step (modelOffset is the placement there): the pelvis's
// world x and z become the position, the clip starts, the pose is finished and placed.
void Enemy::switchClipFromOutside(int clip, int newStatus) {
    ClipInfo& c = clipInfo(clip);
    c.runTime = c.start;
    // The pelvis is read before playClip, while the old clip still shows where the body is; y is
    // left as it was.
    const Vec3 pelvis = bonePosition(pelvisBone);
    position.x = pelvis.x;
    position.z = pelvis.z;
    playClip(clip, c.start);
    status = newStatus;
    finishPose();
    recentreRoot();
    modelOffset = position + rootOffset;
}

// A const test that hit runs first, so a refused blow leaves life, timers and lastBlowId
// untouched.
bool Enemy::refusesBlow(const Blow& blow) const {
    if (killedByStage || immune) return true;
    // Kinds 4 and 5 are the falls; the enemy counts as down once the fall clip has reached its
    // hitTime.
    const int fallClip = hitKind >= 4 && hitKind < 6 ? clipIds.hit[hitKind] : -1;
    const bool down = fallClip >= 0 && clips[size_t(fallClip)].runTime >= clips[size_t(fallClip)].hitTime;
    // In these states the id of the last blow is refused, so one swing touching over several steps
    // counts once. A blow with a new id still lands unless the enemy is down.
    if (status == IsHit || (status == Defense && defense.enabled) || unhitTimer > 0.0f) {
        if (blow.blowId == lastBlowId || down) return true;
    }
    if (status == Rising || status == Taked || status == Dying || status == Taking) return true;
    if (status == Entering && clipIds.entrance >= 0 && entrance.invulnerableUntil >= clips[size_t(clipIds.entrance)].runTime) {
        return true;
    }
    // Only power below minPower is turned away here; a blow of exactly minPower goes through.
    if (status == Fighting && attackIndex == armoredBlow.blow && blow.power < armoredBlow.minPower) return true;
    if (counterReact.enabled) {
        if (status == Reacting && clipIds.reacting >= 0 &&
            clips[size_t(clipIds.reacting)].runTime <= clips[size_t(clipIds.reacting)].endHit) {
            return true;
        }
        if (life <= 0) return true;
    }
    return false;
}

// Returns 0 for a refused or missed blow, 1 for one that lands, 2 for one answered by the
// counter-react or a parry, and the enemy's points when no life is left.
int Enemy::hit(const Blow& blow) {
    if (refusesBlow(blow)) return 0;
    const int hitClip = hitKind >= 0 && hitKind < 6 ? clipIds.hit[hitKind] : -1;
    // Taken now because hitKind is overwritten below: it tells whether the previous hit clip had
    // yet to reach its hitTime, which struckHeight needs later.
    const bool early = status == IsHit && clipInfoOrSpare(hitClip).hitTime > clipInfoOrSpare(hitClip).runTime;
    const BlowContact contact = meetBlow(blow);
    if (contact.bone == -2) return 0;
    if (unhitWindow > 0.0f) unhitTimer = unhitWindow;
    if (bossKit.resetSlowMoOnHit || (status == Entering && entrance.slowMo > 0.0f)) world->timeScale = 1.0f;
    wallsOff = 0;
    propsOff = 0;
    // An enemy without a target takes the nearest of the first four heroes and raises the shared
    // limit by one, up to 5. The clamp turns a nearestHero of -1 into 0.
    if (!target && world->maxEvilsPerGood < 5 && !world->heroes.empty()) {
        ++world->maxEvilsPerGood;
        const int last = std::min(int(world->heroes.size()), 4) - 1;
        const int index = std::clamp(nearestHero, 0, last);
        target = world->heroes[size_t(index)];
        targetIndex = index;
        takeAttackSlot(*target);
    }
    // Noted before any blood is emitted, so that a parry can expire the particles of this blow and
    // leave older ones alone.
    const uint32_t serial = fx::ParticleEmitter::nextSerial(bloodEmitter.get());
    bleedOrCry(blow);
    // A long enough run of quick hits sets off the reaction. It returns before takeDamage and
    // before lastBlowId is stored, so the triggering blow costs no life.
    if (counterReact.enabled && life > 0 && !inactive) {
        if (sinceLastHit < counterReact.comboWindow && comboDuration >= counterReact.comboMin && status != Reacting &&
            clipIds.reacting >= 0) {
            switchClipFromOutside(clipIds.reacting, Reacting);
            if (voices.react >= 0) playVoice(voices.react);
            thinkTimer = 0.0f;
            return 2;
        }
        // A gap of comboWindow or more breaks the run, and its duration starts again from zero.
        if (sinceLastHit >= counterReact.comboWindow) comboDuration = 0.0f;
        sinceLastHit = 0.0f;
    }
    thinkTimer = 0.0f;
    lastBlowId = blow.blowId;
    // Worked out from the status before the blow, since the code below changes it; in other states
    // the hit pose appears at once.
    const bool blend = hitBlend && (status == Walking || status == Held || status == Dancing || status == Fighting ||
                                    status == Running || status == Defense || status == Joking || status == Sleeping);
    if (blow.power > 4) dropWeapon();
    // The heading itself jumps at once; with blend only the pose fades, from weight 0.
    const auto turnTo = [&](float heading) {
        wantedFacing = wrapHeading(heading);
        if (blend) {
            clipForStatus();
            blendWeight = 0.0f;
        } else {
            blendWeight = 1.0f;
        }
        facing = wantedFacing;
    };
    const auto knockDown = [&](int kind) {
        hitKind = kind;
        startHeadBleed();
    };
    const auto killed = [&] {
        if (bossKit.killSlowMo > 0.0f) world->timeScale = bossKit.killSlowMo;
    };
    // Struck from behind, the enemy faces the way the blow travels and damage is settled first:
    // death or power above 4 gives the fall 5, anything else the stagger 3.
    if (contact.behind) {
        turnTo(blow.facing);
        if (takeDamage(blow.power)) {
            killed();
            knockDown(5);
        } else if (blow.power > 4) {
            knockDown(5);
        } else {
            hitKind = 3;
            sayVoice(voices.hurt);
        }
    } else {
        // Struck from the front, it turns against the blow. Power up to 4 gives kind 0, or 1 at
        // the foot, 5 to 7 gives 2, and 8 or more the fall 4.
        turnTo(blow.facing + 3.1416f);
        bool parry = false;
        if (blow.power > 4) {
            hitKind = 2;
            if (blow.power > 7) {
                knockDown(4);
            } else {
                sayVoice(voices.hurt);
            }
        } else {
            hitKind = contact.foot ? 1 : 0;
            sayVoice(voices.hurt);
            parry = blow.power <= defense.maxPower;
        }
        const EnemyAttack* attack = currentAttack();
        const bool earlyFight = status == Fighting && attack && clipInfoOrSpare(attack->clip).runTime < defense.earlyBlowTime;
        // A parry returns before takeDamage, so it costs no life. As lastBlowId is already stored,
        // the same swing is refused on later steps while the enemy is in Defense.
        if (parry && defense.enabled && clipIds.defense >= 0 &&
            (status == Walking || status == Waiting || status == Defense || earlyFight)) {
            switchClipFromOutside(clipIds.defense, Defense);
            movingHit = 0;
            logDebug("enemy {} parries power {}", def().id, blow.power);
            fx::ParticleEmitter::expireFrom(bloodEmitter.get(), serial);
            return 2;
        }
        // A lethal blow overrides the kind chosen by power, so even a light one ends in the fall
        // 4.
        if (takeDamage(blow.power)) {
            killed();
            knockDown(4);
        }
    }
    // Damage has been taken by now, but the attack goes on with its clip and status. Falls are
    // excluded, so a killing blow still brings the enemy down.
    if (armoredBlow.noReaction && status == Fighting && attackIndex == armoredBlow.blow && hitKind < 4) {
        logDebug("enemy {} armoured hit: power {} life {}", def().id, blow.power, life);
        return life > 0 ? 1 : def().points;
    }
    startHitReaction(contact.behind, early);
    releaseHolder();
    logDebug("enemy {} hit: power {} blow {} life {}", def().id, blow.power, blow.blowId, life);
    return life > 0 ? 1 : def().points;
}

// Needs hitKind, facing and blendWeight already set by hit.
void Enemy::startHitReaction(bool behind, bool early) {
    const int clip = clipIds.hit[std::clamp(hitKind, 0, 5)];
    ClipInfo& c = clipInfo(clip);
    c.runTime = c.start;
    const Vec3 pelvis = bonePosition(pelvisBone);
    position.x = pelvis.x;
    position.z = pelvis.z;
    // From the front struckHeight runs with the new clip playing, from behind with the old one, so
    // the two playClip calls can't be merged.
    if (!behind) playClip(clip, c.start);
    const float lowest = struckHeight(groundY, early);
    position.y = lowest;
    // Uses the pelvis height from before finishPose; with lowest at 0 and the pelvis at 0.9 it is
    // -0.9.
    footToPelvis = lowest - pelvisPosition.y;
    fallVy = 0.0f;
    fallTime = 0.0f;
    fallY0 = lowest;
    if (behind) playClip(clip, c.start);
    status = IsHit;
    finishPose();
    recentreRoot();
    modelOffset = position + rootOffset;
    movingHit = 0;
}

// True only when this damage ends the life. Hits and holds both come through here.
bool Enemy::takeDamage(int amount) {
    life -= amount;
    lastDamage = float(amount);
    if (life > 0) {
        // Strictly below half: with maxLife 100, behaviour changes at 49 but not at 50.
        if (halfLifeCautious && float(maxLife) * 0.5f > float(life)) behaviour = 0;
        return false;
    }
    if (survivesLethalHit(amount)) return false;
    // life is zero or negative here, so the sum trims the overkill: 3 life less 5 gives -2, and
    // lastDamage becomes 5 - 2 = 3.
    lastDamage += float(life);
    life = 0;
    return true;
}

// The hold and throw counterpart of the killed step in hit; callers use the result to award
// points.
bool Enemy::killedByHold(int amount) {
    const bool died = takeDamage(amount);
    if (died && bossKit.killSlowMo > 0.0f) {
        world->timeScale = bossKit.killSlowMo;
        logInfo("enemy {} killed by a hold or a throw: slow motion x{:.2f} t={:.2f}", def().id, bossKit.killSlowMo,
                world->stageClock);
    }
    return died;
}

void Enemy::die() {
    world->debugEvent("enemy dies");
    status = Dying;
    const bool corpseFlag = world->context && world->context->corpseFade;
    if (corpseFlag) {
        corpseFade = 1.0f;
    } else {
        setFade(1.0f);
    }
    // Without settings violence counts as 3, which gives a burst of 3 * 5 + 16 = 31 particles; at
    // 0 there is none.
    const int violence = world->context && world->context->settings ? world->context->settings->violence : 3;
    if (hitKind == 4 && violence > 0 && def().deathHeadBlood) {
        // Life, place and direction are set on the emitter before emit, so that the burst uses
        // them.
        fx::ParticleEmitter* e = bloodEmitter.get();
        fx::ParticleEmitter::setSparkLife(e, 1.0f);
        fx::ParticleEmitter::setPosition(e, bonePosition(headBone));
        fx::ParticleEmitter::setDirection(e, Vec3{0.0f, 3.0f, 0.0f});
        fx::ParticleEmitter::emit(e, violence * 5 + 16);
        thinkTimer = 0.0f;
    }
    // Gives back the place among the hero's attackers, such as the one hit may have taken.
    if (target) releaseAttackSlot(target);
    sayVoice(voices.death);
    dropWeapon();
    // Ends the slow motion that the killing blow or hold began.
    if (bossKit.killSlowMo > 0.0f) world->timeScale = 1.0f;
    logInfo("enemy {} dies", def().id);
    onDeath();
}

}  // namespace vexa::gameplay
