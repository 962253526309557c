// The stage's scene, props and lights as far as the load needs them now: the scene holds no
// model yet, the props stand as the description lays them and the lights are the description's.
#include "gameplay/stage/stage.h"

namespace vexa::gameplay {

bool Stage::loadScene() {
    return true;
}

void Stage::setupProps() {
    props.clear();
    for (const PropDef& def : description->props) {
        Prop prop;
        prop.def = def;
        prop.life = def.breakable ? def.life : -1;
        props.push_back(std::move(prop));
    }
}

void Stage::setupLights() {
    lights = description->lights;
    cameraLight = -1;
}

}  // namespace vexa::gameplay
