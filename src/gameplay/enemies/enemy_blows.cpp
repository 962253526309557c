// The enemy's blows: the delivery of one blow to the heroes, the other enemies and the props
// with the hit flash and the life bar, and the blow of each status's clip window (attack, combo,
// turn attack, counter-react and weapon blow).
#include "gameplay/enemies/enemy.h"

#include "core/base/log.h"
#include "gameplay/characters/character_switches.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/stage/stage_services.h"

#include <algorithm>
#include <array>
#include <string>

namespace vexa::gameplay {

namespace {

// The comparison is exact, so an offset with even a tiny component still goes through the full
// bone matrix in attackBlow.
bool isZero(const Vec3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

}  // namespace

// A second hit in the same step simply restarts the flash from time zero with the newer kind.
void Enemy::startHitFlash(const Vec3& at, int kind) {
    flashPos = at;
    flashTime = 0.0f;
    flashKind = kind;
    fx::SpriteSet::setActive(flashSprites.get(), true);
    fx::SpriteSet::setTime(flashSprites.get(), 0.0f, flashPos);
}

// Tests the blow against heroes, then optionally other enemies, then props. A hit result of 0
// means the blow did not land and leaves flash and bars alone. A negative kindOfFlash selects kind
// 1.
void Enemy::deliverBlow(const Blow& b, bool hitsEnemies, int kindOfFlash) {
    if (inactive) return;
    const int k = kindOfFlash < 0 ? 1 : kindOfFlash;
    // The heroes in player order.
    std::array<Hero*, 4> heroes{};
    int count = 0;
    for (Hero* h : world->heroes) {
        // Entries past the fourth are dropped before the sort, so list order, not player number,
        // decides who is tested.
        if (count < 4) heroes[size_t(count++)] = h;
    }
    std::sort(heroes.begin(), heroes.begin() + count, [](const Hero* a, const Hero* c) { return a->player < c->player; });
    for (int i = 0; i < count; ++i) {
        if (heroes[size_t(i)]->hit(b) == 0) continue;
        startHitFlash(b.sources[0], k);
        // The bars of all enemies are cleared first, this one's included, so the attacker's bar is
        // the one left with a position. If two heroes are hit, the later one in player order
        // decides the place: player 2 gives 320.
        for (Enemy* e : world->enemies) e->lifeBarX = -1;
        lifeBarX = heroes[size_t(i)]->player * 160;
        lifeBarTimer = 2.5f;
    }
    if (hitsEnemies) {
        // The loop walks a copy, so a hit that changes world->enemies cannot invalidate the
        // iteration.
        const std::vector<Enemy*> others = world->enemies;
        for (Enemy* e : others) {
            if (e == this || e->hit(b) == 0) continue;
            startHitFlash(b.sources[0], k);
            e->lifeBarX = -1;
        }
    }
    // Here 0 already counts as a hit, unlike the hit calls above. The flash kind is capped at 1
    // for props: a kind of 3 becomes 1, while 0 stays 0.
    if (world->services && world->services->hitProps(b) >= 0) startHitFlash(b.sources[0], std::min(k, 1));
}

// The limb of a combo blow: 0 right hand, 1 left hand, 2 right foot, 3 left foot, 6 head.
int Enemy::comboLimbBone(int limb) const {
    // Limb 0 has no case of its own; it and any unlisted number fall to the right hand.
    switch (limb) {
    case 1: return lHandBone;
    case 2: return rFootBone;
    case 3: return lFootBone;
    case 6: return headBone;
    default: return rHandBone;
    }
}

const ComboDef* Enemy::comboDescription() const {
    // A combo without blows counts as none: its attack runs as a plain attack.
    const std::optional<ComboDef>& combo = def().combo;
    // The pointer refers into the definition itself, so it must not outlive it. Callers may index
    // blows[0] once it is non-null.
    return combo && !combo->blows.empty() ? &*combo : nullptr;
}

void Enemy::stepBlows() {
    // The blow member is reused from step to step, so the facing is refreshed before a handler
    // fills in the rest.
    blow.facing = facing;
    switch (status) {
    case Fighting:
        attackBlow();
        break;
    case Turning:
        turnAttackBlow();
        break;
    case Reacting:
        counterReactBlow();
        break;
    case WeaponBlow:
        // An enabled gun takes the place of the melee blow in this status; without a clip the call
        // goes to weaponBlowStep, which returns at once.
        if (clipIds.weaponBlow >= 0 && gun.enabled) {
            stepGunFire();
        } else {
            weaponBlowStep();
        }
        break;
    case Entering:
        if (clipIds.entrance >= 0) stepEntranceActions(entranceTime);
        break;
    default:
        break;
    }
}

// Has two routes: a kind 1 attack with a usable combo takes the combo window, and the rest go by
// the attack's blowDef. On both, hit definitions in hits get the first say, and the clip window is
// used when they do not handle the blow. The blow is delivered again on each call inside the
// window.
void Enemy::attackBlow() {
    const EnemyAttack* a = currentAttack();
    if (!a || a->clip < 0) return;
    const ClipInfo& c = clipInfo(a->clip);
    const ComboDef* combo = comboDescription();
    if (a->kind == 1 && combo) {
        // Clamps the step into the list: with three blows, a comboStep of 5 gives 2 and -1 gives
        // 0.
        const int s = std::min(int(combo->blows.size()) - 1, std::max(comboStep, 0));
        if (!hits.empty() && comboModelBlow(*combo, s, c.runTime)) return;
        // The window opens with the first blow whatever the current step is, and stays open until
        // endHitTime; s only changes limb, power and id within it.
        const float w0 = comboHit.fromHitTime ? combo->blows[0].hit : combo->blows[0].start;
        if (!(w0 < c.runTime && c.runTime < combo->endHitTime)) return;
        const int limb = combo->blows[size_t(s)].limb;
        const int bone = comboLimbBone(limb);
        blow.count = 1;
        blow.sources[0] = bonePosition(bone);
        // A foot blow gets a second source halfway between foot and calf: with the foot at height
        // 0.1 and the calf at 0.5, it sits at 0.3 if they are in line.
        if (heightFromClip && (limb == 2 || limb == 3)) {
            const Vec3 calf = bonePosition(limb == 2 ? rCalfBone : lCalfBone);
            blow.sources[1] = (blow.sources[0] + calf) * 0.5f;
            blow.count = 2;
        }
        blow.power = combo->blows[size_t(s)].power;
        // Repeated deliveries within one combo blow share an id, and the next blow brings a new
        // one.
        blow.blowId = s;
        blow.blood = false;
        // Despite its name, radius is filled with a squared tolerance, here and in the other
        // handlers.
        blow.radius = comboHit.toleranceSq;
        deliverBlow(blow, comboHit.hitsEnemies, -1);
        if (blowTraceOn()) {
            logInfo("ehit: {} t={:.4f} clip={:.3f} blow={} src {:.3f},{:.3f},{:.3f}", def().id, world->stageClock,
                    c.runTime, s, blow.sources[0].x, blow.sources[0].y, blow.sources[0].z);
        }
        return;
    }
    const BlowDef* entry = a->blowDef;
    if (!entry) return;
    if (a->def && !hits.empty() && plainModelBlow(*a, *entry, c.runTime)) return;
    const AttackProfile* profile = attackProfile(attackIndex);
    // A profile's hitEnd of zero or more replaces the clip's endHit, and the extension is added in
    // both cases. With an extension of 0.1, hitEnd 0.5 closes the window at 0.6; hitEnd -1 with
    // endHit 0.4 closes it at 0.5.
    const float end = profile && profile->hitEnd >= 0.0f ? profile->hitEnd + profile->extendHitWindow
                                                         : c.endHit + (profile ? profile->extendHitWindow : 0.0f);
    if (!(c.hitTime < c.runTime && c.runTime < end)) return;
    blow.radius = entry->toleranceSq;
    blow.count = 0;
    for (const BlowSource& src : entry->sources) {
        if (blow.count == Blow::kMaxSources) break;
        const int bone = boneIndex(src.bone);
        // A non-zero offset is in the bone's own space, so it needs the node matrix to turn with
        // the limb.
        blow.sources[blow.count++] = isZero(src.offset) ? bonePosition(bone) : nodeWorldMatrix(bone).transformPoint(src.offset);
    }
    // deliverBlow places the flash at sources[0], so a blow without sources must not reach it.
    if (blow.count == 0) return;
    blow.power = entry->power;
    blow.blood = entry->blood;
    // A negative id in the definition means the attack's own index is used.
    blow.blowId = entry->blowId < 0 ? attackIndex : entry->blowId;
    deliverBlow(blow, entry->hitsEnemies, -1);
}

// Same scheme as the plain attack, but the blow is found by name, the window is that of the turn
// clip, and the sources' offsets are not applied.
void Enemy::turnAttackBlow() {
    if (turnAttack.blow.empty()) return;
    const auto found = def().blows.find(turnAttack.blow);
    if (found == def().blows.end()) return;
    const ClipInfo& c = clipInfo(clipIds.turn);
    if (!(c.hitTime < c.runTime && c.runTime < c.endHit)) return;
    const BlowDef& entry = found->second;
    blow.radius = entry.toleranceSq;
    blow.count = 0;
    // A bone the model lacks gives the model offset.
    for (const BlowSource& src : entry.sources) {
        if (blow.count == Blow::kMaxSources) break;
        blow.sources[blow.count++] = bonePosition(boneIndex(src.bone));
    }
    if (blow.count == 0) return;
    blow.power = entry.power;
    blow.blood = entry.blood;
    // Without an id of its own the turn attack uses 2.
    blow.blowId = entry.blowId < 0 ? 2 : entry.blowId;
    deliverBlow(blow, entry.hitsEnemies, -1);
}

void Enemy::counterReactBlow() {
    if (clipIds.reacting < 0) return;
    const ClipInfo& r = clipInfo(clipIds.reacting);
    // Asked before the clip's window is checked, so a model blow is not limited to the times of
    // hitTime and endHit.
    if (!hits.empty() && counterModelBlow(r.runTime)) return;
    if (!(r.hitTime < r.runTime && r.runTime < r.endHit)) return;
    blow.radius = counterReact.toleranceSq;
    blow.count = 0;
    for (const std::string& name : counterReact.sources) {
        if (blow.count == Blow::kMaxSources) break;
        blow.sources[blow.count++] = bonePosition(boneIndex(name));
    }
    // Unlike the other handlers, an empty source list does not cancel the blow; both hands strike
    // instead.
    if (blow.count == 0) {
        blow.sources[0] = bonePosition(rHandBone);
        blow.sources[1] = bonePosition(lHandBone);
        blow.count = 2;
    }
    blow.power = counterReact.power;
    blow.blowId = counterReact.blowId;
    blow.blood = false;
    deliverBlow(blow, false, -1);
}

void Enemy::weaponBlowStep() {
    if (clipIds.weaponBlow < 0) return;
    const ClipInfo& c = clipInfo(clipIds.weaponBlow);
    if (!(c.hitTime < c.runTime && c.runTime < c.endHit)) return;
    // The first source is the far end of the weapon, weaponLength along the hand's z axis, and so
    // also the place of the flash. The second is the hand itself.
    blow.sources[0] = nodeWorldMatrix(rHandBone).transformPoint(Vec3{0.0f, 0.0f, weaponLength});
    blow.sources[1] = bonePosition(rHandBone);
    blow.count = 2;
    blow.power = weapon.power;
    blow.blood = weapon.blood;
    blow.blowId = 10;
    blow.radius = weapon.toleranceSq;
    deliverBlow(blow, false, -1);
}

// The airborne combo: near the floor the clip runs and the landing dust goes down once past the
// freeze mark; in the air the clip holds at that mark and the flight starts at the fall mark.
// True when the clip advances in this step.
bool Enemy::stepComboFlight(int clip) {
    const AirborneProfile& p = comboHit.airborne;
    const ClipInfo& c = clipInfo(clip);
    const float freeze = clipMarkTime(clip, p.freezeKey);
    // With groundY 0, groundEps 0.05 and footToPelvis -0.9, a pelvis at 0.93 gives 0.03 and counts
    // as near the floor.
    if (p.groundEps + groundY > pelvisPosition.y + footToPelvis) {
        movingHit = 0;
        // flipLanded keeps the dust from being placed again on later steps near the floor;
        // stepFight clears it when the combo ends.
        if (c.runTime > freeze && !p.landingDust.empty() && !flipLanded) {
            flipLanded = 1;
            placeDustAtBones(p.landingDust);
        }
        return true;
    }
    // movingHit latches the start of the flight, so speed and start height are taken once until
    // the floor branch clears it. The fall mark must not lie beyond the time at which the clip
    // holds, or the flight would not start in the air.
    if (c.runTime >= clipMarkTime(clip, p.fallKey) && !movingHit) {
        movingHit = 1;
        fallVy = p.vy0;
        fallTime = 0.0f;
        fallY0 = position.y;
    }
    return c.runTime < freeze;
}

// Advances the clip of the current attack and returns the enemy to waiting at its end. Combos,
// airborne attacks and plain attacks each have their own way of ending.
void Enemy::stepFight() {
    const EnemyAttack* a = currentAttack();
    if (!a || a->clip < 0) {
        toWaiting(1.0f);
        return;
    }
    ClipInfo& c = clipInfo(a->clip);
    // Aim follows the target only in the early part of the clip; after fightReaim the direction
    // stays as it was.
    if (ai.fightReaim > 0.0f && target && c.runTime < ai.fightReaim) {
        wantedFacing = std::atan2(pelvisPosition.x - target->pelvisPosition.x, pelvisPosition.z - target->pelvisPosition.z);
    }
    const ComboDef* combo = comboDescription();
    if (a->kind == 1 && combo) {
        const int n = int(combo->blows.size());
        const int s = std::min(n - 1, std::max(comboStep, 0));
        // While the flight holds the clip, neither its time nor the combo step moves on.
        if (comboHit.airborne.present && !stepComboFlight(a->clip)) return;
        // The model's definition of the blow may end it later or sooner than the combo says.
        const HitDef* h = findHit("combo." + std::to_string(s));
        const float end = h && h->end > 0.0f ? h->end : combo->blows[size_t(s)].end;
        c.runTime += world->worldDt;
        if (c.runTime <= end) return;
        // Clip time is not reset between blows, so their end times must ascend along one clip. At
        // most one step is taken per call.
        ++comboStep;
        if (comboStep < n) {
            sayVoice(voices.combo);
            return;
        }
        absorbRootMotion();
        blendWeight = 0.0f;
        clipForStatus();
        comboStep = 0;
        settleInWaiting();
        movingHit = 0;
        flipLanded = 0;  // the next airborne combo puts its landing dust down again
        return;
    }
    const AttackProfile* profile = attackProfile(attackIndex);
    // Kept to detect the crossing: with the mark at 0.50, a step from 0.49 to 0.51 strikes, and
    // the next one starts past it.
    const float before = c.runTime;
    // The quake strikes once, in the step whose advance reaches its mark.
    const auto quakeOnMark = [&] {
        if (!profile || !profile->quake.enabled) return;
        const float mark = clipMarkTime(a->clip, profile->quake.key);
        if (before < mark && c.runTime >= mark) quake(*profile);
    };
    if (profile && profile->airborne.present) {
        if (!stepAirborne(a->clip, profile->airborne)) {
            quakeOnMark();
            return;
        }
        absorbRootMotion();
        if (profile->airborne.blendOut) {
            blendWeight = 0.0f;
            clipForStatus();
        } else {
            blendWeight = 1.0f;
        }
        settleInWaiting();
        movingHit = 0;
        flipLanded = 0;
        // collideBody skips wall and prop tests while these are set, so they must be cleared when
        // the attack ends.
        wallsOff = 0;
        propsOff = 0;
        return;
    }
    c.runTime += world->worldDt;
    if (c.runTime <= c.end) {
        quakeOnMark();
        return;
    }
    wallsOff = 0;
    propsOff = 0;
    absorbRootMotion();
    // With fightEndBlend the blend starts from zero out of the attack clip; otherwise the weight
    // starts at 1.
    blendWeight = ai.fightEndBlend ? 0.0f : 1.0f;
    blendFromClip = a->clip;
    settleInWaiting();
}

}  // namespace vexa::gameplay
