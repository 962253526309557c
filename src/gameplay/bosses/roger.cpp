// Roger's construction from his "boss" block, what he refuses, his think and his missile.
#include "gameplay/bosses/roger.h"

#include "core/base/log.h"
#include "gameplay/characters/rotations.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/stage/stage_services.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

using nlohmann::json;

namespace {

}  // namespace

// Builds the boss, refuses blows and holds while he rides the helicopter, and picks his next move.
// think() runs the missile cooldown down, and approach() decides whether thinkWithTarget() or
// thinkWithoutTarget() goes on; both choose by squared distance and call the start methods. Those
// set status, attackIndex and the clip, which the step methods then play until backToWaiting().
// Where a move blends, clipForStatus() has to run before status and attackIndex change, because it
// notes the outgoing clip as the one to blend from.
Roger::Roger(StageWorld* world_, std::shared_ptr<CharacterAssets> assets_, gl::Texture* skin_, const EnemySpawn& spawn)
    : Boss(world_, std::move(assets_), skin_, spawn) {
    if (!assets || !assets->def) return;
    heliClip = clipOrdinal("helicopter");
    punchClip = clipOrdinal("punch");
    comboClip = clipOrdinal("combo");
    missileClip = clipOrdinal("missile");
    jumpClip = clipOrdinal("jump");
    bazookaBone = boneIndex("bazooka");
    readBossBlock();
    setDefenseDefaults();
    // The negated test also catches NaN, so anything but a positive number falls back to 0.25.
    if (!(bossKit.killSlowMo > 0.0f)) bossKit.killSlowMo = 0.25f;
    voices.hurt = 2;
    voices.hurtHeavy = 3;
    voices.death = 3;
    // Only behaviour 0 arrives by helicopter; the others keep the status the base constructor left
    // and skip the ride's setup.
    if (spawn.behaviour != 0) return;
    status = Helicopter;
    clipInfo(heliClip).runTime = 0.0f;
    playClip(heliClip, 0.0f);
    rootOffset.x = 0.0f;
    rootOffset.z = 0.0f;
    shadowHeight = pelvisPosition.y - 1.03f;
}

void Roger::readBossBlock() {
    const json boss = def().root.value("boss", json::object());
    if (!boss.is_object()) return;
    const json missile = boss.value("missile", json::object());
    // The member's own value is the fallback, so a missing key keeps the header's default, 4.0
    // here and 39.0 for the distance.
    missileCooldownTime = missile.value("cooldown", missileCooldownTime);
    missileMinDistSq = missile.value("minDistSq", missileMinDistSq);
}

// Without a defense of his own he parries front blows up to power 7 while walking, waiting,
// defending or early in an attack.
void Roger::setDefenseDefaults() {
    const json& f = def().features;
    const auto own = f.is_object() ? f.find("defense") : f.end();
    if (own == f.end() || !own->is_object()) {
        defense.enabled = true;
        defense.maxPower = 7;
        defense.earlyBlowTime = 0.2f;
    }
    // Looked up only if the clip is still unresolved, and also when the description has its own
    // defense.
    if (clipIds.defense < 0) clipIds.defense = clipOrdinal("defense");
}

int Roger::hit(const Blow& b) {
    if (status == Helicopter || b.blowId == 1999 || life < 1) return 0;
    return Enemy::hit(b);
}

int Roger::take(const TakeRequest& request) {
    if (status == Helicopter) return 0;
    return Enemy::take(request);
}

void Roger::setCarryTransform(int mode, const Mat4& m) {
    carryMode = mode;
    carrier = m;
}

int Roger::attackClipOf(int index) const {
    switch (index) {
    case 0: return punchClip;
    case 1: return comboClip;
    default: return missileClip;
    }
}

int Roger::clipForStatus() {
    switch (status) {
    case Fighting:
        poseBlendPending = 0;
        hitBlendActive = 0;
        return blendFromClip = attackClipOf(attackIndex);
    case Jump:
        poseBlendPending = 0;
        hitBlendActive = 0;
        return blendFromClip = jumpClip;
    default: return Enemy::clipForStatus();
    }
}

bool Roger::think() {
    // Runs down only when think() is called, so time spent in moves that don't call it does not
    // count.
    if (missileCooldown > 0.0f) missileCooldown -= world->worldDt;
    switch (approach()) {
    case Approach::Paused: return status == Walking;
    case Approach::Target: return thinkWithTarget();
    case Approach::NoTarget: break;
    }
    return thinkWithoutTarget();
}

