// The pose finish with the yaw (grip, jaw, world matrices), the mouth that opens with the clips,
// and the character's voices.
#include "gameplay/characters/character.h"
#include "gameplay/characters/rotations.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "gameplay/stage/stage_world.h"
#include "io/audio/audio.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

bool mouthForcedOpen() {
    static EnvSwitch on("VEXA_MOUTH_OPEN");
    return on.set();
}

bool traceMouth() {
    static EnvSwitch on("VEXA_TRACE_MOUTH");
    return on.set();
}

Audio* audioOf(const StageWorld* world) { return world && world->context ? world->context->audio : nullptr; }

}  // namespace

// The order matters: the grip is sampled from the first moment of its animation over the pose, the
// jaw is then set on top, and only then are world matrices built, so a later change to the pose
// would not reach them.
void Character::applyYaw(float newYaw) {
    if (heldWeapon != -1 && holdWeaponAnim >= 0) {
        model().sample(model().animations[size_t(holdWeaponAnim)], 0.0f, pose);
    }
    if (jawNode >= 0) {
        updateMouth();
    }
    model().worldMatrices(pose, yawMatrix(newYaw));
    yaw = newYaw;
    modelOffset = Vec3{0, 0, 0};
}

float Character::mouthOpenAmount(int clip, float t) const {
    if (clip < 0 || clip >= clipCount()) {
        return 0.0f;
    }
    // Intervals are keyed by motion, so clips that share one open the mouth at the same times.
    const auto found = mouthClips.find(clips[size_t(clip)].motion);
    if (found == mouthClips.end()) {
        return 0.0f;
    }
    float k = 0.0f;
    for (const auto& [from, to] : found->second) {
        // Rises over 0.08 s after the start and falls over 0.08 s before the end. For an interval
        // 1.0 to 1.5, t = 1.04 gives 0.5; outside it the value is negative and the 0 stands.
        k = std::max(k, std::min(to - t, t - from) / 0.08f);
    }
    k = std::min(k, 1.0f);
    return (3.0f - 2.0f * k) * k * k;
}

void Character::updateMouth() {
    float k = mouthOpenAmount(currentClip, currentTime);
    if (mouthBlendClip >= 0) {
        k = std::max(k, mouthOpenAmount(mouthBlendClip, mouthBlendTime) * mouthBlendWeight);
    }
    if (mouthForcedOpen()) {
        k = 1.0f;
    }
    // A rotation quaternion takes half the angle; jawAxis must be unit length.
    const float h = k * jawAngle * 0.5f;
    const float s = std::sin(h);
    pose.rotations[size_t(jawNode)] = Quat(std::cos(h), s * jawAxis.x, s * jawAxis.y, s * jawAxis.z);
    // The blend clip counts for one call only and must be set again before the next.
    mouthBlendClip = -1;
    if (traceMouth()) {
        const std::string motion = currentClip >= 0 && currentClip < clipCount() ? clips[size_t(currentClip)].motion : "-";
        if (lastVoice >= 0) {
            logInfo("mouth voice {} {} clip {} t {:.3f} k {:.3f}", def().id, lastVoice, motion, currentTime, k);
            lastVoice = -1;
        }
        logInfo("mouth {} clip {} t {:.3f} k {:.3f} sim {:.3f}", def().id, motion, currentTime, k,
                world ? world->stageClock : 0.0f);
    }
}

void Character::playVoice(int voice) {
    if (voice < 0 || size_t(voice) >= assets->voiceIds.size()) {
        return;
    }
    if (Audio* audio = audioOf(world)) {
        audio->play(assets->voiceIds[size_t(voice)], 0, 0, 0, false);
    }
    // Kept even without audio, so the mouth trace can still report the voice.
    lastVoice = voice;
}

void Character::playHurtVoice(int power) {
    world->random = world->random * 214013u + 2531011u;
    const uint32_t x = world->random;
    // Power 3 picks entry 0 or 1, power 4 picks 2 or 3.
    const int entry = int((x >> 16) % 2) + (power > 3 ? 2 : 0);
    world->playSound(entry);
}

}  // namespace vexa::gameplay
