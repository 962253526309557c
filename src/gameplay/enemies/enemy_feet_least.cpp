// Least forms of the character steps the enemy step calls before the character base has them:
// the draw's fade, the motion-blur value of the current clip and the foot lift's re-blend.
#include "gameplay/enemies/enemy.h"

#include <algorithm>

namespace vexa::gameplay {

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
