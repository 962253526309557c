// The enemy factory: the description's id picks the class. The comparison is exact and
// case-sensitive; ids without a class of their own make plain enemies.
#include "gameplay/bosses/cj100.h"
#include "gameplay/bosses/mrdrug.h"
#include "gameplay/bosses/roger.h"
#include "gameplay/enemies/enemy.h"

#include <utility>

namespace vexa::gameplay {

std::unique_ptr<Enemy> makeEnemy(StageWorld* world, std::shared_ptr<CharacterAssets> assets, gl::Texture* skin,
                                 const EnemySpawn& spawn) {
    const std::string id = assets && assets->def ? assets->def->id : std::string();
    // The unique pointer releases a half-built object when its constructor throws.
    if (id == "cj100") return std::make_unique<Cj100>(world, std::move(assets), skin, spawn);
    if (id == "mrdrug") return std::make_unique<MrDrug>(world, std::move(assets), skin, spawn);
    if (id == "roger") return std::make_unique<Roger>(world, std::move(assets), skin, spawn);
    return std::make_unique<Enemy>(world, std::move(assets), skin, spawn);
}

}  // namespace vexa::gameplay
