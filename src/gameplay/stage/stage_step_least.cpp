// Least forms of the per-step work of the scene, the props and the bot: the scene's counters and
// cues, the props, the ambient sounds and the bot's driver do nothing yet.
#include "gameplay/stage/stage.h"

namespace vexa::gameplay {

void Stage::autoplayStep() {}
void Stage::updateProps() {}
void Stage::updateAmbientSounds() {}
void Stage::updateSmokes() {}
void Stage::updateFlashes() {}
void Stage::updateExternMeshes() {}
void Stage::updateMeshAnimCues() {}

}  // namespace vexa::gameplay
