// The hero's pose finish: the clip being left mixed in while the cross-fade runs, a jump kick
// playing its own clip, the head and neck turned toward the head's heading, the yaw, and the
// pelvis kept in place when the body turns about it.
#include "gameplay/heroes/hero.h"

#include "gameplay/characters/rotations.h"
#include "models/model_data.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

// A turn about the bone's own x axis.
Quat aboutX(float angle) { return Quat{std::cos(angle * 0.5f), std::sin(angle * 0.5f), 0.0f, 0.0f}; }

// Eases a blend share so that it starts and stops without a jerk; 0.25 gives 0.156, and anything
// outside 0..1 is held at the ends.
float smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return 3.0f * x * x - 2.0f * x * x * x;
}

// The blow index of a row, clamped to its blows (0 for a row without blows).
size_t clampedBlow(const ComboDef& row, int blow) {
    // An empty row would make the upper clamp bound -1. Callers still test for empty before they
    // index with the 0 returned here.
    if (row.blows.empty()) {
        return 0;
    }
    return size_t(std::clamp(blow, 0, int(row.blows.size()) - 1));
}

}  // namespace

// The cross-fade must come first, since the head turn, the springs and the yaw all build on the
// blended pose.
void Hero::finishPose() {
    blendPreviousClip();
    poseHeadAndYaw();
    // During a cross-fade outside a jump the root offset is set straight from the pelvis position,
    // replacing whatever poseHeadAndYaw added to it.
    if (blendProgress < 1.0f && status != HeroJump) {
        const Vec3 p = bonePosition(pelvisBone);
        rootOffset.x = -p.x;
        rootOffset.z = -p.z;
    }
}

void Hero::blendPreviousClip() {
    lowOverride = false;
    // A kick that plays its own clip takes the place of the cross-fade, whatever blendProgress
    // says.
    if (jumpPlayState.mode != 0 && status == HeroJump && jumpPlayState.kick == blendFrom) {
        poseJumpBlowClip();
        return;
    }
    if (blendProgress >= 1.0f) {
        return;
    }
    // The share of the clip being left, falling from 1 to 0 as the fade runs.
    float w = 1.0f - blendProgress;
    const int c = blendFrom;
    int clip = -1;
    float time = 0.0f;
    // Codes -5..-1 stand for combo rows 0..4, held at the hit time of the row's current blow; -2
    // is row 3.
    if (c >= -5 && c <= -1) {
        const int r = c + 5;
        if (r < comboCount) {
            const ComboDef& row = combos[size_t(r)];
            clip = comboClipIds[r];
            time = row.blows.empty() ? 0.0f : row.blows[clampedBlow(row, comboRowState[r].blow)].hit;
        }
    } else if ((c >= 0 && c <= 2) || c > 38) {
        if (c < comboCount) {
            const ComboDef& row = combos[size_t(c)];
            clip = c <= 4 ? comboClipIds[c] : -1;
            const int blow = c <= 4 ? comboRowState[c].blow : 0;
            // After a branch from another row the fade holds the time stored in branchTime;
            // otherwise it holds the end of the current blow.
            time = prevCombo != -1 ? branchTime : row.blows.empty() ? 0.0f : row.blows[clampedBlow(row, blow)].end;
        }
    } else if (c == 14 || c == 15) {
        // Codes 14 and 15 are combo rows 3 and 4, not the hero clips with those numbers.
        if (comboCount > c - 11) {
            blendHoldComboRow(c - 11);
        }
        return;
    } else if (c == 38) {
        return;
    } else {
        // A hero clip: its end for the moves left at their end, else its running time.
        static const int kClipOfCode[16] = {-1, -1, -1, ClipGuard, ClipWalk, ClipSuperBlow, ClipRun, ClipRunBlow,
                                            ClipJump, ClipJumpKick1, ClipJumpKick2, ClipJumpKick3, ClipGuardHold,
                                            ClipGuardHoldBack, -1, -1};
        // Codes below 16 go through the table, where 3 is the guard and 4 the walk; from 16 up the
        // code is the HeroClip itself.
        const int heroClip = c < 16 ? kClipOfCode[c] : c;
        clip = clipIds[heroClip];
        const ClipInfo& info = clipInfo(clip);
        const bool atEnd = c == 7 || c == 8 || c == 12 || c == 13;
        time = atEnd ? info.end : info.runTime;
        if (c >= 9 && c <= 11) {
            time = clipInfo(clipIds[ClipJump]).runTime;
            if (status == HeroJump) {
                // Within a jump the kick's weight rises and falls again: 0 at the start, 1 at half
                // the fade, 0 at its end; progress 0.25 and 0.75 both give 0.5.
                w = blendProgress < 0.5f ? 2.0f * blendProgress : 1.0f - 2.0f * (blendProgress - 0.5f);
            }
        }
    }
    blendClip(clip, time, w);
}

