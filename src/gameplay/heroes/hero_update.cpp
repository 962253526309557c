// The hero's step: buttons, the swing sound, the cross-fades, the pose of the status, the world
// placement, the control of the status (where statuses change), feet, blows and effects, and
// the bookkeeping the drawing and the falls read. Also the start phase's step.
#include "gameplay/heroes/hero.h"

#include "gameplay/heroes/hero_traces.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

bool Hero::described() const { return assets && assets->def && assets->model; }

// Advances the world's shared generator, so every call also shifts the numbers that later users of
// world->random get. The answer is bit 16 of the new state: from a state of 0 the next is 2531011,
// whose upper half is 38, giving 0.
int Hero::randomBit() {
    world->random = world->random * 214013u + 2531011u;
    return int((world->random >> 16) & 1u);
}

// Heading 0 moves toward negative z, and a negative distance moves the hero backward. The sine and
// cosine are those update stored early in the step, so a later turn counts from the next step.
void Hero::moveForward(float distance) {
    position.x -= facingSin * distance;
    position.z -= facingCos * distance;
}

// The pose comes first, from the status the last step left; then collisions and height correct the
// position, and only then may controlStatus change the status. Blows, effects and bookkeeping
// follow and see the new status.
void Hero::update() {
    if (!described() || !world) {
        return;
    }
    const float dt = world->worldDt;
    const float k = world->k;
    const auto found = std::find(world->heroes.begin(), world->heroes.end(), this);
    // A hero missing from the list gets an index equal to the list's size, not a negative one.
    heroIndex = int32_t(found - world->heroes.begin());
    readButtons();
    measureEnemies();
    stepSwingSound();
    headTurnStep();
    fx::ParticleEmitter::update(bloodEmitter.get(), dt);
    facingCos = std::cos(facing);
    facingSin = std::sin(facing);
    stepCrossFade();
    stepJumpPlay();
    sinceHit += dt;
    // The push goes against the facing, opposite to moveForward, and weakens each step. With k at
    // 1, a push of 0.001 lasts four steps and ends at -0.0002, which the test takes as finished.
    if (pushBack > 0.0f) {
        position.x += pushBack * facingSin * k;
        position.z += pushBack * facingCos * k;
        pushBack -= k * 0.0003f;
    }
    poseStatus();
    // Keeps the pelvis point from before the end of the step, where pelvisPosition is read again
    // from the bone.
    prevPelvis = pelvisPosition;
    finishPose();
    collideWithWorld();
    heightStep();
    controlStatus();
    pushUnderCeiling();
    // Set after collisions, height and status have moved the hero, because the feet and the blows
    // that follow work from the placed model.
    modelOffset = position + rootOffset;
    placeFeet();
    deliverBlows();
    lightStep();
    gfxsControl();
    shadowHeight = groundY - def().translationY + 0.012f;
    // These two clocks stop once they reach their limits, so a value at or past the limit means
    // the time has run out.
    if (fallHitTime1 < fallHitLimits[0]) {
        fallHitTime1 += dt;
    }
    if (fallHitTime2 < fallHitLimits[1]) {
        fallHitTime2 += dt;
    }
    pelvisPosition = bonePosition(pelvisBone);
    trace();
    // Must stay after trace, which compares this flag with the new status to spot the landing.
    wasJumping = status == HeroJump;
    stepMotionBlur();
    stepFallBookkeeping();
}

// A reduced step: the guard idles, the hero is kept in the world and may fade in, but no buttons
// are read and no blows are dealt.
void Hero::updateStartPhase() {
    if (!described() || !world) {
        return;
    }
    playGuardIdle();
    prevPelvis = pelvisPosition;
    poseHeadAndYaw();
    collideWithWorld();
    heightStep();
    if (status == HeroFading) {
        fadeStep();
    }
    modelOffset = position + rootOffset;
    placeFeet();
    shadowHeight = groundY - def().translationY + 0.012f;
    pelvisPosition = bonePosition(pelvisBone);
}

