// The end of a world step: characters whose death has run its course leave the stage, enemies
// that keep a corpse move to the corpse list, and at most 16 corpses lie while older ones fade.
#include "gameplay/stage/stage.h"

#include "core/base/log.h"

#include <algorithm>

namespace vexa::gameplay {

namespace {

constexpr int kLyingCorpses = 16;

template <typename T>
void takeLastInto(std::vector<std::unique_ptr<T>>& owned, size_t place) {
    owned[place] = std::move(owned.back());
    owned.pop_back();
}

}  // namespace

void Stage::removeGoneCharacters() {
    for (size_t i = 0; i < ownedEnemies.size();) {
        Enemy* gone = ownedEnemies[i].get();
        if (!gone->removed) {
            ++i;
            continue;
        }
        weapons.dropFromCorpse(gone);
        for (Hero* hero : world.heroes) {
            hero->forget(gone);
        }
        forgetBounds(gone);
        bool keep = gone->corpseKept != 0 && gone != boss;
        if (gone == boss) {
            boss = nullptr;
            keep = false;
        }
        std::erase(world.enemies, gone);
        std::unique_ptr<Enemy> owner = std::move(ownedEnemies[i]);  // deleted at the end unless kept
        if (keep) {
            owner->isCorpse = 1;
            corpses.push_back({std::move(owner), -1.0f});
            logInfo("corpse kept: {} on the ground", corpses.size());
        }
        takeLastInto(ownedEnemies, i);  // the last enemy takes the freed place
        i = 0;                          // always the first gone enemy of the list next
    }
    world.enemies.clear();
    for (const std::unique_ptr<Enemy>& enemy : ownedEnemies) {
        world.enemies.push_back(enemy.get());
    }
    for (size_t i = 0; i < ownedHeroes.size();) {
        if (!ownedHeroes[i]->removed) {
            ++i;
            continue;
        }
        for (Enemy* enemy : world.enemies) {
            enemy->forget(ownedHeroes[i].get());
        }
        weapons.dropFromCorpse(ownedHeroes[i].get());
        forgetBounds(ownedHeroes[i].get());
        takeLastInto(ownedHeroes, i);
        i = 0;
    }
    world.heroes.clear();
    for (const std::unique_ptr<Hero>& hero : ownedHeroes) {
        world.heroes.push_back(hero.get());
    }
}

void Stage::updateCorpses(float dt) {
    int lying = static_cast<int>(std::count_if(corpses.begin(), corpses.end(),
                                               [](const CorpseEntry& e) { return e.clock < 0.0f; }));
    for (CorpseEntry& entry : corpses) {
        entry.enemy->corpseAge += dt;
        if (lying > kLyingCorpses && entry.clock < 0.0f) {
            entry.clock = 0.0f;
            --lying;
        }
        if (entry.clock >= 0.0f) {
            entry.clock += dt;
            entry.enemy->fade = std::max(1.0f - entry.clock, 0.0f);
        }
    }
    std::erase_if(corpses, [](const CorpseEntry& e) { return e.clock >= 1.0f; });
}

}  // namespace vexa::gameplay