// Fades out the blow before the row's current one, at its end time.
void Hero::blendHoldComboRow(int row) {
    if (row < 0 || row >= comboCount || row > 4) {
        return;
    }
    const ComboDef& r = combos[size_t(row)];
    const int blows = int(r.blows.size());
    int b = comboRowState[row].blow;
    // Blow 0 means the row has wrapped round, so the blow before it is the last: with three blows,
    // 0 gives index 2 and 2 gives index 1.
    if (b == 0) {
        b = blows;
    }
    const int used = std::max(0, std::min(b - 1, blows - 1));
    const float time = blows > 0 ? r.blows[size_t(used)].end : 0.0f;
    blendClip(comboClipIds[row], time, 1.0f - blendProgress);
}

// Lays the kick's own clip over the incoming pose according to the play mode, and sets
// lowOverrideY, the height that stands in for the body's low point meanwhile.
void Hero::poseJumpBlowClip() {
    const int kickClip = clipIds[jumpPlayState.kick];
    const int anim = clipInfo(kickClip).animIndex;
    if (kickClip < 0 || anim < 0) {
        return;
    }
    const scene::Model& m = model();
    const scene::Animation& kick = m.animations[size_t(anim)];
    const JumpPlay& p = jumpPlay[std::clamp(jumpPlayState.kick - ClipJumpKick1, 0, 2)];
    const ClipInfo& j = clipInfo(clipIds[ClipJump]);
    const float jumpTime = j.runTime;
    const bool pastEndHit = jumpTime >= j.endHit;

    // The incoming pose is copied and measured before the kick changes it; mode 3 later reuses
    // savedPose, so the heights must be read by then.
    savedPose = pose;
    m.worldMatrices(savedPose, Mat4());
    float lowest = 1e9f;
    for (int bone : {lFootBone, rFootBone, pelvisBone, rHandBone, lHandBone, headBone}) {
        if (bone >= 0) {
            lowest = std::min(lowest, savedPose.world[size_t(bone)].m[13]);
        }
    }
    const float pelvisY = pelvisBone >= 0 ? savedPose.world[size_t(pelvisBone)].m[13] : 0.0f;
    if (jumpPlayState.landed) {
        lowOverrideY = def().translationY;
    } else if (pastEndHit) {
        // Past the jump clip's endHit the height follows the pelvis, measured from its hand-over
        // height, instead of the lowest of the six bones.
        lowOverrideY = pelvisY - p.handOverPelvisY + def().translationY;
    } else {
        lowOverrideY = lowest;
    }
    lowOverride = true;

    const size_t pelvis = pelvisBone >= 0 ? size_t(pelvisBone) : 0;
    // The incoming pelvis translation, put back in modes 1 and 2 so that the kick clip moves the
    // limbs but not the body's place.
    const Vec3 kept = pose.translations.empty() ? Vec3{} : pose.translations[pelvis];
    auto keepPelvis = [&](const Vec3& at) {
        if (pelvisBone >= 0) {
            pose.translations[pelvis] = at;
        }
    };
    switch (jumpPlayState.mode) {
        case 1:
            // With a blendIn of 0.08 and 0.02 s in this mode, the kick has a weight of 0.156. A
            // blendIn of 0 gives full weight at once and avoids the division.
            m.blendAnimation(kick, p.entry, p.blendIn > 0.0f ? smooth(jumpPlayState.phaseTime / p.blendIn) : 1.0f,
                             pose);
            keepPelvis(kept);
            break;
        case 2:
            m.sample(kick, jumpPlayState.time, pose);
            keepPelvis(kept);
            break;
        case 3:
            m.sample(kick, jumpTime, savedPose);
            m.sample(kick, jumpPlayState.time, pose);
            // The pelvis is taken from the kick clip at the jump's time before blending toward
            // that same moment, so it is already at its goal while the limbs blend.
            keepPelvis(savedPose.translations.empty() ? kept : savedPose.translations[pelvis]);
            m.blendAnimation(kick, jumpTime, p.blendOut > 0.0f ? smooth(jumpPlayState.phaseTime / p.blendOut) : 1.0f,
                             pose);
            break;
        case 4:
            m.sample(kick, jumpTime, pose);
            break;
        default:
            break;
    }
}