// One of the two swing sounds, once per blow, when its hit time comes.
void Hero::stepSwingSound() {
    if (swingSoundDone) {
        return;
    }
    if (combo >= 0 && combo < comboCount) {
        const ComboDef& row = combos[size_t(combo)];
        if (!row.blows.empty()) {
            // Combo rows past 4 share the state of slot 4, and the clamp keeps the blow index
            // inside this row whatever that slot holds.
            const int b = std::clamp(comboRowState[std::min(combo, 4)].blow, 0, int(row.blows.size()) - 1);
            if (comboTime < row.blows[size_t(b)].hit) {
                return;
            }
        }
    }
    // With no combo row, or a row without blows, there is no hit time to wait for, so the sound
    // plays on the first step after the flag is cleared, as for a turn punch.
    world->playSound(SoundBossBlow1 + randomBit());
    swingSoundDone = true;
}

void Hero::stepCrossFade() {
    const float dt = world->worldDt;
    // Progress may pass 1 during a step; the next step brings it back to exactly 1 here.
    if (blendProgress >= 1.0f) {
        blendProgress = 1.0f;
        return;
    }
    // A jump kick fades at one rate up to the split and another beyond it, with extra speed once
    // the body is within 0.3 of the floor, so the fade can finish around the landing.
    if (status == HeroJump && blendFrom >= 9 && blendFrom <= 11) {
        blendProgress += dt * (blendProgress > jump.blendSplit ? jump.blendOut : jump.blendIn);
        if (groundY + 0.3f > footOffset + pelvisPosition.y) {
            blendProgress += dt * jump.blendNearFloor;
        }
    } else {
        // At 4 per second a full fade takes a quarter of a second.
        blendProgress += dt * 4.0f;
    }
}

// Walks a jump kick through its modes: 1 blends in, 2 plays, 3 blends out, 4 has landed. Mode 4
// stays until the reset below.
void Hero::stepJumpPlay() {
    JumpPlayState& s = jumpPlayState;
    if (s.mode == 0) {
        return;
    }
    // The play belongs to one kick of one jump: leaving the jump, or a blend source that no longer
    // matches the kick, clears it.
    if (status != HeroJump || s.kick != blendFrom) {
        s = JumpPlayState{};
        return;
    }
    const float dt = world->worldDt;
    const JumpPlay& p = jumpPlay[std::clamp(s.kick - ClipJumpKick1, 0, 2)];
    s.phaseTime += dt;
    if (s.mode == 1 && s.phaseTime >= p.blendIn) {
        s.mode = 2;
        s.phaseTime = 0.0f;
    }
    // The kick's own time stands still while blending in, then runs at its pace and holds at the
    // exit time.
    if (s.mode == 2 || s.mode == 3) {
        s.time = std::min(p.exit, s.time + dt * p.pace);
    }
    if (s.mode == 3 && s.phaseTime >= p.blendOut) {
        s.mode = 4;
        s.phaseTime = 0.0f;
    }
    // Checked last, so a landing cuts short the blend-in or the play at once, and the blend-out
    // starts counting from zero on the next step.
    if ((s.mode == 1 || s.mode == 2) && s.landed) {
        s.mode = 3;
        s.phaseTime = 0.0f;
    }
}

// The guard at its running time, which then runs on: the loops, then the idle joke from the
// end to the hit time.
void Hero::playGuardIdle() {
    // The pose is set before the time advances, so a clip just reset to its start shows its first
    // frame.
    const int clip = clipIds[ClipGuard];
    ClipInfo& g = clipInfo(clip);
    playClip(clip, g.runTime);
    g.runTime += world->worldDt;
    // With idleJokeLoops at 3, the clip wraps at its end three times; the fourth pass runs on past
    // the end to the hit time, then the count starts again.
    if (idleLoops < def().idleJokeLoops) {
        if (g.runTime > g.end) {
            g.runTime = g.start;
            ++idleLoops;
        }
    } else if (g.runTime > g.hitTime) {
        g.runTime = g.start;
        idleLoops = 0;
    }
}

// Plays a hero clip at its running time.
void Hero::playAtRunTime(int heroClip) {
    if (heroClip < 0 || heroClip >= kHeroClipCount) {
        return;
    }
    const int clip = clipIds[heroClip];
    playClip(clip, clipInfo(clip).runTime);
}

