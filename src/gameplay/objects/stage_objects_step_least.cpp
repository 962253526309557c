// The steps of the stage objects in their least forms: hints, power-ups and weapons keep still.
#include "gameplay/objects/stage_objects.h"

namespace vexa::gameplay {

void StageHints::moveSign(int slot, const Vec3& p) {
    (void)slot, (void)p;
}

void StageHints::clearSigns() {
    signCount = 0;
    signTimer = -1.0f;
}

void StageHints::addArrow(int kind, const Vec3& p, float yaw, float time, float up, float up2) {
    (void)kind, (void)yaw, (void)time, (void)up, (void)up2;
    lastArrow = p;
    ++arrowCount;
}

void StageHints::update(float dt) {
    if (signTimer > 0.0f) {
        signTimer -= dt;
    }
}

void StageHints::release(int checkpoint) {
    (void)checkpoint;
    goSign = false;
}

void StageHints::endArrows() {
    arrowCount = 0;
}

void PowerUps::update(float dt, float k) {
    (void)dt, (void)k;
}

void Weapons::update(StageWorld& world) {
    (void)world;
}

}  // namespace vexa::gameplay
