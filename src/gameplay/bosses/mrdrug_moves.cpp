// MrDrug's moves: the quake punch and the combo, the jump-shot, the entrance with its volley, the
// head-butt, the blows of each, and his part of the boss step.
#include "gameplay/bosses/mrdrug.h"

#include "core/base/log.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/stage/stage_services.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

// Shared exit of the punch, combo, jump-shot and head-butt. With a blend below 1 clipForStatus is
// called for its side effect, before settleInWaiting, so it still sees the status of the move
// being left.
void MrDrug::backToWaiting(float blend) {
    absorbRootMotion();
    blendWeight = blend;
    if (blend < 1.0f) clipForStatus();
    settleInWaiting();
}

void MrDrug::startAttack(int index, bool blend) {
    absorbRootMotion();
    // A start from Walking takes the zero-weight branch even when the caller asks for a blend.
    // That branch must run before status changes, because clipForStatus has to see the old one.
    if (blend && status != Walking) {
        blendWeight = 1.0f;
    } else {
        blendWeight = 0.0f;
        clipForStatus();
    }
    status = Fighting;
    thinkTimer = 0.0f;
    playVoice(0);
    attackIndex = index;
    startClip(index != 0 ? comboClip : punchClip);
    // stepFighting and buildBlow both index the combo's blows with this, so a new attack has to
    // begin at blow 0.
    comboStep = 0;
}

void MrDrug::startJumpShot() {
    startShotMove(Jump, jumpClip);
    // The entrance volley uses the same flag and leaves it set; without this reset stepJumpShot
    // would skip the shot.
    shotFired = false;
    inFlight = false;
    moveLanded = false;
}

// The caller finishes the pose: the head-butt starts from a hit and from a rise.
void MrDrug::startHeadHit() {
    ClipInfo& c = clipInfo(headHitClip);
    c.runTime = c.start;
    playClip(headHitClip, c.runTime);
    // Reacting makes hit() refuse blows until the clip has passed endHit, and take() refuse holds
    // for the whole clip.
    status = Reacting;
    playVoice(0);
}

void MrDrug::shoot(const Vec3& rightDir, const Vec3& leftDir) {
    if (!world->services) return;
    world->services->fireShot(3, bonePosition(rHandBone) + position + rootOffset, rightDir, facing, -1);
    world->services->fireShot(3, bonePosition(lHandBone) + position + rootOffset, leftDir, facing, -1);
    logInfo("mrdrug shoots");
}

// The punch shakes the floor: everyone standing on the boss's floor level is struck where they
// stand; whoever is in the air escapes.
void MrDrug::quake() {
    // A shake already running is neither prolonged nor sounded again, but the blow below still
    // goes out.
    if (!(world->shakeTime > 0.0f)) {
        world->shakeTime = quakeShake;
        world->playSound(SoundFall);
    }
    Blow b;
    b.power = quakePower;
    // Always 0 here, as only the punch calls quake. The fist in buildBlow carries the same id, so
    // someone still reeling from the quake is not struck twice by one punch.
    b.blowId = attackIndex;
    b.count = 1;
    b.facing = facing;
    b.radius = quakeRadius;
    // The source copies each target's x and z, so horizontal distance never matters; only the
    // height above groundY decides.
    const auto at = [this](const Vec3& pelvis) { return Vec3{pelvis.x, groundY, pelvis.z}; };
    // The loop walks a copy, so a hit that changes the world's list cannot invalidate the
    // iteration.
    const std::vector<Hero*> heroes = world->heroes;
    for (Hero* h : heroes) {
        b.sources[0] = at(h->pelvisPosition);
        h->hit(b);
    }
    const std::vector<Enemy*> enemies = world->enemies;
    for (Enemy* e : enemies) {
        if (e == this) continue;
        b.sources[0] = at(e->pelvisPosition);
        e->hit(b);
    }
    logInfo("mrdrug quake");
}

bool MrDrug::turnsNow() const {
    if (status == Jump) return false;
    // The quake punch keeps its heading once it has wound up.
    if (status != Fighting || attackIndex != 0 || punchClip < 0) return true;
    // A missing punch clip has already returned above, so the index cannot be negative.
    return clips[size_t(punchClip)].runTime < 0.15f;
}