void Hero::poseStatus() {
    const float dt = world->worldDt;
    const CharacterDef::Speeds& speeds = def().speeds;
    // A running ground combo row overrides the pose of the status. Rows past 4 have no clip id
    // here and pass -1.
    if (combo >= 0 && combo < comboLayout.ground) {
        playClip(combo <= 4 ? comboClipIds[combo] : -1, comboTime);
        return;
    }
    switch (status) {
        case HeroWalking:
            playAtRunTime(ClipWalk);
            moveForward(speeds.walk * dt);
            break;
        case HeroTurning:
            // turnBlow is used as an offset, so the plain turn, its punch and its kick must stay
            // next to each other in the clip list, in that order.
            playAtRunTime(ClipTurn + turnBlow);
            break;
        case HeroWaiting:
        case HeroFading:
            playGuardIdle();
            break;
        case HeroSuperBlow: {
            playAtRunTime(ClipSuperBlow);
            const ClipInfo& c = clipInfo(clipIds[ClipSuperBlow]);
            // The forward motion stops 0.3 s before the clip's end; a move kind other than 1 or 2
            // stays on the spot.
            if (c.runTime < c.end - 0.3f) {
                moveForward(superBlowMoveKind == 1 ? speeds.walk * dt : superBlowMoveKind == 2 ? speeds.run * dt : 0.0f);
            }
            break;
        }
        case HeroRunning:
            playAtRunTime(ClipRun);
            moveForward(speeds.run * dt);
            break;
        case HeroRunBlow:
            playAtRunTime(ClipRunBlow);
            break;
        case HeroJump:
            poseJump();
            break;
        case HeroHolding:
            if (combo >= 0) {
                playClip(combo <= 4 ? comboClipIds[combo] : -1, comboTime);
            } else if (holdMove == -1) {
                playAtRunTime(holdFromBehind ? ClipGuardHoldBack : ClipGuardHold);
            } else {
                playAtRunTime(ClipHoldJump + holdMove);
            }
            break;
        case HeroTaking:
            playAtRunTime(ClipGuardHeldBack + throwType);
            break;
        case HeroIsHit:
            poseHit();
            break;
        case HeroRising:
            // The same choice by hitKind stands in stepRising, which advances the clip; the two
            // must agree or the pose would freeze.
            playAtRunTime(hitKind <= 4 ? ClipRiseBack : ClipRiseForward);
            break;
        case HeroTaked:
            playAtRunTime(ClipHitHeld1 + hitHeldIndex);
            break;
        case HeroDying:
            // The body holds the last frame of its dying clip while stepDying fades it out.
            playClip(dyingClip, clipInfo(dyingClip).end);
            break;
        case HeroTakingItem:
            playAtRunTime(ClipTakingPowerUp);
            break;
        case HeroWeaponBlow:
            playAtRunTime(ClipWeaponBlow1 + std::clamp(weaponAnim, 0, 5));
            break;
        case HeroBackJump:
            playAtRunTime(ClipBackJump);
            break;
        default:
            break;
    }
}

// The jump clip, carrying the hero along the jump's heading while it is off the floor.
void Hero::poseJump() {
    const float dt = world->worldDt;
    playAtRunTime(ClipJump);
    // The path follows jumpHeading rather than the facing, so turning in the air doesn't bend the
    // jump.
    jumpDirCos = std::cos(jumpHeading);
    jumpDirSin = std::sin(jumpHeading);
    const ClipInfo& j = clipInfo(clipIds[ClipJump]);
    // Carries the hero from 0.1 s into the clip up to endHit, and only while the body is at least
    // 0.15 above the floor. A jump kind other than 1 or 2 goes straight up.
    if (j.runTime > j.start + 0.1f && j.runTime <= j.endHit && footOffset + pelvisPosition.y >= groundY + 0.15f) {
        const float d = jumpKind == 1 ? def().speeds.walk * jump.walkSpeed * dt
                        : jumpKind == 2 ? def().speeds.run * dt
                                        : 0.0f;
        position.x -= jumpDirSin * d;
        position.z -= jumpDirCos * d;
    }
}

// The hit clip, and the push of the hit or of the fall in the air.
void Hero::poseHit() {
    const float dt = world->worldDt;
    playAtRunTime(ClipHitLow + std::clamp(hitKind, 0, 5));
    // Once the fall has started its own push takes over, scaled by k instead of dt. Before that,
    // kinds 0 and 1 push one way, kind 3 the other, and the rest not at all.
    if (fallStarted) {
        moveForward(-(hitKind == 4 ? def().fall.isHitH[0] : def().fall.isHitH[1]) * world->k);
    } else if (hitKind == 0 || hitKind == 1) {
        moveForward(-def().speeds.moveHit * dt);
    } else if (hitKind == 3) {
        moveForward(def().speeds.moveHit * dt);
    }
}

