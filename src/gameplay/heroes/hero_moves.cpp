// The hero on foot and in the air: walking, running (a second tap or the run button), turning
// about, the run blow, the back jump with its run blow, the jump with its kicks and landing, and
// the dust at the feet.
#include "gameplay/heroes/hero.h"

#include "core/base/log.h"
#include "gameplay/heroes/hero_traces.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

// A change of direction by more than 120 and less than 240 degrees.
bool reverses(float a, float b) {
    // The difference is not wrapped, so the upper bound matters: 3.0 and -3.0 differ by 6.0 but
    // point almost the same way, and 6.0 is rightly no reversal.
    const float d = std::fabs(a - b);
    return d > 2.094f && d < 4.189f;
}

}  // namespace

int Hero::runBlowPressedButton() const { return runBlowButton == 1 ? ButtonPunch : ButtonKick; }

// A new clip from its start after the root motion is kept; the pose finished, the root
// recentred. The cross-fade and the blend code are the caller's.
void Hero::startClip(int heroClip) {
    ClipInfo& c = clipInfo(clipIds[heroClip]);
    c.runTime = c.start;
    playClip(clipIds[heroClip], c.start);
    finishPose();
    recentreRoot();
}

// Shared by the run and the end of a back jump. The log line is a format string with one
// placeholder for the button; it arrives as a parameter, hence the runtime format.
void Hero::startRunBlow(const char* logLine) {
    logWrite(LogDebug, fmt::format(fmt::runtime(logLine), runBlowButton == 1 ? "punch" : "kick"));
    absorbRootMotion();
    ClipInfo& c = clipInfo(clipIds[ClipRunBlow]);
    c.runTime = c.start;
    playClip(clipIds[ClipRunBlow], c.start);
    noteBlendSource();
    blendProgress = 0.0f;
    finishPose();
    recentreRoot();
    status = HeroRunBlow;
    swingSoundDone = false;
    combo = -1;
    faceNearestEnemy();
    startBeams(beams.runBlow, "run blow");
    playVoice(2 + randomBit());
}

// Restarts the cross-fade unless one is running.
void Hero::restartBlend() {
    if (blendProgress >= 1.0f) {
        blendProgress = 0.0f;
        noteBlendSource();
    }
}

// The order sets the priority: a back jump beats everything, a reversal of the stick beats walking
// and running, and the run blow is tested last, so a run started in this step can turn into it at
// once.
void Hero::moveStep() {
    const float dt = world->worldDt;
    if (pressed[ButtonBackJump]) {
        absorbRootMotion();
        playVoice(randomBit());
        status = HeroBackJump;
        sinceHit = def().hurt.unhitTime - 0.15f;
        ClipInfo& c = clipInfo(clipIds[ClipBackJump]);
        c.runTime = c.start;
        blendProgress = 0.0f;
        noteBlendSource();
        playClip(clipIds[ClipBackJump], c.start);
        finishPose();
        recentreRoot();
        return;
    }
    walkTime += dt;
    const bool moving = status == HeroWalking || status == HeroRunning;
    const float entryFacing = facing;
    if (steerFromInput()) {
        if (reverses(wantedFacing, facing)) {
            startTurn(entryFacing);
            return;
        }
        // walkTime restarts at 0 when a walk begins from standing. If the stick is let go and
        // pushed again before it reaches 0.2, the hero is no longer walking and this second push
        // starts a run.
        if (walkTime < 0.2f || (pressed[ButtonRun] && status != HeroRunning)) {
            // The first 0.2 s of a walk also come through here with the stick still held; they
            // must stay a walk unless the run button is pressed.
            if (status != HeroRunning && !(status == HeroWalking && !pressed[ButtonRun])) {
                absorbRootMotion();
                clipInfo(clipIds[ClipRun]).runTime = 0.0f;
                restartBlend();
                playClip(clipIds[ClipRun], 0.0f);
                finishPose();
                recentreRoot();
                status = HeroRunning;
                startFeetDust();
            }
        } else if (!moving) {
            walkTime = 0.0f;
            clipInfo(clipIds[ClipWalk]).runTime = 0.0f;
            restartBlend();
            playClip(clipIds[ClipWalk], 0.0f);
            finishPose();
            recentreRoot();
            status = HeroWalking;
        }
        // The status is walking or running by now, whichever branch was taken, so these two loops
        // cover it.
        advanceLoop(status == HeroRunning ? ClipRun : ClipWalk);
    } else if (moving) {
        absorbRootMotion();
        // A cross-fade still under way is left to finish, and then a stopping run raises no dust
        // either. The status is read before enterWaiting, while it still tells a run from a walk.
        if (blendProgress >= 1.0f) {
            blendProgress = 0.0f;
            if (status == HeroRunning) {
                startFeetDust();
            }
            noteBlendSource();
        }
        playClip(clipIds[ClipGuard], clipInfo(clipIds[ClipGuard]).runTime);
        finishPose();
        enterWaiting();
    }
    if (status == HeroRunning && pressed[runBlowPressedButton()]) {
        startRunBlow("hero run blow ({})");
    }
}

