// The hero's trace lines: the head turn and the jump, each step while their switch is on.
#include "gameplay/heroes/hero_traces.h"

#include "core/base/log.h"
#include "gameplay/heroes/hero.h"

#include <cstdlib>

namespace vexa::gameplay {

namespace {

// A switch depends on the variable being present, not on its value: setting one to 0 still turns
// its trace on.
HeroTraceSwitches readSwitches() {
    HeroTraceSwitches s;
    s.headTurn = std::getenv("VEXA_TRACE_HTURN") != nullptr;
    s.jump = std::getenv("VEXA_TRACE_JUMP") != nullptr;
    s.feetXz = std::getenv("VEXA_TRACE_FEETXZ") != nullptr;
    s.heroY = std::getenv("VEXA_TRACE_HEROY") != nullptr;
    return s;
}

// The static is filled on the first call. The reference can be written through, so the test reread
// overwrites the same object and references already handed out see the new values.
HeroTraceSwitches& switches() {
    static HeroTraceSwitches s = readSwitches();
    return s;
}

const char* playName(int mode) {
    static const char* const names[] = {"off", "in", "play", "out", "land"};
    return mode >= 0 && mode <= 4 ? names[mode] : "off";
}

}  // namespace

const HeroTraceSwitches& heroTraces() { return switches(); }

void rereadHeroTracesForTests() { switches() = readSwitches(); }

// Runs near the end of update, after pelvisPosition is read back from the bone and before
// wasJumping is renewed.
void Hero::trace() {
    const HeroTraceSwitches& on = heroTraces();
    if (on.headTurn) {
        logInfo("hturn: t={:.4f} {} combo={} rot={:.6f} pel={:.5f},{:.5f} org={:.5f},{:.5f} pos={:.5f},{:.5f} "
                "blend={:.3f}",
                world->stageClock, heroStatusName(status), combo, yaw, pelvisPosition.x, pelvisPosition.z,
                modelOffset.x, modelOffset.z, position.x, position.z, blendProgress);
    }
    if (!on.jump) {
        return;
    }
    const bool inJump = status == HeroJump;
    // wasJumping still holds the previous step's answer here, so the landing line comes out once,
    // on the step the jump ends.
    if (wasJumping && !inJump) {
        logInfo("jumptrace: hero {} t={:.4f} landed {} code={} bt={:.4f}", def().id, world->stageClock,
                heroStatusName(status), blendFrom, blendProgress);
    }
    // Blend codes 9 to 11 keep the trace going after the landing until their fade is over.
    const bool kickFade = blendFrom >= 9 && blendFrom <= 11 && blendProgress < 1.0f;
    if (!inJump && !kickFade) {
        return;
    }
    float share = 0.0f;
    // In the air the share rises and falls again: progress 0.25 gives 0.5, 0.5 gives 1, 0.75 gives
    // 0.5. After the landing it just runs down, so 0.75 gives 0.25.
    if (kickFade) {
        share = inJump ? (blendProgress < 0.5f ? 2.0f * blendProgress : 1.0f - 2.0f * (blendProgress - 0.5f))
                       : 1.0f - blendProgress;
    }
    const int bones[6] = {lFootBone, rFootBone, pelvisBone, rHandBone, lHandBone, headBone};
    float moved = 0.0f;
    // Sums how far six bones moved since the last traced step; the log prints the mean. The saved
    // points are renewed only here, so the first line after a pause covers the whole pause.
    for (int i = 0; i < 6; ++i) {
        const Vec3 p = bonePosition(bones[i]);
        moved += (p - traceBones[i]).length();
        traceBones[i] = p;
    }
    const ClipInfo& j = clipInfo(clipIds[ClipJump]);
    const int kick = std::clamp(jumpPlayState.kick - ClipJumpKick1, 0, 2);
    const bool touched = jumpPlayState.mode != 0 && j.runTime >= jumpPlay[kick].floorAt;
    const float pelvisY = bonePosition(pelvisBone).y;
    logInfo("jumptrace: hero {} t={:.4f} {} type={} jt={:.4f} code={} bt={:.4f} share={:.4f} cy={:.4f} "
            "pos={:.4f},{:.4f} play={} kt={:.4f} low={:.4f} traj={:.4f} pel={:.4f} wy={:.4f} mv={:.5f} tch={}",
            def().id, world->stageClock, heroStatusName(status), jumpKind, j.runTime, blendFrom, blendProgress, share,
            footOffset + pelvisPosition.y - groundY, position.x, position.z, playName(jumpPlayState.mode),
            jumpPlayState.time, lowestBodyY() - modelOffset.y, lowOverride ? lowOverrideY : -1.0f,
            pelvisY - modelOffset.y, pelvisY, moved / 6.0f, touched ? 1 : 0);
}

}  // namespace vexa::gameplay