void Hero::controlStatus() {
    const float rate = def().speeds.rotation / 80.0f;
    // The case is chosen once from the status at this point. A status set inside a case waits
    // until the next step for its own case, which is why the later tests read status again.
    switch (status) {
        case HeroWalking:
        case HeroWaiting:
        case HeroRunning:
        case HeroJump:
        case HeroSelected:
            if (combo < 0) {
                jumpStep();
            }
            turnTowardWanted(status == HeroJump ? 2.0f * rate : rate);
            if (status != HeroJump) {
                if (combo < 0) {
                    moveStep();
                }
                if (status != HeroTurning && status != HeroRunBlow) {
                    comboStep();
                }
            }
            // Standing, moving and jumping heroes go on to the grab check, and all but a jumping
            // one to the super blow, so those steps are shared with HeroSuperBlow.
            [[fallthrough]];
        case HeroSuperBlow:
            stepGrab();
            if (status != HeroJump) {
                stepSuperBlow();
            }
            break;
        case HeroTurning:
            stepTurning();
            stepSuperBlow();
            stepGrab();
            turnTowardWanted(rate);
            break;
        case HeroRunBlow:
            stepRunBlow();
            turnTowardWanted(rate);
            break;
        case HeroHolding:
            stepSuperBlow();
            stepHoldMove();
            stepGrab();
            break;
        case HeroTaking:
            stepThrow();
            break;
        case HeroIsHit:
            stepHit();
            // Hits of kind 4 and 5, the falls, can't be broken off here. The lighter ones can be
            // left by a super blow, and by a combo once the hit clip's time passes 0.2.
            if (hitKind < 4) {
                stepSuperBlow();
                if (clipInfo(clipIds[ClipHitLow + std::clamp(hitKind, 0, 5)]).runTime > 0.2f) {
                    comboStep();
                }
            }
            break;
        case HeroRising:
            stepRising();
            break;
        case HeroTaked:
            stepTaked();
            break;
        case HeroDying:
            stepDying();
            break;
        case HeroTakingItem:
            stepTakeItem();
            break;
        case HeroWeaponBlow:
            stepWeaponBlow();
            steerFromInput();
            turnTowardWanted(rate);
            break;
        case HeroBackJump:
            backJumpStep();
            break;
        case HeroFading:
            fadeStep();
            break;
        default:
            break;
    }
}

// A clip change back to the guard from its start: the root motion kept, the new pose, the root
// recentred.
void Hero::backToGuard() {
    // The old clip's root motion has to be taken into the position before the guard replaces the
    // pose, or the hero would jump back; the new pose must be finished before its root is
    // recentred.
    absorbRootMotion();
    ClipInfo& g = clipInfo(clipIds[ClipGuard]);
    g.runTime = g.start;
    playClip(clipIds[ClipGuard], g.start);
    finishPose();
    recentreRoot();
}

void Hero::stepTurning() {
    const ClipInfo& turn = clipInfo(clipIds[ClipTurn]);
    // A turn can become a blow during its first 0.1 s, and once only. The blow's clip takes over
    // the turn's running time so the motion carries on from the same point; punch wins when both
    // buttons are pressed.
    if (turnBlow == 0 && turn.runTime - turn.start < 0.1f) {
        const float t = turn.runTime;
        if (pressed[ButtonPunch]) {
            clipInfo(clipIds[ClipTurnPunch]).runTime = t;
            turnBlow = 1;
            swingSoundDone = false;
            playVoice(randomBit());
        } else if (pressed[ButtonKick]) {
            clipInfo(clipIds[ClipTurnKick]).runTime = t;
            turnBlow = 2;
            swingSoundDone = false;
            playVoice(2 + randomBit());
        }
    }
    // Picked after the buttons are read, so a blow just chosen is advanced in this same step.
    ClipInfo& c = clipInfo(clipIds[ClipTurn + turnBlow]);
    c.runTime += world->worldDt;
    if (c.runTime <= c.end) {
        return;
    }
    c.runTime = 0.0f;
    if (heightFromClip) {
        requestPoseFade(0.15f);
    }
    absorbRootMotion();
    enterWaiting();
    playClip(clipIds[ClipGuard], clipInfo(clipIds[ClipGuard]).runTime);
    finishPose();
    recentreRoot();
    turnBlow = 0;
    walkTime = 0.2f;
    blowLanded = false;
}