// The walk or run loop: past its end it wraps by the overshoot (seamless loops) or restarts.
void Hero::advanceLoop(int heroClip) {
    ClipInfo& c = clipInfo(clipIds[heroClip]);
    c.runTime += world->worldDt;
    if (c.runTime >= c.end) {
        const float span = c.end - c.start;
        // With seamless loops a clip from 0 to 0.8 s that has reached 0.83 goes on at 0.03 instead
        // of 0. The span test keeps fmod from dividing by nothing on an empty clip.
        c.runTime = changes().seamlessLoops && span > 0.001f ? c.start + std::fmod(c.runTime - c.end, span) : c.start;
    }
}

void Hero::startTurn(float entryFacing) {
    absorbRootMotion();
    // Punch wins when both buttons go down in one step. turnBlow is also the offset from ClipTurn,
    // so the plain, punch and kick turns must stay next to each other in that order.
    if (pressed[ButtonPunch]) {
        turnBlow = 1;
        playVoice(randomBit());
    } else if (pressed[ButtonKick]) {
        turnBlow = 2;
        playVoice(2 + randomBit());
    } else {
        turnBlow = 0;
    }
    if (turnBlow != 0) {
        swingSoundDone = false;
    }
    ClipInfo& c = clipInfo(clipIds[ClipTurn + turnBlow]);
    c.runTime = c.start;
    blendProgress = 0.0f;
    noteBlendSource();
    playClip(clipIds[ClipTurn + turnBlow], c.start);
    finishPose();
    recentreRoot();
    // The new facing is the exact opposite of the old one, not the stick's direction. The sum can
    // pass the range at the top alone: 1.0 becomes 4.1416 and wraps to -2.1416.
    facing = entryFacing + 3.1416f;
    if (facing > 3.1416f) {
        facing -= 6.2832f;
    }
    if (heightFromClip) {
        requestPoseFade(0.15f);
    }
    status = HeroTurning;
}

// Estimated from the pelvis with a fixed offset, so it does not follow the foot bones;
// landFromJump measures those itself for its dust.
float Hero::feetHeight() const { return pelvisPosition.y + footOffset; }

void Hero::backJumpStep() {
    ClipInfo& c = clipInfo(clipIds[ClipBackJump]);
    const float t = c.runTime;
    // Tests the time reached in the step before, so the clip's last moment gets a step of its own
    // before the move ends.
    if (t > c.end) {
        const PlayerInput& in = input();
        // Reads the button's state, not its press: holding it through the back jump is enough to
        // come out in the run blow.
        if (runBlowButton == 1 ? in.punch : in.kick) {
            startRunBlow("hero run blow after a back jump ({})");
        } else {
            absorbRootMotion();
            blendProgress = 1.0f;
            enterWaiting();
            startClip(ClipGuard);
        }
        fallStarted = false;
        return;
    }
    const float feet = feetHeight();
    // From its hit time on the clip waits while the feet are 0.25 or more above the ground, so
    // that its landing part is not played in the air.
    if (t < c.hitTime || feet < groundY + 0.25f) {
        c.runTime += world->worldDt;
    }
    // The dust and the fall go by the time just reached: the fall then starts in the step the
    // clip reaches its hit time, before the next height step, which would otherwise drop the
    // hero at once by the whole time it has spent in the air.
    const float now = c.runTime;
    // placeDust sets fxTime to 0, so this test also keeps the puffs from being placed anew in each
    // step of the window.
    if (now >= c.hitTime && now < c.hitTime + 0.25f && fxTime >= 0.35f) {
        placeDust(rCalfBone, lFootBone);
    }
    // fallStarted keeps the starting height, speed and time from being set again on later steps,
    // which would hold the fall at its beginning.
    if (now >= c.hitTime && feet >= groundY + 0.2f && !fallStarted) {
        fallStarted = true;
        fallStartY = position.y;
        fallSpeed0 = constant("backjumpfallspeed", -4.14f);
        fallTime = 0.0f;
    }
}

