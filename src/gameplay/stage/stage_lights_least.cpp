// The stage's lights as far as the load needs them now: the description's lights.
#include "gameplay/stage/stage.h"

namespace vexa::gameplay {

void Stage::setupLights() {
    lights = description->lights;
    cameraLight = -1;
}

}  // namespace vexa::gameplay
