#include "gameplay/enemies/enemy.h"

#include <cmath>
#include <utility>

namespace vexa::gameplay {

Enemy::Enemy(StageWorld* world_, std::shared_ptr<CharacterAssets> assets_, const EnemySpawn& spawn)
    : Character(world_, std::move(assets_), nullptr) {
    position = spawn.pos;
    pelvisPosition = spawn.pos;
    facing = spawn.dir;
    wantedFacing = spawn.dir;
    facingCos = std::cos(spawn.dir);
    facingSin = std::sin(spawn.dir);
    life = spawn.life;
}

}  // namespace vexa::gameplay