bool MrDrug::poseOwnStatus() {
    const auto sample = [this](int clip) {
        if (clip >= 0) playClip(clip, clipInfo(clip).runTime);
    };
    switch (status) {
    case Held:
        // While he is held, hitKind 1 picks held-hit clip 0, and 2 or more picks clip 1. The clips
        // from 2 up belong to throws, see thrownClip.
        sample(hitKind != 0 ? clipIds.hitHeld[std::clamp(hitKind - 1, 0, 1)] : clipIds.held[heldFromBehind ? 1 : 0]);
        return true;
    case Taked:
        stepThrownPose();
        return true;
    case Fighting: sample(attackIndex != 0 ? comboClip : punchClip); return true;
    case Jump: sample(jumpClip); return true;
    case Reacting: sample(headHitClip); return true;
    case Entering:
        sample(entranceClip);
        if (inFlight) {
            // Forward is against the (sin, cos) vector, hence the negative speed: at facing 0 he
            // moves towards negative z.
            position = position + Vec3{std::sin(facing), 0.0f, std::cos(facing)} * (entranceHSpeed * world->k);
        }
        return true;
    case Dying:
        // The pose is frozen at the time where stepKnockDown ended, so the body lies still.
        if (clipIds.hit[4] >= 0) playClip(clipIds.hit[4], deathAt);
        return true;
    default: return false;
    }
}

void MrDrug::stepStatus() {
    const float dt = world->worldDt;
    // Cleared in every other status, so a throw that was broken off cannot make the next one skip
    // its first-frame setup.
    if (status != Taked) takedStarted = false;
    switch (status) {
    case Walking:
    case Waiting: {
        waitTimer += dt;
        // With the default waitingTime of 0.5 the rhythm starts over after one second.
        if (waitTimer > 2.0f * waitingTime) waitTimer = 0.0f;
        const int before = status;
        stepWalkOrWait();
        if (before == Waiting && status == Turning) playVoice(0);
        break;
    }
    case Turning: stepTurnClip(); break;
    case IsHit: stepKnockDown(); break;
    case Rising: stepRising(); break;
    case Taked: stepThrown(); break;
    case Dying: stepDefeat(); break;
    case Fighting: stepFighting(); break;
    case Entering: stepEntrance(); break;
    case Jump: stepJumpShot(); break;
    case Reacting: stepReacting(); break;
    case Held: stepHeld(); break;
    default: break;
    }
}

void MrDrug::stepFighting() {
    const float dt = world->worldDt;
    if (attackIndex != 0) {
        const ComboDef* combo = comboDescription();
        if (!combo) {
            backToWaiting(0.0f);
            return;
        }
        const int n = int(combo->blows.size());
        const int s = std::min(comboStep, n - 1);
        ClipInfo& c = clipInfo(comboClip);
        c.runTime += dt;
        // All blows share one clip timeline, so runTime is not reset between them. With three
        // blows comboStep goes 0, 1, 2, and the end of the third returns him to waiting.
        if (c.runTime < combo->blows[size_t(s)].end) return;
        ++comboStep;
        if (comboStep < n) {
            playVoice(0);
            return;
        }
        comboStep = 0;
        backToWaiting(0.0f);
        return;
    }
    ClipInfo& c = clipInfo(punchClip);
    if (punchClip < 0 || c.runTime > c.end) {
        backToWaiting(0.0f);
        return;
    }
    // True in just the one frame whose step reaches hitTime: with hitTime 0.50 and dt 0.02, a
    // runTime of 0.49 fires and the next, 0.51, does not. The test must therefore come before
    // runTime advances.
    if (c.runTime < c.hitTime && c.hitTime <= c.runTime + dt) quake();
    c.runTime += dt;
}

void MrDrug::stepJumpShot() {
    ClipInfo& c = clipInfo(jumpClip);
    if (jumpClip < 0 || c.runTime > c.end) {
        backToWaiting(1.0f);
        moveLanded = false;
        return;
    }
    if (!shotFired && c.runTime > c.hitTime) {
        // The horizontal part has length 1 and jumpShotDirY comes on top, so the vector is not
        // normalised. Both hands fire parallel.
        const Vec3 dir{-std::sin(facing), jumpShotDirY, -std::cos(facing)};
        shoot(dir, dir);
        shotFired = true;
    }
    if (stepAirborneMove(c, c.endHit, c.endHit, jumpShotGroundEps, jumpShotVy0)) landingPuffs();
}

void MrDrug::stepEntrance() {
    ClipInfo& c = clipInfo(entranceClip);
    if (entranceClip < 0 || c.runTime > c.end) {
        endEntrance();
        return;
    }
    if (!shotFired && c.runTime > c.hitTime) {
        const float s = std::sin(facing);
        const float k = std::cos(facing);
        // The two shots spread to either side of his heading: at facing 0 the right hand fires
        // along (-0.125, 1, -0.4) and the left along (0.125, 1, -0.4).
        shoot(Vec3{-s / 3.0f - 0.125f * k, 1.0f, 0.125f * s - k / 2.5f},
              Vec3{0.125f * k - s / 3.0f, 1.0f, -k / 2.5f - 0.125f * s});
        shotFired = true;
    }
    if (stepAirborneMove(c, c.endHit, c.endHit, jumpShotGroundEps, entranceVy0)) {
        landingPuffs();
        world->timeScale = 1.0f;
    }
}