void Hero::startFeetDust() { placeDust(rFootBone, lFootBone); }

// Two puffs at two bones, shown from now.
void Hero::placeDust(int first, int second) {
    fxCount = 2;
    fxTime = 0.0f;
    fxPositions[0] = worldPoint(first);
    fxPositions[1] = worldPoint(second);
    fx::SpriteSet::setActive(fxSets[0].get(), true);
    fx::SpriteSet::setActive(fxSets[1].get(), true);
}

void Hero::jumpStep() {
    // While a combo row runs, a jump is neither started nor advanced.
    if (combo >= 0) {
        return;
    }
    if (status != HeroJump) {
        if (feetHeight() < groundY + 0.4f && pressed[ButtonJump]) {
            blendProgress = 0.0f;
            noteBlendSource();
            absorbRootMotion();
            startClip(ClipJump);
            // Must be read before the status changes. It later chooses the list of jump blows and
            // whether the hero lands standing, walking or running.
            jumpKind = status == HeroWalking ? 1 : status == HeroRunning ? 2 : 0;
            status = HeroJump;
            jumpHeading = wantedFacing;
        }
        return;
    }
    startJumpKick();
    if (blendProgress >= 1.0f || blendFrom == 10) {
        const float kept = wantedFacing;
        // Steering has already overwritten the wanted facing. A push that reverses the hero's
        // facing is kept; any other direction gives way to the old value.
        if (steerFromInput() && !reverses(wantedFacing, facing)) {
            wantedFacing = kept;
        }
    }
    advanceJumpClip();
    landFromJump();
}

void Hero::startJumpKick() {
    const std::vector<JumpBlow>& list = jumpKind == 0 ? jump.standingBlows : jump.movingBlows;
    const ClipInfo& j = clipInfo(clipIds[ClipJump]);
    for (const JumpBlow& e : list) {
        if (!pressed[e.button == 1 ? ButtonPunch : ButtonKick]) {
            continue;
        }
        const bool ready = blendProgress >= 1.0f || blendProgress > e.ready;
        // A blow may cut into a cross-fade once it is past the entry's ready point, but not while
        // blendFrom still names that same blow. A negative beforeEnd sets no time limit; with 0.3
        // and a clip ending at 1.0, the blow must start before 0.7.
        if (ready && blendFrom != 9 + e.blow && (e.beforeEnd < 0.0f || j.runTime < j.end - e.beforeEnd)) {
            blendFrom = 9 + e.blow;
            blendProgress = 0.0f;
            jumpPlayState = JumpPlayState{};
            const JumpPlay& p = jumpPlay[e.blow];
            // Past the exit time the kick's own clip would have no part left to play, so the blow
            // goes on with the cross-fade alone.
            if (changes().jumpBlowPlay && p.playsClip && clipIds[ClipJumpKick1 + e.blow] >= 0 && j.runTime < p.exit) {
                jumpPlayState.mode = 1;
                jumpPlayState.kick = 9 + e.blow;
                jumpPlayState.time = p.entry;
            }
            if (e.cuesKick) {
                swingSoundDone = false;
                faceNearestEnemy();
                playVoice(2 + randomBit());
            } else {
                playVoice(randomBit());
            }
        }
        return;  // only the first entry whose button went down
    }
}

