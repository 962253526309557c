#include "gameplay/enemies/enemy.h"

#include <cmath>
#include <utility>

namespace vexa::gameplay {

Enemy::Enemy(StageWorld* world_, std::shared_ptr<CharacterAssets> assets_, const EnemySpawn& spawn,
             gl::Texture* skin_)
    : Character(world_, std::move(assets_), skin_) {
    position = spawn.pos;
    pelvisPosition = spawn.pos;
    facing = spawn.dir;
    wantedFacing = spawn.dir;
    facingCos = std::cos(spawn.dir);
    facingSin = std::sin(spawn.dir);
    life = spawn.life;
}

std::unique_ptr<Enemy> makeEnemy(StageWorld* world, std::shared_ptr<CharacterAssets> assets, gl::Texture* skin,
                                 const EnemySpawn& spawn) {
    return std::make_unique<Enemy>(world, std::move(assets), spawn, skin);
}

}  // namespace vexa::gameplay
