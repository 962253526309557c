// The playroom's spawn: the old enemy and its crowd leave, the chosen character comes in front of
// the hero with the spawn switches' gap, side, height, facing, life and crowd.
#include "gameplay/scripts/playroom_script.h"

#include "core/base/log.h"
#include "gameplay/stage/stage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vexa::gameplay {

namespace {

// The stage may have deleted an enemy the script still points at: look it up in the list before
// touching it.
bool present(const Stage& stage, const Enemy* e) {
    const auto& list = stage.world.enemies;
    // A deleted enemy's address is only compared with the list, never read through: the search
    // comes before e->removed, and && stops at the first failure. Swapping the two tests would
    // read freed memory.
    return e && std::find(list.begin(), list.end(), e) != list.end() && !e->removed;
}

// An unset variable gives the fallback, but one set to text that is no number gives 0, because
// atof returns 0 for it.
float realSwitch(const char* name, float fallback) {
    const char* text = std::getenv(name);
    return text ? float(std::atof(text)) : fallback;
}

void freeAttackSlots(Stage& stage) {
    for (Hero* hero : stage.world.heroes) {
        // The count and the slots are cleared together so that they agree: an enemy taken out by
        // the script would otherwise leave its places around the hero occupied.
        hero->attackerCount = 0;
        std::fill(std::begin(hero->attackSlots), std::end(hero->attackSlots), uint8_t(0));
    }
}

int behaviourFor(std::string_view name) {
    if (name == "sdroc" || name == "bob") {
        return 0;
    }
    return name == "cj100" ? 2 : 1;
}

// The spawn record in front of the first hero.
EnemySpawn spawnRecord(const Stage& stage, int type, std::string_view name) {
    const Vec3 h = stage.world.heroes.empty() ? Vec3{0, 0, 0} : stage.world.heroes.front()->position;
    EnemySpawn record;
    record.type = type;
    if (const char* gap = std::getenv("VEXA_PLAYROOM_GAP")) {
        // The gap is measured back along z from the hero and is at least 0.3. With the hero at z
        // 1, a gap of 2 puts the enemy at z -1, and a gap of 0.1 puts it at 0.7.
        record.pos = {h.x, 0.0f, h.z - std::max(float(std::atof(gap)), 0.3f)};
    } else {
        // Without the gap switch the place is fixed in the room and does not follow the hero.
        record.pos = {0.0f, 0.0f, -2.5f};
    }
    record.pos.x += realSwitch("VEXA_PLAYROOM_SIDE", 0.0f);
    record.pos.y = realSwitch("VEXA_PLAYROOM_Y", 0.0f);
    // The angle is taken after the side offset has moved the enemy, so it still points along the
    // line to the hero. With the hero at the origin and the enemy at z -2.5, atan2(0, 2.5) is 0
    // and dir becomes 3.1416.
    record.dir = std::atan2(h.x - record.pos.x, h.z - record.pos.z) + 3.1416f;
    if (std::getenv("VEXA_PLAYROOM_BACK")) {
        // A further half turn, wrapped to stay below 6.2832: the 3.1416 of the example above
        // becomes 0.
        record.dir = std::fmod(record.dir + 3.1416f, 6.2832f);
    }
    const char* life = std::getenv("VEXA_PLAYROOM_ENEMY_LIFE");
    // A life of 0, a negative one or unreadable text becomes 1, so the enemy never starts dead; 60
    // applies only when the variable is unset.
    record.life = life ? std::max(std::atoi(life), 1) : 60;
    record.behaviour = behaviourFor(name);
    record.stupidity = 8;
    record.players = 1;
    return record;
}

}  // namespace

Enemy* PlayroomScript::findCurrent(Stage& stage) const { return present(stage, currentEnemy) ? currentEnemy : nullptr; }

std::vector<Enemy*> PlayroomScript::presentCrowd(Stage& stage) const {
    std::vector<Enemy*> out;
    for (Enemy* e : crowd) {
        if (present(stage, e)) {
            out.push_back(e);
        }
    }
    return out;
}

// The index must lie in 0 to 24, since the name table is read with it unchecked. The old enemies
// are only flagged as removed here, and the pointers to them are dropped at once.
void PlayroomScript::spawn(Stage& stage, int index) {
    if (Enemy* old = findCurrent(stage)) {
        old->removed = 1;
        freeAttackSlots(stage);
    }
    for (Enemy* e : presentCrowd(stage)) {
        e->removed = 1;
    }
    // Cleared before the type lookup, so that a failed load leaves no pointers to the old crowd
    // behind.
    crowd.clear();
    enemyIndex = index;
    spawned = true;
    respawnTimer = weaponTimer = 0.0f;
    enemyArmed = false;
    const std::string name(kPlayroomEnemies[size_t(index)]);
    const int type = stage.enemyTypeIndex(name);
    // On this path spawned is already true and enemyIndex already names the failed entry, while
    // findCurrent returns null.
    if (type < 0) {
        logWarn("playroom: enemy {} could not be loaded", name);
        currentEnemy = nullptr;
        return;
    }
    const EnemySpawn record = spawnRecord(stage, type, name);
    currentEnemy = stage.spawnEnemy(type, record);
    if (currentEnemy) {
        currentEnemy->inactive = passive;
        currentEnemy->faceHeroWhileInactive = watch;
    }
    logInfo("playroom: enemy {} ({} of {}), {}", name, index + 1, kPlayroomEnemyCount, passive ? "passive" : "active");
    const char* crowdText = std::getenv("VEXA_PLAYROOM_CROWD");
    const int extra = crowdText ? std::clamp(std::atoi(crowdText), 0, 6) : 0;
    const float step = realSwitch("VEXA_PLAYROOM_CROWD_STEP", 0.2f);
    // The copies stand in a row along x: with a step of 0.2 and 3 extra they are 0.2, 0.4 and 0.6
    // from the first. They keep its dir, so they stand parallel to it and are not turned to the
    // hero one by one.
    for (int i = 1; i <= extra && currentEnemy; ++i) {
        EnemySpawn copy = record;
        copy.pos.x += float(i) * step;
        if (Enemy* e = stage.spawnEnemy(type, copy)) {
            e->inactive = passive;
            e->faceHeroWhileInactive = watch;
            crowd.push_back(e);
        }
    }
    if (extra > 0) {
        logInfo("playroom: a crowd of {} {} {:.2f} m apart", crowd.size() + 1, name, step);
    }
}

}  // namespace vexa::gameplay
