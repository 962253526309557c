// An airborne clip of a heavy move: it holds at its freeze mark while the body is in the air,
// starts the ballistic fall at its fall mark, and puts dust down at the landing.
#include "gameplay/enemies/enemy.h"

namespace vexa::gameplay {

bool Enemy::stepAirborne(int clip, const AirborneProfile& profile) {
    const float dt = world->worldDt;
    ClipInfo& c = clipInfo(clip);
    if (profile.doubleAdvance) c.runTime += dt;
    if (c.runTime > c.end) return true;
    const bool inAir = pelvisPosition.y + footToPelvis >= groundY + profile.groundEps;
    if (c.runTime < clipMarkTime(clip, profile.freezeKey) || !inAir) c.runTime += dt * profile.timeScale;
    if (!inAir) {
        movingHit = 0;
        if (!profile.landingDust.empty() && c.runTime > clipMarkTime(clip, profile.dustKey) && !flipLanded) {
            flipLanded = 1;
            placeDustAtBones(profile.landingDust);
        }
        return false;
    }
    if (c.runTime >= clipMarkTime(clip, profile.fallKey) && !movingHit) {
        movingHit = 1;
        fallVy = profile.vy0;
        fallTime = 0.0f;
        fallY0 = position.y;
    }
    return false;
}

}  // namespace vexa::gameplay
