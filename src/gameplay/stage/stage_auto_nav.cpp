// The stage's side of the bot's planner: which area it covers and which props a route may break.
#include "gameplay/stage/stage.h"

namespace vexa::gameplay {

void Stage::autoNavUpdate() {
    const CameraView& view = currentCheckpoint().view;
    AutoNav::Bounds bounds;  // everywhere, for a checkpoint without a view box
    if (view.maxX > view.minX || view.maxZ > view.minZ) {
        bounds = {view.minX - 8.0f, view.minZ - 8.0f, view.maxX + 8.0f, view.maxZ + 8.0f};
    }
    const auto liveBreakable = [this](int id) {
        if (id < 0 || static_cast<size_t>(id) >= props.size()) {
            return false;
        }
        const Prop& prop = props[static_cast<size_t>(id)];
        return prop.def && prop.def->breakable && prop.life > 0 && !prop.broken && !prop.gone;
    };
    autoNav.build(world.geometry, liveBreakable, bounds);
}

}  // namespace vexa::gameplay
