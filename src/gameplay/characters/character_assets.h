// The per-name assets of the characters on a stage, and the process-wide sound ids by name.
#pragma once

#include "gameplay/characters/character_def.h"

#include <memory>
#include <string>
#include <vector>

namespace vexa {
struct GameContext;
namespace gl {
class Texture;
}
namespace scene {
class Model;
}
}  // namespace vexa

namespace vexa::gameplay {

// What every character of one name shares: its description, model, voices and skins.
struct CharacterAssets {
    std::shared_ptr<const CharacterDef> def;    // may be the footDrop-adjusted copy
    std::shared_ptr<scene::Model> model;
    std::vector<int> voiceIds;                  // one per "voices" "files" entry; -1 failed
    std::vector<gl::Texture*> skins;            // one per "skins" "files" entry; null missing; not owned
    std::shared_ptr<scene::Model> model2001;    // the base folder's model beside a replacement; may be null
    bool clipsAnalysed = false;                 // the load-time clip analysis has run for this record
};

// Loads each character name once per stage and hands the same record to every character of it.
class CharacterCache {
public:
    explicit CharacterCache(GameContext& context) : context_(&context) {}

    // The assets of a character, matched on the description's "id"; null (logged) when the
    // description or the model cannot be read. Errors inside the description throw.
    std::shared_ptr<CharacterAssets> load(const std::string& name);

    const std::vector<std::shared_ptr<CharacterAssets>>& entries() const { return entries_; }

private:
    GameContext* context_;                                  // not owned
    std::vector<std::shared_ptr<CharacterAssets>> entries_;  // in loading order; never shrinks
};

// The sound id of a sound file name, loaded once for the whole run (failures remembered as -1);
// names that differ only in case or blanks against underscores share one id.
int soundIdByName(GameContext& context, const std::string& name);

// Forgets every sound id: the ids belong to one Audio, and each test harness makes its own.
// The game never calls it.
void resetSoundIdsForTests();

}  // namespace vexa::gameplay
