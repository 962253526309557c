// Least forms of the control steps of the hits, falls, rises, fights and entrances: each runs
// its clip to the end and goes back to Waiting. The blows themselves land nowhere yet.
#include "gameplay/enemies/enemy.h"

namespace vexa::gameplay {

namespace {

// Advances the clip; true once it has passed its end (or is missing).
bool runClip(Enemy& e, int clip) {
    ClipInfo& c = e.clipInfo(clip);
    c.runTime += e.world->worldDt;
    return clip < 0 || c.runTime > c.end;
}

}  // namespace

void Enemy::stepFall() {
    if (runClip(*this, hitKind >= 0 && hitKind < 6 ? clipIds.hit[hitKind] : -1)) toWaiting(1.0f);
}

void Enemy::stepRise() {
    if (runClip(*this, clipIds.rise[hitKind == 5 ? 1 : 0])) toWaiting(1.0f);
}

void Enemy::stepFight() {
    const int clip = attackIndex >= 0 && size_t(attackIndex) < attacks.size() ? attacks[size_t(attackIndex)].clip : -1;
    if (runClip(*this, clip)) {
        toWaiting(1.0f);
        wantedFacing = facing;
    }
}

void Enemy::stepBlows() {}

void Enemy::endEntrance() { toWaiting(1.0f); }

}  // namespace vexa::gameplay
