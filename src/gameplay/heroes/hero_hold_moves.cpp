// What the hero does with a held enemy: the hold row's presses and its end, the throw chosen by
// the stick, letting go by pushing away, the jump-slam, the hold jump to the enemy's other side
// and the hold clip's loop.
#include "gameplay/heroes/hero.h"

#include "core/base/log.h"
#include "core/timing/env_number.h"
#include "gameplay/characters/heading.h"
#include "gameplay/enemies/enemy.h"

#include <algorithm>

namespace vexa::gameplay {

bool Hero::rowButtonPressed(int row) const {
    if (row < 0 || row >= comboCount) return false;
    const int button = combos[size_t(row)].button;
    if ((button == ButtonPunch || button == ButtonKick) && pressed[button]) return true;
    if (!changes().holdFirmKick || row != 3 || button != ButtonPunch || !pressed[ButtonKick]) return false;
    for (int r = 3; r < comboCount; ++r) {
        if (combos[size_t(r)].button == ButtonKick) return false;
    }
    return true;
}

void Hero::stepHoldMove() {
    // A super blow started in this step has left the hold: no throw or hold row starts in it.
    if (status != HeroHolding || !heldEnemy) return;
    if (combo != -1) {
        stepHoldRow();
    } else if (holdMove == -1) {
        chooseHoldMove();
        if (status == HeroWaiting) return;  // let go: the step ends at once
    } else {
        stepHoldJump();
    }
    ClipInfo& hold = clipInfo(clipIds[holdFromBehind ? ClipGuardHoldBack : ClipGuardHold]);
    hold.runTime += world->worldDt;
    if (hold.runTime > hold.end) hold.runTime = hold.start;
}

// The running hold row: a press with the stick at rest asks for the next blow; at a blow's end
// the row goes on, pauses keeping its place, or ends after its last blow.
void Hero::stepHoldRow() {
    const int h = combo;
    if (h < 0 || h >= comboCount || h > 4 || combos[size_t(h)].blows.empty()) return;
    const std::vector<ComboBlowDef>& blows = combos[size_t(h)].blows;
    const int n = int(blows.size());
    ComboRowState& state = comboRowState[h];
    const float before = wantedFacing;
    if (rowButtonPressed(h) && !steerFromInput()) state.again = true;
    wantedFacing = before;
    comboTime += world->worldDt;
    const int t = std::clamp(state.blow, 0, n - 1);
    if (comboTime < blows[size_t(t)].end) return;
    ++state.blow;
    swingSoundDone = false;
    if (state.again && state.blow < n) {
        comboTime = blows[size_t(state.blow)].start;
        state.again = false;
        swingSoundDone = true;
        playVoice(randomBit() + (blows[size_t(state.blow)].power >= 5 ? 2 : 0));
        return;
    }
    swingSoundDone = true;
    comboTime -= world->worldDt;
    absorbRootMotion();
    const int guard = clipIds[ClipGuard];
    if (state.blow < n) {
        // The player stopped pressing: the hold goes on and the row keeps its place.
        blendProgress = 1.0f;
        clipInfo(guard).runTime = 1.0f;
    } else {
        state.blow = 0;
        blendProgress = 1.0f;
        clipInfo(guard).runTime = clipInfo(guard).start;
        playClip(guard, clipInfo(guard).start);
        status = HeroWaiting;
        idleLoops = 0;
        finishPose();
    }
    recentreRoot();
    blendProgress = 0.0f;
    blendFrom = h + 11;
    combo = -1;
    wantedFacing = facing;
    if (clipInfo(guard).runTime == clipInfo(guard).start) {
        absorbRootMotion();
        leaveForGuard();
        turnBlow = 0;
        walkTime = 0.2f;
    }
}

// Punch or kick with the stick throws or starts a hold row; the stick pushed away for 0.1 s
// lets go; jump slams or jumps over the enemy.
void Hero::chooseHoldMove() {
    const float dt = world->worldDt;
    if (pressed[ButtonPunch] || pressed[ButtonKick]) {
        throwType = 0;
        const float before = wantedFacing;
        const bool steered = steerFromInput();
        const bool back = steered && isReversal(before, wantedFacing);
        if (!holdFromBehind) {
            throwType = !steered ? 0 : back ? 1 : 2;
        } else {
            const bool first = back != throws.backAwayFirst;  // away, or at rest when swapped
            throwType = first ? 4 : 3;
        }
        if (throwType != 0) startThrow(throwType);
        if (steered) wantedFacing = before;
    } else if (!pressed[ButtonJump]) {
        const float before = wantedFacing;
        if (steerFromInput()) {
            if (isReversal(before, wantedFacing)) {
                awayTime += dt;
                if (awayTime >= 0.1f) {
                    takeRequest.power = -1;
                    heldEnemy->take(takeRequest);
                    enterWaiting();
                    return;  // the hero turns to the pushed direction
                }
            } else {
                awayTime = 0.0f;
            }
            wantedFacing = before;
        }
    } else if (holdJumpIsSlam) {
        if (!holdFromBehind) startSlam();
    } else if (blendProgress >= 1.0f) {
        holdMove = holdFromBehind ? 1 : 0;
        holdLocked = true;
        absorbRootMotion();
        const int jump = clipIds[ClipHoldJump + holdMove];
        clipInfo(jump).runTime = clipInfo(jump).start;
        playClip(jump, clipInfo(jump).start);
        finishPose();
        recentreRoot();
        wantedFacing = facing;
    }
    if (status == HeroTaking) {
        absorbRootMotion();
        const int clip = clipIds[ClipGuardHeldBack + throwType];
        playClip(clip, clipInfo(clip).runTime);
        blendProgress = 1.0f;
        finishPose();
        recentreRoot();
        return;
    }
    if (holdFromBehind) return;
    int row = -1;
    for (int i = 3; i < std::min(comboCount, 5); ++i) {
        if (rowButtonPressed(i)) row = i;  // a later row overrides an earlier one
    }
    if (row >= 0) startHoldRow(row);
}

void Hero::startHoldRow(int row) {
    const ComboDef& def = combos[size_t(row)];
    const bool ownButton = (def.button == ButtonPunch || def.button == ButtonKick) && pressed[def.button];
    logInfo("hero hold combo {}{}", row, ownButton ? "" : " (kick)");
    ComboRowState& state = comboRowState[row];
    combo = row;
    const int n = int(def.blows.size());
    comboTime = n > 0 ? def.blows[size_t(std::clamp(state.blow, 0, n - 1))].start : 0.0f;
    state.again = false;
    blendProgress = 1.0f;
    blendFrom = row + 11;
    playClip(comboClipIds[row], comboTime);
    finishPose();
    recentreRoot();
    swingSoundDone = false;
}

// The jump-slam from the front: the hero leaps with the enemy and slams it down (the Taking
// step runs it).
void Hero::startSlam() {
    status = HeroTaking;
    throwType = 5;
    const int clip = clipIds[ClipHoldJump];
    clipInfo(clip).runTime = clipInfo(clip).start;
    sinceHit = def().hurt.unhitTime * 0.5f;
    addScore(int(constant("takingbackpower", 35.0f) * 8.0f));
    playVoice(3);
    throwExtraHitDone = false;
    // A developer's lift to try the slam from a height.
    position.y += float(envNumber("VEXA_SLAM_LIFT", 0.0));
    logInfo("hero {} jump-slam", def().id);
    world->debugEvent("jump-slam");
}

// The hold jump to the enemy's other side; at its end the hero turns about and holds from there.
void Hero::stepHoldJump() {
    ClipInfo& jump = clipInfo(clipIds[ClipHoldJump + std::clamp(holdMove, 0, 1)]);
    jump.runTime += world->worldDt;
    if (jump.runTime <= jump.end) return;
    holdMove = -1;
    holdFromBehind = !holdFromBehind;
    holdLocked = false;
    blendProgress = 1.0f;
    absorbRootMotion();
    wantedFacing = wrapHeadingDown(wantedFacing + 3.1416f);
    facing = wantedFacing;
    const int hold = clipIds[holdFromBehind ? ClipGuardHoldBack : ClipGuardHold];
    playClip(hold, clipInfo(hold).runTime);
    finishPose();
    recentreRoot();
    if (sendHoldRequest(0, takeRequest.blowId, 1) == 3) {
        absorbRootMotion();
        blendProgress = 0.0f;
        blendFrom = holdFromBehind ? 13 : 12;
        leaveForGuard();
        wantedFacing = facing;
    }
    fallStarted = false;
}

}  // namespace vexa::gameplay
