// The steps of the stage objects in their least forms: power-ups and weapons keep still.
#include "gameplay/objects/stage_objects.h"

namespace vexa::gameplay {

void PowerUps::update(float dt, float k) {
    (void)dt, (void)k;
}

void Weapons::update(StageWorld& world) {
    (void)world;
}

}  // namespace vexa::gameplay
