// The start of a checkpoint as far as the load needs it: the stage stands at the checkpoint.
#include "gameplay/stage/stage.h"

#include "core/base/log.h"

namespace vexa::gameplay {

void Stage::startCheckpoint(int index) {
    checkpoint = index;
    const CheckpointDef& ck = currentCheckpoint();
    logInfo("stage {}: checkpoint {} ({} enemies, {} walls, {} floors, {} props) t={:.1f}", name, index,
            ck.enemies.size(), ck.vplanes.size(), world.geometry.floorListCount[SectionCheckpoint], ck.props.size(),
            world.stageClock);
}

}  // namespace vexa::gameplay
