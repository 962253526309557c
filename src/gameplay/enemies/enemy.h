// Enemy: a fighter the stage spawns. This form holds what the stage core reads of an enemy.
#pragma once

#include "gameplay/characters/character.h"
#include "gameplay/stage/stage_def.h"

namespace vexa::gameplay {

class Enemy : public Character {
public:
    Enemy(StageWorld* world, std::shared_ptr<CharacterAssets> assets, const EnemySpawn& spawn,
          gl::Texture* skin = nullptr);

    void update() override {}                         // the enemy's step comes with its own Parts
    int hit(const Blow&) override { return 0; }
    bool isHero() const override { return false; }

    uint8_t untouchable = 0;  // hits and takes are refused (set by the director)
    uint8_t keepCorpse = 0;   // stays on the ground after its death fade
};

// Builds the class of enemy that the kind's character name asks for.
std::unique_ptr<Enemy> makeEnemy(StageWorld* world, std::shared_ptr<CharacterAssets> assets, gl::Texture* skin,
                                 const EnemySpawn& spawn);

}  // namespace vexa::gameplay
