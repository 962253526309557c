// The hero in the world: where its head looks, walls and boxes that stop it, the floor under
// it, its height with the falls of jumps, hits and air combos, and the fade-in.
#include "gameplay/heroes/hero.h"

#include "core/base/log.h"
#include "gameplay/enemies/enemy.h"
#include "gameplay/heroes/hero_traces.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

// The head eases towards the nearest enemy when that one is close and roughly ahead, else towards
// wantedFacing. A valid enemy whose squared distance is 10 or more leaves headTarget as the last
// step set it.
void Hero::headTurnStep() {
    if (nearestEnemy < 0 || size_t(nearestEnemy) >= world->enemies.size()) {
        headTarget = wantedFacing;
    } else if (enemyDistSq[size_t(nearestEnemy)] < 10.0f) {
        const Vec3& e = world->enemies[size_t(nearestEnemy)]->pelvisPosition;
        const float a = std::atan2(e.x - pelvisPosition.x, e.z - pelvisPosition.z) + 3.1416f;
        const float d = std::fabs(a - wantedFacing);
        // The bearing counts as ahead within 1.22 rad on either side, and 5.06 is 6.2832 - 1.22,
        // the same limit across the wrap. With a = 6.2 and wantedFacing = 0.1, d is 6.1, so the
        // enemy is taken and the target becomes 6.2 - 6.2832 = -0.083.
        headTarget = d < 1.22f || d > 5.06f ? a : wantedFacing;
        if (headTarget > 3.1416f) {
            headTarget -= 6.2832f;
        }
    }
    const float s = constant("headrotationspeed", 0.12f) * world->k;
    float& y = headYaw;
    const float t = headTarget;
    // Angles of opposite sign more than half a turn apart are joined through the wrap. From y =
    // 3.0 to t = -3.0 the gap is 6.2832 - 6.0 = 0.2832, so the head goes up past 3.1416 and not
    // back through zero; the next branch mirrors this.
    if (y > 0.0f && t <= 0.0f && y - t > 3.1416f) {
        y += (6.2832f - y + t) * s;
        if (y > 3.1416f) {
            y -= 6.2832f;
        }
    } else if (y <= 0.0f && t >= 0.0f && t - y > 3.1416f) {
        y -= (y + 6.2832f - t) * s;
        if (y < -3.1416f) {
            y += 6.2832f;
        }
    } else {
        y -= (y - t) * s;
    }
}

// Reads the present position, so the same bone gives a new point once position has been corrected;
// collideWithWorld relies on that.
Vec3 Hero::worldPoint(int bone) const { return position + rootOffset + bonePosition(bone); }

// Pushes p forward along the heading to the farthest hand, foot or head, so that walls stop the
// reaching limb and not just the pelvis. The reach e starts at 0, so limbs behind p don't pull the
// point back, and without a direction p comes back unchanged.
Vec3 Hero::leadingPoint(const Vec3& p) const {
    float dx = 0.0f;
    float dz = 0.0f;
    if (status == HeroWalking || status == HeroRunning) {
        dx = -facingSin;
        dz = -facingCos;
    } else if (status == HeroJump && (jumpKind == 1 || jumpKind == 2)) {
        dx = -std::sin(jumpHeading);
        dz = -std::cos(jumpHeading);
    } else {
        const Vec3 d = p - prevPelvis;
        const float len = d.length();
        if (len > 0.0f) {
            dx = d.x / len;
            dz = d.z / len;
        }
    }
    float e = 0.0f;
    for (int bone : {rHandBone, lHandBone, rFootBone, lFootBone, headBone}) {
        const Vec3 b = worldPoint(bone);
        e = std::max(e, (b.x - p.x) * dx + (b.z - p.z) * dz);
    }
    return {p.x + e * dx, p.y, p.z + e * dz};
}

