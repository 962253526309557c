// Spawning: one enemy entry becomes a live enemy of the stage, with a skin drawn by the stage's
// random generator when its kind has skins.
#include "gameplay/stage/stage.h"

#include "core/base/log.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace vexa::gameplay {

namespace {

// The developer's cap on the bosses' life, read at every spawn so a test run may change it.
bool bossLifeCap(int32_t& cap) {
    const char* value = std::getenv("VEXA_BOSS_LIFE");
    if (!value || !*value) {
        return false;
    }
    cap = static_cast<int32_t>(std::atoi(value));
    return true;
}

bool isCappedBoss(const std::string& characterName) {
    return characterName == "roger" || characterName == "mrdrug" || characterName == "cj100";
}

}  // namespace

Enemy* Stage::spawnEnemy(int type, const EnemySpawn& entry) {
    if (type < 0 || static_cast<size_t>(type) >= enemyTypes.size() || !enemyTypes[size_t(type)]) {
        logWarn("stage {}: unknown enemy type {}", name, type);
        return nullptr;
    }
    const std::shared_ptr<CharacterAssets>& assets = enemyTypes[size_t(type)];
    gl::Texture* skin = nullptr;
    if (!assets->skins.empty()) {
        skin = assets->skins[world.nextRandom() % assets->skins.size()];
    }
    std::unique_ptr<Enemy> enemy = makeEnemy(&world, assets, skin, entry);
    const std::string& characterName = assets->def->id;
    int32_t cap = 0;
    if (isCappedBoss(characterName) && bossLifeCap(cap)) {
        enemy->life = std::min(enemy->life, cap);
    }
    Enemy* made = enemy.get();
    world.enemies.push_back(made);
    ownedEnemies.push_back(std::move(enemy));
    logInfo("spawn {} (type {}) at ({:.1f},{:.1f},{:.1f}) life {} behaviour {} stupidity {}", characterName, type,
            entry.pos.x, entry.pos.y, entry.pos.z, entry.life, entry.behaviour, entry.stupidity);
    return made;
}

int Stage::enemyTypeIndex(const std::string& characterName) {
    for (size_t i = 0; i < enemyTypes.size(); ++i) {
        if (enemyTypes[i] && enemyTypes[i]->def->id == characterName) {
            return static_cast<int>(i);
        }
    }
    std::shared_ptr<CharacterAssets> assets = characterCache.load(characterName);
    if (!assets) {
        return -1;
    }
    enemyTypes.push_back(std::move(assets));
    return static_cast<int>(enemyTypes.size()) - 1;
}

}  // namespace vexa::gameplay