void Hero::advanceJumpClip() {
    const float dt = world->worldDt;
    ClipInfo& j = clipInfo(clipIds[ClipJump]);
    bool handedOver = false;
    const JumpPlay* play = jumpPlayState.mode != 0 ? &jumpPlay[std::clamp(jumpPlayState.kick - 9, 0, 2)] : nullptr;
    if (play && jumpPlayState.handOver) {
        jumpPlayState.handOver = false;
        // The hand-over may move the jump clip forward but not back. The depth already sunk
        // becomes extra time: 0.2 at a fall speed of 4.0 adds 0.05 s. The floor of 0.5 avoids a
        // division by a tiny or negative speed, and the cap keeps the skip within 0.1 s.
        if (play->handOverAt > j.runTime) {
            j.runTime = play->handOverAt + std::min(jumpPlayState.sink / std::max(0.5f, play->handOverFallSpeed), 0.1f);
        }
        handedOver = true;
    }
    // While a kick's own clip is still in the air, the jump clip stands at its endHit and must not
    // be paced toward the landing.
    const bool playing = play && !jumpPlayState.landed && j.runTime >= j.endHit;
    if (j.runTime < j.end) {
        // The clip runs at one and a half speed up to endHit, then waits there until the feet come
        // near the floor.
        if (j.runTime < j.endHit) {
            j.runTime += 1.5f * dt;
        }
        if (!playing && (handedOver || feetHeight() < groundY + jump.nearFloor)) {
            landingPace(j, play);
        }
    }
    fallStart(j);
}

// Near the floor the fall starts over and the clip runs on to its landing.
void Hero::landingPace(ClipInfo& j, const JumpPlay* play) {
    const float dt = world->worldDt;
    restartFall(position.y);
    const bool kick = blendFrom >= 9 && blendFrom <= 11;
    if (play && j.runTime >= play->exit) {
        j.runTime += (j.runTime >= play->floorAt ? play->landPace : 2.0f) * dt;
    } else if (j.runTime < j.end - 0.2f) {
        // The feet are near the floor just after take-off too, so the first 0.3 s get no extra
        // pace here.
        if (j.runTime > j.start + 0.3f) {
            j.runTime += 2.0f * dt;
        }
    } else if (j.runTime > j.endHit) {
        j.runTime += (kick ? jump.blowLanding : 1.5f) * dt;
    }
}

void Hero::fallStart(const ClipInfo& j) {
    // The fall is set up once per jump, and not when the feet are already lower than fallAbove.
    if (j.runTime >= j.endHit && feetHeight() >= groundY + jump.fallAbove && !fallStarted) {
        fallStarted = true;
        fallSpeed0 = constant("jumpfallspeed", -7.973f);
        fallTime = 0.0f;
        fallStartY = position.y;
    }
}

void Hero::landFromJump() {
    if (position.y >= groundY + jump.land) {
        return;
    }
    const ClipInfo& j = clipInfo(clipIds[ClipJump]);
    if (j.runTime >= j.end) {
        absorbRootMotion();
        // Unless the hero's landing cuts blows, a cross-fade still running is carried over into
        // the landing.
        if (jump.landCutsBlow || blendProgress >= 1.0f) {
            blendProgress = 0.0f;
            noteBlendSource();
        }
        int landing = ClipGuard;
        if (jumpKind == 0) {
            enterWaiting();
        } else {
            status = jumpKind == 1 ? HeroWalking : HeroRunning;
            landing = jumpKind == 1 ? ClipWalk : ClipRun;
        }
        // The loop goes on from its stored time rather than from its start.
        playClip(clipIds[landing], clipInfo(clipIds[landing]).runTime);
        finishPose();
        recentreRoot();
        // Puts the time past the double-tap window, so the first push after a standing landing
        // walks instead of running.
        walkTime = 0.2f;
        fallStarted = false;
    } else if (fxTime >= 0.35f && j.runTime >= j.endHit) {
        const float h = std::min(bonePosition(lFootBone).y, bonePosition(rFootBone).y) + position.y - groundY;
        // A plain jump raises dust without a height test; a kick playing its own clip must first
        // bring the lower foot close to the floor, or the puffs would show under a hero still in
        // the air.
        if (jumpPlayState.mode == 0 || h <= def().translationY + 0.15f) {
            if (heroTraces().jump) {
                logInfo("jumpsmoke: hero {} t={:.4f} feet {:.4f} over the origin's floor", def().id, world->stageClock,
                        h);
            }
            startFeetDust();
        }
    }
}

}  // namespace vexa::gameplay
