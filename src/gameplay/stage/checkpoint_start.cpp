// The start of a checkpoint: its section of the collision geometry, its enemy entries prepared
// for the heroes in play, the spawner armed, and its entry actions and script hook.
#include "gameplay/stage/stage.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "core/settings/settings.h"
#include "gameplay/stage/stage_json.h"
#include "state/game_context.h"

#include <algorithm>
#include <string>

namespace vexa::gameplay {

namespace {

// Without this reserve, a full checkpoint would give the camera's walls indices past the end of
// the table.
constexpr int kMaxCheckpointWalls = StageGeometry::kMaxWalls - 3;  // the camera's three follow
// Each prop entry adds at most one box, so limiting the entries also keeps the boxes within their
// table.
constexpr size_t kMaxCheckpointProps = StageGeometry::kMaxBoxes;

bool noEnemies() {
    static EnvSwitch on("VEXA_NO_ENEMIES");
    return on.set();
}

// Power-up drop codes 9 and 10 (types 8 and 9) pass to the next prop with two or more heroes.
bool passesDropOn(int32_t dropCode) { return dropCode == 9 || dropCode == 10; }

}  // namespace

// The current checkpoint's section of the collision geometry: its walls (the camera's three
// follow them), its props' boxes and top floors, and its level floors.
void Stage::buildCheckpointGeometry() {
    // Rebuilds the section from index 0, overwriting the previous checkpoint's entries; the counts
    // set along the way decide which slots are live.
    StageGeometry& g = world.geometry;
    const CheckpointDef& ck = currentCheckpoint();
    const float wallTolerance = description->number("wallTolerance", 0.2f);
    int n = 0;
    for (const WallDef& wall : ck.vplanes) {
        if (n == kMaxCheckpointWalls) {
            break;
        }
        // A negative tolerance on a wall means it has none of its own and takes the stage's.
        StageGeometry::makeWall(g.walls[n], wall.ax, wall.az, wall.bx, wall.bz, wall.yMin, wall.yMax,
                                wall.tol < 0.0f ? wallTolerance : wall.tol);
        g.wallLists[SectionCheckpoint][n] = n;
        ++n;
    }
    g.wallListCount[SectionCheckpoint] = n;
    // Only the camera's slots are reserved here, not their walls. With 10 checkpoint walls, these
    // are 10 to 12, and updateBodyWalls appends from 13 on.
    for (int i = 0; i < 3; ++i) {
        g.wallLists[SectionCamera][i] = n + i;
    }
    g.wallListCount[SectionCamera] = 3;
    g.wallCount = n + 3;

    // Props: an index outside the stage's props gives no box, floor or drop code; entries past
    // the box table are ignored.
    int boxes = 0;
    int floors = 0;
    bool dropPassed = false;
    for (size_t j = 0; j < ck.props.size() && j < kMaxCheckpointProps; ++j) {
        const int32_t index = ck.props[j];
        if (index < 0 || static_cast<size_t>(index) >= props.size()) {
            continue;
        }
        const PropDef& def = *props[size_t(index)].def;
        CollisionBox& box = g.boxes[boxes++];
        // The last value, the prop's index in the stage, is the box's id; checkCharacterBounds
        // uses it to find the prop again.
        box = {def.pos.x, def.pos.y, def.pos.z, def.half[0], def.height, def.half[1], def.tol, index};
        if (def.upperPlane && floors < StageGeometry::kMaxFloors) {
            // Listed top quads replace the plain rectangle. Without them, a prop at height 1 that
            // is 0.5 high gets one floor at 1.5 over its whole base.
            if (def.hasTops) {
                for (const FloorQuad& q : def.tops) {
                    if (floors == StageGeometry::kMaxFloors) {
                        break;
                    }
                    StageGeometry::makeFloor(g.floors[floors], index, q.x[0], q.z[0], q.x[1], q.z[1], q.x[2], q.z[2],
                                             q.x[3], q.z[3], q.y);
                    g.floorLists[SectionCheckpoint][floors] = floors;
                    ++floors;
                }
            } else {
                const float x = def.pos.x, z = def.pos.z, hx = def.half[0], hz = def.half[1];
                StageGeometry::makeFloor(g.floors[floors], index, x - hx, z - hz, x + hx, z - hz, x + hx, z + hz,
                                         x - hx, z + hz, def.pos.y + def.height);
                g.floorLists[SectionCheckpoint][floors] = floors;
                ++floors;
            }
        }
        // The code is copied to the next prop of the stage, not the next entry of this list. The
        // flag limits this to once per build: codes 9, 0, 0 become 9, 9, 0 and do not travel
        // further.
        if (!dropPassed && world.heroes.size() >= 2 && passesDropOn(props[size_t(index)].result)) {
            dropPassed = true;
            if (static_cast<size_t>(index) + 1 < props.size()) {
                props[size_t(index) + 1].result = props[size_t(index)].result;
            }
        }
    }
    g.boxCount = boxes;

    // Prop tops come first, and the level floors continue in the same table and list, so they are
    // the ones dropped when the table fills.
    g.floorListCount[SectionCheckpoint] = floors;
    g.floorCount = floors;
    for (const FloorQuad& q : ck.hplanes) {
        if (g.floorCount == StageGeometry::kMaxFloors) {
            break;
        }
        StageGeometry::makeFloor(g.floors[g.floorCount], q.id, q.x[0], q.z[0], q.x[1], q.z[1], q.x[2], q.z[2], q.x[3],
                                 q.z[3], q.y);
        g.floorLists[SectionCheckpoint][g.floorListCount[SectionCheckpoint]++] = g.floorCount++;
    }
}

// The checkpoint member must already equal c, as exitCheckpoint arranges, because the enemy
// preparation works from the member.
void Stage::startCheckpoint(int c) {
    checkpointsEntered.push_back(c);
    cameraProgress = 0.0f;
    buildCheckpointGeometry();

    const CheckpointDef& ck = currentCheckpoint();
    waveClock = 0.0f;
    // Zero means the second wave has not begun, which lets waveHoldsExit block the exit again.
    waveStarted = 0;
    // This arms the spawner, so it must come before the immediate spawn below.
    prepareCheckpointEnemies(true);
    const size_t prepared = ck.enemies.size();  // the line counts the entries before onEnter adds any
    if (boolOr(description->description, "spawnFirstImmediately", false)) {
        spawnPendingEnemy();
    }
    world.maxEvilsPerGood = ck.maxEvilsPerGood;
    runActions(ck.onEnter);
    if (script) {
        script->onCheckpointEnter(*this, c);
    }
    for (Hero* hero : world.heroes) {
        hero->attackerCount = 0;
        std::fill(std::begin(hero->attackSlots), std::end(hero->attackSlots), uint8_t(0));
        hero->attackCounter = 0;
    }
    // updateCheckpointExit takes fewer enemies than bodyWallEnemies as a checkpoint just cleared.
    // A count of 1 left from the previous checkpoint, with no enemy yet here, would run this one's
    // onCleared actions at once.
    bodyWallHeroes = 0;
    bodyWallEnemies = 0;
    logInfo("stage {}: checkpoint {} ({} enemies, {} walls, {} floors, {} props) t={:.1f}", name, c,
            prepared, world.geometry.wallListCount[SectionCheckpoint],
            world.geometry.floorListCount[SectionCheckpoint], props.size(),
            world.stageClock);
}

// Cuts the checkpoint's own entry list in place, so a later call starts from the shortened list.
// With forPlayers false, the list stays and only the spawner is armed.
void Stage::prepareCheckpointEnemies(bool forPlayers) {
    if (checkpoint < 0 || static_cast<size_t>(checkpoint) >= checkpoints.size()) {
        return;
    }
    CheckpointDef& ck = checkpoints[size_t(checkpoint)];
    std::vector<EnemySpawn>& entries = ck.enemies;
    const int heroes = static_cast<int>(world.heroes.size());
    if (forPlayers) {
        if (ck.explicitPlayers) {
            std::erase_if(entries, [heroes](const EnemySpawn& e) { return e.players > heroes; });
        } else {
            const nlohmann::json* difficulty = memberOf(description->description, "difficulty");
            const nlohmann::json* divisors = difficulty && difficulty->is_object()
                                                 ? memberOf(*difficulty, "evilCountDivisor") : nullptr;
            // The divisors are keyed by the hero count as text, such as "2"; a count without a key
            // leaves the list whole.
            const std::string key = std::to_string(heroes);
            if (divisors && divisors->is_object() && divisors->contains(key)) {
                const float divisor = jsonFloat((*divisors)[key]);
                if (divisor > 0.0f) {
                    // A tiny divisor would ask for more entries than memory holds (or than a size
                    // can count): the quotient is bounded before it becomes a count.
                    const double wanted = static_cast<double>(entries.size()) / static_cast<double>(divisor);
                    if (wanted > static_cast<double>(kMaxCheckpointEnemies)) {
                        logWarn("stage {}: checkpoint {}: evilCountDivisor {} asks for {:.0f} enemies; kept to {}", name,
                                checkpoint, divisor, wanted, kMaxCheckpointEnemies);
                    }
                    // The fraction is dropped and the first entries stay: 5 entries with divisor 2
                    // give 2.5, so 2 remain. A divisor below 1 lengthens the list with
                    // default-made entries.
                    entries.resize(static_cast<size_t>(std::min(wanted, static_cast<double>(kMaxCheckpointEnemies))));
                }
            }
        }
    }
    // An empty list leaves the index as it was; spawnPendingEnemy checks it against the list and
    // disarms itself.
    if (!entries.empty()) {
        nextPendingEnemy = 0;
    }
}

// Spawns at most one entry a call; an index of -1 means nothing is pending.
void Stage::spawnPendingEnemy() {
    if (nextPendingEnemy < 0) {
        return;
    }
    if (noEnemies()) {
        nextPendingEnemy = -1;
        return;
    }
    if (checkpoint < 0 || static_cast<size_t>(checkpoint) >= checkpoints.size() ||
        static_cast<size_t>(nextPendingEnemy) >= checkpoints[size_t(checkpoint)].enemies.size()) {
        nextPendingEnemy = -1;
        return;
    }
    std::vector<EnemySpawn>& entries = checkpoints[size_t(checkpoint)].enemies;
    EnemySpawn& entry = entries[size_t(nextPendingEnemy)];
    // The scaling is written back: an entry spawned again by a wave is scaled again.
    const float d = static_cast<float>(context->settings ? context->settings->difficulty : 1);
    // Higher difficulty lowers stupidity and raises life, both cut to whole numbers. At d = 2, a
    // stupidity of 30 is divided by about 2.83 and becomes 10, and a life of 100 is divided by
    // 0.75 and becomes 133.
    entry.stupidity = static_cast<int32_t>(static_cast<float>(entry.stupidity) / (d / 1.5f + 1.5f));
    entry.life = static_cast<int32_t>(static_cast<float>(entry.life) / (2.0f / (d / 1.2f + 1.0f)));
    Enemy* enemy = spawnEnemy(entry.type, entry);
    if (enemy) {
        const nlohmann::json* bossDef = memberOf(description->description, "boss");
        if (bossDef && bossDef->is_object()) {
            // The description may name the boss by a single "type", a list of "types" or both; a
            // match in either is enough.
            bool isBoss = intOr(*bossDef, "type", -1) == entry.type;
            for (const nlohmann::json& type : listOr(*bossDef, "types")) {
                isBoss = isBoss || jsonInt(type) == entry.type;
            }
            if (isBoss) {
                // A later match replaces the earlier one. The exit rule's "excludeBoss" leaves out
                // just this enemy, and removeGoneCharacters clears the pointer.
                boss = enemy;
            }
        }
    }
    // The index advances even when no enemy came back, so a failed entry is passed over instead of
    // being tried again.
    ++nextPendingEnemy;
    if (static_cast<size_t>(nextPendingEnemy) >= entries.size()) {
        nextPendingEnemy = -1;
    }
}

}  // namespace vexa::gameplay
