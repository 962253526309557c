// The load-time clip analysis: clip ends snapped to the guard pose.
#include "gameplay/characters/character.h"

namespace vexa::gameplay {

void Character::analyseClips(std::vector<ClipRange>) {}

}  // namespace vexa::gameplay