void MrDrug::endEntrance() {
    blendWeight = 1.0f;
    status = Waiting;
    ClipInfo& guard = clipInfo(clipIds.guard);
    guard.runTime = guard.start;
    absorbRootMotion();
    playClip(clipIds.guard, guard.runTime);
    finishPose();
    recentreRoot();
    // fallGateOpen lets him fall freely in Waiting, so the fall restarts from his present height
    // instead of keeping the entrance's speed.
    fallVy = fallTime = 0.0f;
    fallY0 = position.y;
    // Repeated from the landing, because the clip can be missing or run out before a landing is
    // reported.
    world->timeScale = 1.0f;
    moveLanded = false;
    inFlight = false;
    world->debugEvent("mrdrug entered");
    logInfo("mrdrug entered at ({:.1f},{:.1f},{:.1f})", pelvisPosition.x, pelvisPosition.y, pelvisPosition.z);
}

void MrDrug::stepReacting() {
    ClipInfo& c = clipInfo(headHitClip);
    // Between endHit and the end of the clip he can be hit again, but hit() does not answer with a
    // second head-butt from this status.
    c.runTime += world->worldDt;
    if (headHitClip < 0 || c.runTime > c.end) backToWaiting(1.0f);
}

// While a move's strike window is open its blow goes out every frame; the target ignores a
// repeat of the id while it still reels.
void MrDrug::buildBlow() {
    blow = Blow{};
    blow.facing = facing;
    blow.count = 1;
    const auto within = [this](int clip) {
        const ClipInfo& c = clipInfo(clip);
        return clip >= 0 && c.runTime > c.hitTime && c.runTime < c.endHit;
    };
    const auto strike = [this](int power, float radius, int bone, int id, bool hitsEnemies) {
        blow.power = power;
        blow.radius = radius;
        blow.sources[0] = bonePosition(bone);
        blow.blowId = id;
        deliverBlow(blow, hitsEnemies, -1);
    };
    switch (status) {
    case Fighting:
        if (attackIndex != 0) {
            const ComboDef* combo = comboDescription();
            if (!combo) return;
            const ClipInfo& c = clipInfo(comboClip);
            // One window spans the whole combo, from the first blow's hit to endHitTime; there is
            // no gap between blows.
            if (!(c.runTime > combo->blows[0].hit && c.runTime < combo->endHitTime)) return;
            const int s = std::min(comboStep, int(combo->blows.size()) - 1);
            const ComboBlowDef& cb = combo->blows[size_t(s)];
            // The step serves as the id, so the next blow counts as new to a target still reeling
            // from the previous one.
            strike(cb.power, 0.5f, comboLimbBone(cb.limb), s, true);
        } else if (within(punchClip)) {
            strike(punchPower, punchRadius, rHandBone, attackIndex, true);
        }
        break;
    case Turning:
        if (within(clipIds.turn)) strike(turnHitPower, turnHitRadius, lHandBone, 2, false);
        break;
    case Reacting:
        if (within(headHitClip)) strike(headHitPower, headHitRadius, headBone, 5, false);
        break;
    default: break;
    }
}

void MrDrug::stepCounterTimers(float dt) {
    // Both clocks stop once past their limit. With the defaults, hits 0.5 s apart on the
    // untransformed boss land at 0 and 0.5 s, and the one at 1.0 s finds comboDuration at 0.8 or
    // more and meets the head-butt.
    if (sinceLastHit < comboWindow) sinceLastHit += dt;
    if (comboDuration < comboMin) comboDuration += dt;
}

// Keeps gravity off until the clip reaches its take-off mark: hitTime for knock-downs and throws,
// endHit for the entrance and the jump. These match the marks given to stepAirborneMove, so change
// them together.
bool MrDrug::fallGateOpen() {
    switch (status) {
    case IsHit: {
        const ClipInfo& c = clipInfo(hitKind >= 0 && hitKind < 6 ? clipIds.hit[hitKind] : -1);
        return c.runTime >= c.hitTime;
    }
    case Held:
        airborne = 0;
        return false;
    case Taked: {
        const ClipInfo& c = clipInfo(thrownClip());
        return c.runTime >= c.hitTime;
    }
    case Entering: return clipInfo(entranceClip).runTime > clipInfo(entranceClip).endHit;
    case Jump: return clipInfo(jumpClip).runTime > clipInfo(jumpClip).endHit;
    default: return true;
    }
}

}  // namespace vexa::gameplay