// The larger overshoot of a move into the boxes: what the move must give back.
Vec3 Hero::boxOvershoot(const Vec3& to) const {
    const StageGeometry& g = world->geometry;
    const Vec3 m = to - prevPelvis;
    float oz = m.z - g.clampMoveZ(m, prevPelvis, 0.4f);
    float ox = m.x - g.clampMoveX(m, prevPelvis, 0.4f);
    // The comparison is signed and keeps one axis: ox = 0.3 with oz = 0.1 gives back x alone. When
    // neither is positive, both stay as they are.
    if (ox > oz && ox > 0.0f) {
        oz = 0.0f;
    } else if (oz >= ox && oz > 0.0f) {
        ox = 0.0f;
    }
    return {ox, 0.0f, oz};
}

// Slides the move from -> to along a section's walls; the shift it made, added to `moved`.
bool Hero::clampToWalls(int section, const Vec3& from, Vec3& to, int skip, Vec3& moved) const {
    // The wall test changes `to` in place, so the start value is needed to measure the shift.
    // Callers must zero `moved` first, as it accumulates.
    const Vec3 before = to;
    const bool clamped = world->geometry.segmentBlockedByWall(section, from, to, skip);
    moved = moved + (to - before);
    return clamped;
}

// Works on two points, the pelvis and the leading point, collects their shifts in t and moves the
// hero by the difference from the untouched leading point. A second pass then checks the corrected
// pelvis, and the floor under the result sets groundY for heightStep.
void Hero::collideWithWorld() {
    Vec3 pelvis = worldPoint(pelvisBone);
    const Vec3 leading = leadingPoint(pelvis);
    Vec3 t = leading;
    bool acted = false;
    if (status != HeroHolding && status != HeroTaking && status != HeroTaked) {
        for (int section : {int(SectionEnemyBodies), int(SectionHeroBodies)}) {
            Vec3 shift{0, 0, 0};
            // The |= runs the clamp even when acted is already true, which || would skip. Passing
            // heroIndex as the skip keeps the hero from colliding with his own body; the pelvis
            // shift is carried over to the leading point.
            acted |= clampToWalls(section, prevPelvis, pelvis, section == SectionHeroBodies ? heroIndex : -1, shift);
            t = t + shift;
        }
    }
    const Vec3 over = boxOvershoot(t);
    acted |= over.x != 0.0f || over.z != 0.0f;
    t = t - over;
    Vec3 low = prevPelvis;
    low.y -= status == HeroJump ? 0.3f : 0.5f;
    // Here t itself is clamped, so its shift is already in it and must not be added again. The
    // camera walls below clamp the pelvis instead, and that shift does have to be added to t.
    Vec3 ignored{0, 0, 0};
    acted |= clampToWalls(SectionCheckpoint, low, t, -1, ignored);
    Vec3 shift{0, 0, 0};
    acted |= clampToWalls(SectionCamera, low, pelvis, -1, shift);
    t = t + shift;

    const Vec3 correction = t - leading;
    // Just x and z are corrected; the height belongs to heightStep.
    position.x += correction.x;
    position.z += correction.z;
    Vec3 corrected = worldPoint(pelvisBone);
    if (acted) {
        // The shifts above may have pushed the pelvis into a box, so it is tested once more.
        // Position and corrected must change together, since the wall tests below start from
        // corrected.
        const Vec3 again = boxOvershoot(corrected);
        position.x -= again.x;
        position.z -= again.z;
        corrected = corrected - again;
    }
    Vec3 moved{0, 0, 0};
    const bool walled = clampToWalls(SectionCheckpoint, low, corrected, -1, moved);
    if (acted || walled) {
        clampToWalls(SectionCamera, low, corrected, -1, moved);
    }
    position.x += moved.x;
    position.z += moved.z;

    const StageGeometry& g = world->geometry;
    // The probe starts 0.1 above the pelvis. Where no floor is found, the ground counts as height
    // 0.
    const int floor = g.floorUnder(SectionCheckpoint, Vec3{corrected.x, corrected.y + 0.1f, corrected.z});
    const float top = floor >= 0 ? g.floors[floor].y : 0.0f;
    groundY = top + def().translationY;
    fx::ParticleEmitter::setPlaneOffset(bloodEmitter.get(), top + 0.02f);
}

