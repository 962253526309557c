// Least forms of the character steps the enemy step calls before the character base has them:
// the foot lift (none: the clip's feet are drawn as they are), the clip-height floor gap, the
// draw's fade, the motion-blur value of the current clip and the foot lift's re-blend.
#include "gameplay/enemies/enemy.h"

#include <algorithm>

namespace vexa::gameplay {

void Enemy::liftFeet(bool, float, bool) {}

float Enemy::footFloorGap(float bottom, float floor, float, float, float speed) const {
    return speed > 0.3f ? 0.0f : floor - bottom;
}

void Enemy::setFade(float value) { fade = value; }

float Enemy::motionBlurNow() const {
    if (currentClip < 0 || currentClip >= clipCount()) return 0.0f;
    const auto found = motionBlur.find(clips[size_t(currentClip)].motion);
    if (found == motionBlur.end()) return 0.0f;
    float m = 0.0f;
    for (const Vec3& interval : found->second) {
        if (currentTime >= interval.x && currentTime <= interval.y) m = std::max(m, interval.z);
    }
    return m;
}

void Enemy::requestFootReblend(float seconds) {
    poseBlendRequest = 1;
    poseBlendTime = seconds;
}

}  // namespace vexa::gameplay