void Hero::poseHeadAndYaw() {
    // A turning hero is posed half a turn from its facing.
    const float newYaw = status == HeroTurning ? facing + 3.1416f : facing;
    Quat head;
    Quat neck;
    Quat headTurnRotation;
    Quat neckTurnRotation;
    const bool neckTurns = headBone >= 0 && headTurn.neckShare > 0.0f && neckBone >= 0;
    if (headBone >= 0) {
        float d = headYaw - facing;
        // Takes the short way round: a head yaw of -3.0 with a facing of 3.0 differs by -6.0,
        // which becomes 0.28.
        if (d > 3.1416f) {
            d -= 6.2832f;
        } else if (d < -3.1416f) {
            d += 6.2832f;
        }
        float a = std::clamp(d, -headTurn.limit, headTurn.limit);
        head = pose.rotations[size_t(headBone)];
        if (neckTurns) {
            neck = pose.rotations[size_t(neckBone)];
            // The neck takes its share of the clamped angle and the head the rest: 1.2 with a
            // share of 0.25 gives 0.3 and 0.9.
            neckTurnRotation = aboutX(a * headTurn.neckShare);
            pose.rotations[size_t(neckBone)] = quatMultiply(neck, neckTurnRotation);
            a *= 1.0f - headTurn.neckShare;
        }
        headTurnRotation = aboutX(a);
        pose.rotations[size_t(headBone)] = quatMultiply(head, headTurnRotation);
    }
    stepSprings(newYaw, head, neck, headTurnRotation, neckTurnRotation, neckTurns);
    if (headBone >= 0) {
        // Keeps the rotations with the turn included, as the pose itself goes back to the unturned
        // ones below.
        headPoseSaved = 1;
        savedHeadRotation = pose.rotations[size_t(headBone)];
        if (neckBone >= 0) {
            savedNeckRotation = pose.rotations[size_t(neckBone)];
        }
    } else {
        headPoseSaved = 0;
    }

    const float lastYaw = yaw;
    applyYaw(newYaw);
    // After a turn the pelvis would swing round the root. The offset adds the difference between
    // its place under the old yaw and the new: for half a turn, a pelvis at x 0.1 moves by -0.2.
    if (turnedThisStep) {
        turnedThisStep = false;
        const Vec3 p = bonePosition(pelvisBone);
        const float c = std::cos(lastYaw - newYaw);
        const float s = std::sin(lastYaw - newYaw);
        rootOffset.x += c * p.x + s * p.z - p.x;
        rootOffset.z += -s * p.x + c * p.z - p.z;
    }

    // The head and neck turns last only while this pose is worked out; left in, they could add up
    // when a later step builds on the pose.
    if (headBone >= 0) {
        pose.rotations[size_t(headBone)] = head;
        if (neckTurns) {
            pose.rotations[size_t(neckBone)] = neck;
        }
    }
    for (const auto& [node, rotation] : springRest) {
        pose.rotations[size_t(node)] = rotation;
    }
}

// The sprung chains follow the turned body. Their anchors are taken with the head unturned, so a
// head turn alone does not jerk them; their roots (children of the head) are then turned back by
// the head and neck turns, each as far as its chain's counter share says.
void Hero::stepSprings(float newYaw, const Quat& head, const Quat& neck, const Quat& headTurnRotation,
                       const Quat& neckTurnRotation, bool neckTurns) {
    // Filled even when there are no chains, because poseHeadAndYaw writes this list back into the
    // pose at its end.
    springRestRotations(springRest);
    if (springChains.empty()) {
        return;
    }
    const Mat4 yawRoot = yawMatrix(newYaw);
    if (headBone >= 0) {
        const Quat turnedHead = pose.rotations[size_t(headBone)];
        const Quat turnedNeck = neckTurns ? pose.rotations[size_t(neckBone)] : Quat();
        // Puts the unturned head and neck back just long enough to take the anchors.
        pose.rotations[size_t(headBone)] = head;
        if (neckTurns) {
            pose.rotations[size_t(neckBone)] = neck;
        }
        model().worldMatrices(pose, yawRoot);
        springAnchors(newYaw);
        pose.rotations[size_t(headBone)] = turnedHead;
        if (neckTurns) {
            pose.rotations[size_t(neckBone)] = turnedNeck;
        }
        // What undoes both turns for a child of the head: (neckTurn x head x headTurn)^-1 x head.
        const Quat turns = quatMultiply(neckTurnRotation, quatMultiply(head, headTurnRotation));
        bendSpringRoots(quatNormalized(quatMultiply(quatConjugate(turns), head)));
    }
    // The matrices must be worked out again, now with the turned head and bent roots, before the
    // springs move.
    model().worldMatrices(pose, yawRoot);
    // Without a head bone there is no turn to leave out, so these matrices serve for the anchors
    // too.
    if (headBone < 0) {
        springAnchors(newYaw);
    }
    updateSprings(newYaw);
}

}  // namespace vexa::gameplay