// Tells whether the height is measured from the body's rest height and not from the lowest bone of
// the pose. For hits, being held and dying the answer changes when clipFall sets landed, and
// heightStep restarts a running fall at such a change.
bool Hero::usesClipHeight() const {
    if (!heightFromClip) {
        return false;
    }
    switch (status) {
        case HeroWalking:
        case HeroTurning:
        case HeroWaiting:
        case HeroRunning:
        case HeroRunBlow:
        case HeroRising:
        case HeroTakingItem:
        case HeroWeaponBlow:
            return true;
        case HeroHolding:
            return holdMove == -1;
        case HeroTaking:
            return holdJumpIsSlam && throwType == 5;
        case HeroIsHit:
            return (hitKind == 4 || hitKind == 5) && landed;
        case HeroTaked:
        case HeroDying:
            return landed != 0;
        default:
            return false;
    }
}

// The clip time after which a super blow lets the hero drop: the hit for hold 1, practically never
// for hold 2 (1e9), else the end of the hit.
float Hero::superBlowHoldTime() {
    const ClipInfo& c = clipInfo(clipIds[ClipSuperBlow]);
    return superBlow.hold == 1 ? c.hitTime : superBlow.hold == 2 ? 1e9f : c.endHit;
}

void Hero::restartFall(float height) {
    fallSpeed0 = 0.0f;
    fallTime = 0.0f;
    fallStartY = height;
}

// The free fall's height at its time; the bottom follows the change.
void Hero::fall(float& height, float& bottom) const {
    const float t = fallTime;
    // Computed from the start values and not summed per step, so fallStartY, fallSpeed0 and
    // fallTime must be reset together. Gravity is added and must be negative to pull down: from
    // rest with -10, after 0.2 the height is 0.2 lower.
    const float y = fallStartY + fallSpeed0 * t + 0.5f * def().gravity * t * t;
    bottom += y - height;
    height = y;
}

// The fall of a hit or a throw, on the clip's own height when the character has one.
void Hero::clipFall(float& height, float& bottom) {
    inFallStep = 1;
    // The first step of an unbroken run of clip falls starts the clock at the present height. A
    // speed set by an already started fall is kept, otherwise it begins from rest.
    if (heightFromClip && !inFallStepBefore) {
        fallTime = 0.0f;
        fallStartY = height;
        if (!fallStarted) {
            fallSpeed0 = 0.0f;
        }
    }
    fall(height, bottom);
    if (heightFromClip) {
        // The height at which heightStep's clip measure, height + restLowestBody - translationY,
        // equals groundY. Stopping here sets landed, which can switch usesClipHeight over in the
        // next step.
        const float floorHeight = groundY - restLowestBody + def().translationY;
        if (height <= floorHeight) {
            bottom += floorHeight - height;
            height = floorHeight;
            landed = 1;
        }
    }
}

// The air combo's hang and fall; false while the hero hangs.
bool Hero::airComboFalls(float height) {
    const bool rowRuns = combo >= 0 && combo == airCombo.combo && airCombo.ref >= 0 && airCombo.ref < comboCount;
    if (!rowRuns) {
        return true;
    }
    const ComboDef& ref = combos[size_t(airCombo.ref)];
    // The time the hang ends: the referenced combo's end of hit, or its last blow's hit, or 0
    // without blows. If that last hit is at 0.4, the hero hangs until comboTime passes 0.4.
    const float r = airCombo.afterEndHit ? ref.endHitTime : ref.blows.empty() ? 0.0f : ref.blows.back().hit;
    const bool firstBlow = airCombo.orFirstBlow && combo <= 4 && comboRowState[combo].blow == 0;
    if (r < comboTime || firstBlow) {
        // fallStarted makes the launch happen once; without it, each step would reset the clock
        // and the hero would stay up.
        if (!fallStarted) {
            fallStarted = true;
            fallSpeed0 = airCombo.vy0;
            fallTime = 0.0f;
            fallStartY = height;
        }
        return true;
    }
    // Clearing airborne makes heightStep restart the fall from the hanging height in the next
    // step.
    airborne = false;
    return false;
}