bool Roger::thinkWithTarget() {
    // Squared distance: 3.0 is about 1.73 away, 2.5 about 1.58 and the default missile limit of 39
    // about 6.24.
    const float v = heroDistSq[targetIndex];
    const bool facingOk = facesWanted();
    if (behaviour != 0) {
        if (v > 3.0f) return walkOrWait(false);
        if (v > 2.5f && facingOk) {
            startJump();
        } else {
            startPunch();
        }
        return false;
    }
    if (status == Helicopter) return false;
    if (v > 3.0f) {
        if (v > missileMinDistSq && missileCooldown <= 0.0f) {
            missileCooldown = missileCooldownTime;
            startMissile();
            return false;
        }
        return walkOrWait(true);
    }
    if (v > 2.5f && facingOk) {
        // Below a quarter of his life he always jumps: with maxLife 200 that starts at 49, while
        // 50 still draws. Otherwise two random bits decide, so three values of four give the combo
        // and zero the jump.
        if (float(life) < 0.25f * float(maxLife)) {
            startJump();
        } else if ((world->nextRandom() & 3u) != 0) {
            startAttack(1, true, true, 0);
        } else {
            startJump();
        }
        return false;
    }
    startPunch();
    return false;
}

// Walking on: once the last blend is over a Roger who is not walking starts to; before it,
// behaviour 0 keeps a waiting Roger standing and behaviour 1 walks only while walking.
bool Roger::walkOrWait(bool waitingStays) {
    if (blendWeight > 1.0f) {
        if (status != Walking) {
            // The blend restarts from the clip of the status he is leaving, so status changes only
            // after clipForStatus().
            blendWeight = 0.0f;
            clipForStatus();
            status = Walking;
            thinkTimer = 0.0f;
        }
        return true;
    }
    if (waitingStays) return status != Waiting;
    return status == Walking;
}

bool Roger::thinkWithoutTarget() {
    if (status == Helicopter) return false;
    if (status != Waiting && status != Fighting) {
        absorbRootMotion();
        blendWeight = 0.0f;
        clipForStatus();
        status = Waiting;
        thinkTimer = 0.0f;
        startClip(clipIds.guard);
    }
    // The index is checked before it is used on heroDistSq. Even with no target to approach, a
    // hero within about 1.64 draws a punch or a combo, one random bit choosing.
    if (isHeroIndex(targetIndex) && heroDistSq[targetIndex] < 2.7f) {
        startAttack(int(world->nextRandom() & 1u), false, true, -1);
        sayVoice(-1);
    }
    return endFallback();
}

void Roger::startPunch() { startAttack(0, false, true, 1); }

void Roger::startAttack(int index, bool blend, bool withClip, int voice) {
    absorbRootMotion();
    if (withClip) {
        // A combo begun from Waiting gets 1.0 and one begun from Walking gets 0.0; callers that
        // pass blend as false always get 0.0.
        blendWeight = blend && status != Walking ? 1.0f : 0.0f;
        clipForStatus();
    }
    status = Fighting;
    thinkTimer = 0.0f;
    attackIndex = index;
    if (voice >= 0) playVoice(voice);
    startClip(attackClipOf(index));
    inFlight = false;
    if (index == 1) comboStep = 0;
}

void Roger::startJump() {
    absorbRootMotion();
    blendWeight = 0.0f;
    clipForStatus();
    status = Jump;
    thinkTimer = 0.0f;
    playVoice(1);
    startClip(jumpClip);
    inFlight = false;
}

// Unlike startAttack() it sets neither blendWeight nor the clip to blend from, and plays no voice.
// The caller sets the cooldown.
void Roger::startMissile() {
    absorbRootMotion();
    status = Fighting;
    thinkTimer = 0.0f;
    attackIndex = 2;
    startClip(missileClip);
    inFlight = false;
}

void Roger::backToWaiting(bool snap) {
    // Snapping puts him where the pelvis ended up, x and z only; modelOffset is then rebuilt below
    // from the new position.
    if (snap) {
        const Vec3 pelvis = bonePosition(pelvisBone);
        position.x = pelvis.x;
        position.z = pelvis.z;
    } else {
        absorbRootMotion();
    }
    blendWeight = 0.0f;
    clipForStatus();
    status = Waiting;
    thinkTimer = 0.0f;
    comboStep = 0;
    startClip(clipIds.guard);
    if (snap) modelOffset = position + rootOffset;
    inFlight = false;
}

void Roger::fireMissile() {
    if (!world->services || bazookaBone < 0) return;
    const Mat4 m = boneMatrix(bazookaBone);
    const Vec3 from = bonePosition(bazookaBone);
    const Vec3 dir{m.m[8], m.m[9], m.m[10]};
    world->services->fireShot(0, from, dir, facing, -1);
    const Vec3 aimAt = target ? target->pelvisPosition : from;
    // These angles feed only the log. The floor on the length avoids a division by zero, and the
    // clamp keeps asin in its domain: a unit direction with y 0.5 reads as 30 degrees up.
    const float up = std::asin(std::clamp(dir.y / std::max(dir.length(), 1e-6f), -1.0f, 1.0f)) * 57.2958f;
    const float off = wrapPi(std::atan2(aimAt.x - from.x, aimAt.z - from.z) - std::atan2(dir.x, dir.z)) * 57.2958f;
    logInfo("roger fires a missile ({}) up {:.1f} deg, {:.1f} deg off his target, twist {:.2f}",
            enemyStatusName(status), up, off, twist);
}

}  // namespace vexa::gameplay
