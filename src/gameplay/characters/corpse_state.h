// CorpseState: what a character keeps once it has become a corpse (its fade and legacy model);
// made by the corpse step, freed first by the character's destructor.
#pragma once

namespace vexa::gameplay {

struct CorpseState {
    float blend = 0.0f;  // cross-fade toward the legacy model, 0..1
};

}  // namespace vexa::gameplay