void Hero::stepRunBlow() {
    ClipInfo& c = clipInfo(clipIds[ClipRunBlow]);
    // The clip runs 1.4 times as fast as the world, so 0.7 s of clip takes 0.5 s.
    c.runTime += world->worldDt * 1.4f;
    if (c.runTime > c.end) {
        backToGuard();
        enterWaiting();
        blowLanded = false;
    } else if (c.runTime > c.endHit) {
        trails.stopAll();
    }
}

void Hero::stepRising() {
    ClipInfo& c = clipInfo(clipIds[hitKind <= 4 ? ClipRiseBack : ClipRiseForward]);
    c.runTime += world->worldDt;
    if (c.runTime > c.end) {
        enterWaiting();
        backToGuard();
        // Cleared at the end because the choice of rising clip depends on it during the whole
        // rise.
        hitKind = 0;
        walkTime = 0.2f;
        sinceHit = 0.0f;
    } else if (hitKind == 4 && c.runTime > c.hitTime && fxTime >= 0.35f) {
        startFeetDust();
    }
}

// Fades over one second: at 0.25 the hero is drawn at 0.75. The step that reaches 1 marks the hero
// removed instead of setting the fade.
void Hero::stepDying() {
    dyingTime += world->worldDt;
    if (dyingTime >= 1.0f) {
        dyingTime = 1.0f;
        removed = 1;
    } else {
        setFade(1.0f - dyingTime);
    }
}

void Hero::stepMotionBlur() {
    float target = 0.0f;
    if (hasMotionBlur) {
        target = motionBlurNow();
    } else {
        bool lastBlows = false;
        if (combo >= 0 && combo < comboCount && combo <= 4) {
            // Counts the last two blows of a row: with five blows, indexes 3 and 4. The cast to
            // int matters, as a row with fewer than two blows would otherwise wrap to a huge
            // number.
            lastBlows = comboRowState[combo].blow >= int(combos[size_t(combo)].blows.size()) - 2;
        }
        const bool fast = trails.anyActive() || (status == HeroTurning && turnBlow != 0) ||
                          status == HeroSuperBlow || status == HeroRunBlow || lastBlows;
        target = fast ? 1.0f : 0.0f;
    }
    stepMotionBlurLevel(target, world->worldDt);
}

// Keeps landedTime as a signed clock: -1e9 without a fall, negative before the landing, positive
// after it. With the clip at 0.3 and its hit time at 0.5 it is -0.2; the first step on the floor
// with dt 0.02 makes it 0.02.
void Hero::stepFallBookkeeping() {
    const float dt = world->worldDt;
    const bool falling = status == HeroIsHit && (hitKind == 4 || hitKind == 5);
    const bool fallDeath = status == HeroDying && dyingClip >= 0 &&
                           (dyingClip == clipIds[ClipFallBack] || dyingClip == clipIds[ClipFallForward]);
    const ClipInfo& ref = clipInfo(hitKind == 4 || hitKind == 5 ? clipIds[ClipHitLow + hitKind] : clipIds[ClipFallBack]);
    // Being near the floor isn't enough, since a fall also begins there; the clip must be past its
    // hit time too. A fall death counts as down at once.
    const bool down = fallDeath || (falling && groundY + 0.2f > footOffset + pelvisPosition.y && ref.runTime > ref.hitTime);
    fallClock += dt;
    if (!falling && !fallDeath) {
        landedTime = -1e9f;
    } else if (down) {
        landedTime = std::max(0.0f, landedTime) + dt;
    } else {
        landedTime = std::min(-0.001f, ref.runTime - ref.hitTime);
    }
    // Counts from zero through the rise and is -1 at other times. The step list survives both the
    // fall and the rise, and is cleared outside them.
    if (status == HeroRising && !falling) {
        riseTime = std::max(0.0f, riseTime) + dt;
    } else {
        riseTime = -1.0f;
        if (!falling) stepList.clear();  // the saved foot-lift state ends with the fall
    }
}

}  // namespace vexa::gameplay