// Estimates the hero's bottom b, compares it with groundY and either falls by status or sets him
// on the floor. It needs the groundY that collideWithWorld computes.
void Hero::heightStep() {
    const bool slam = holdJumpIsSlam && throwType == 5;
    if ((status == HeroRising && !usesClipHeight()) || (status == HeroTaking && !slam)) {
        airborne = false;
        return;
    }
    const bool clip = usesClipHeight();
    const float ty = def().translationY;
    const float dt = world->worldDt;
    float height = position.y;
    float b = height;
    // A running hero is measured by position.y itself, so the bob of his feet neither lifts him
    // nor starts a fall; footOffset keeps its last value.
    if (status != HeroRunning) {
        float low = 1e9f;
        for (int bone : {lFootBone, rFootBone, pelvisBone, rHandBone, lHandBone, headBone}) {
            low = std::min(low, bone >= 0 ? bonePosition(bone).y : 0.0f);
        }
        if (lowOverride) {
            low = lowOverrideY;
        }
        footOffset = height + low - pelvisPosition.y;
        b = clip ? height + restLowestBody - ty : height + low - ty;
    }
    const float lowest = lowestBodyY();
    // Needs last step's lowestBody, so it comes before the overwrite. The minimum divisor covers a
    // step of zero time.
    const float speed = (lowest - lowestBody) / std::max(1e-4f, dt);
    lowestBody = lowest;
    // wasGrounded holds last step's usesClipHeight. When the way of measuring changes in mid-air,
    // the old fall start no longer fits and the fall begins anew here.
    if (clip != (wasGrounded != 0) && airborne) {
        restartFall(height);
    }
    wasGrounded = clip;
    // Passed on before fallByStatus runs, because clipFall sets inFallStep again and reads the
    // earlier value to recognise a new fall.
    inFallStepBefore = inFallStep;
    inFallStep = 0;
    const ClipInfo& j = clipInfo(clipIds[ClipJump]);
    // From endHit on, the jump clip gives way to the fall, so touching the ground now ends the
    // jump phase once.
    const bool handOverPending =
        jumpPlayState.mode != 0 && !jumpPlayState.landed && status == HeroJump && j.runTime >= j.endHit;

    if (b > groundY + (clip ? kClipFloorBand : 0.0f)) {
        if (!airborne) {
            restartFall(height);
        }
        airborne = true;
        fallByStatus(height, b);
        if (b < groundY) {
            if (handOverPending) {
                jumpPlayState.landed = jumpPlayState.handOver = true;
                // The depth below ground is handed over and the height is left unlifted: groundY 0
                // with b = -0.05 stores a sink of 0.05.
                jumpPlayState.sink = groundY - b;
            } else {
                // In clip mode, a body raised more than 0.08 above its rest height needs less
                // lift. At 0.10 below ground and 0.11 above rest, the lift is 0.10 - 0.03 = 0.07.
                // It can't go negative and press the hero down.
                const float lift = groundY - b - (clip ? std::max(0.0f, lowestBody - restLowestBody - 0.08f) : 0.0f);
                height += std::max(0.0f, lift);
            }
        }
        // Advanced after the height is computed, so a fall that has just restarted is evaluated at
        // time 0 and begins without a jump in height.
        fallTime += dt;
    } else {
        airborne = false;
        height += clip ? footFloorGap(b, groundY, ty, lowestBody, speed) : groundY - b;
        if (handOverPending) {
            jumpPlayState.landed = jumpPlayState.handOver = true;
            jumpPlayState.sink = 0.0f;
        }
    }
    position.y = height;
    traceHeight(b);
}

