// Least forms of the per-step work of the explosions, smokes, ambient sounds and the bot: they do
// nothing yet.
#include "gameplay/stage/stage.h"

namespace vexa::gameplay {

void Stage::autoplayStep() {}
void Stage::updateAmbientSounds() {}
void Stage::updateSmokes() {}
void Stage::updateFlashes() {}

}  // namespace vexa::gameplay
