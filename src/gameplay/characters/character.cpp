#include "gameplay/characters/character.h"

#include <utility>

namespace vexa::gameplay {

Character::Character(StageWorld* world_, std::shared_ptr<CharacterAssets> assets_)
    : world(world_), assets(std::move(assets_)) {}

Character::~Character() = default;

}  // namespace vexa::gameplay