// Each status has its own clip mark before which gravity is held off. Where a branch clears
// airborne, the next step above ground restarts the fall from rest; where it doesn't, the fall
// clock keeps running.
void Hero::fallByStatus(float& height, float& b) {
    const auto past = [&](int heroClip, float ClipInfo::*mark) {
        const ClipInfo& c = clipInfo(clipIds[heroClip]);
        return c.runTime > c.*mark;
    };
    switch (status) {
        case HeroSuperBlow:
            if (clipInfo(clipIds[ClipSuperBlow]).runTime > superBlowHoldTime()) {
                fall(height, b);
            }
            break;
        case HeroJump: {
            const ClipInfo& c = clipInfo(clipIds[ClipJump]);
            if (c.runTime >= c.endHit) {
                fall(height, b);
            }
            break;
        }
        case HeroBackJump: {
            const ClipInfo& c = clipInfo(clipIds[ClipBackJump]);
            if (c.runTime >= c.hitTime) {
                fall(height, b);
            }
            break;
        }
        case HeroHolding:
            if (holdMove != -1) {
                if (past(ClipHoldJump + std::clamp(holdMove, 0, 1), &ClipInfo::endHit)) {
                    fall(height, b);
                } else {
                    airborne = false;
                }
            } else if (combo < 0) {
                fall(height, b);
            } else {
                airborne = false;
            }
            break;
        case HeroTaking:
            // heightStep returns early for the other throws, so just the slam with throwType 5
            // gets here.
            if (past(ClipGuardHeldBack + std::clamp(throwType, 0, 5), &ClipInfo::hitTime)) {
                heightFromClip ? clipFall(height, b) : fall(height, b);
            }
            break;
        case HeroIsHit:
            if (past(ClipHitLow + std::clamp(hitKind, 0, 5), &ClipInfo::endHit)) {
                clipFall(height, b);
            }
            break;
        case HeroTaked:
            if (past(ClipHitHeld1, &ClipInfo::endHit)) {
                clipFall(height, b);
            }
            break;
        default:
            if (airComboFalls(height)) {
                fall(height, b);
            }
            break;
    }
}

void Hero::fadeStep() {
    fadeTime += world->worldDt;
    const float span = constant("fadingdeltatime", 0.5f);
    // The fade still gets 1 when fadeTime equals span; past it the hero is released to
    // HeroWaiting. With a span of 0.5, a time of 0.25 gives 0.5.
    if (fadeTime > span) {
        status = HeroWaiting;
        setFade(-1.0f);
    } else {
        setFade(fadeTime / span);
    }
}

void Hero::traceHeight(float bottom) const {
    const HeroTraceSwitches& on = heroTraces();
    if (on.feetXz) {
        const Vec3 l = worldPoint(lFootBone);
        const Vec3 r = worldPoint(rFootBone);
        logInfo("feetxz: t={:.4f} {} walk={:.4f} run={:.4f} l={:.4f},{:.4f},{:.4f} r={:.4f},{:.4f},{:.4f}",
                world->stageClock, heroStatusName(status), clips.empty() ? 0.0f : clipRunTime(ClipWalk),
                clipRunTime(ClipRun), l.x, l.y, l.z, r.x, r.y, r.z);
    }
    if (on.heroY) {
        static const char* const names[6] = {"lFoot", "rFoot", "pelvis", "rHand", "lHand", "head"};
        const int bones[6] = {lFootBone, rFootBone, pelvisBone, rHandBone, lHandBone, headBone};
        int lowest = 0;
        for (int i = 1; i < 6; ++i) {
            if (bonePosition(bones[i]).y < bonePosition(bones[lowest]).y) {
                lowest = i;
            }
        }
        // The label ty carries the bottom passed in, and h is groundY.
        logInfo("heroy: t={:.4f} {} combo={} ct={:.3f} y={:.4f} ty={:.4f} h={:.4f} at={:.3f},{:.3f} dir={:.3f} "
                "low={} {:.4f} feet {:.4f} {:.4f}{}{}",
                world->stageClock, heroStatusName(status), combo, comboTime, position.y, bottom, groundY,
                pelvisPosition.x, pelvisPosition.z, wantedFacing, names[lowest], bonePosition(bones[lowest]).y,
                bonePosition(lFootBone).y, bonePosition(rFootBone).y, airborne ? " falling" : "",
                usesClipHeight() ? " clip" : "");
    }
}

// An id outside the clip list yields 0, so tracing works for a hero without that clip.
float Hero::clipRunTime(int heroClip) const {
    const int clip = clipIds[heroClip];
    return clip >= 0 && clip < clipCount() ? clips[size_t(clip)].runTime : 0.0f;
}

}  // namespace vexa::gameplay
