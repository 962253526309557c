// The records of an enemy's behaviour: its statuses, its attacks with their profiles, the spawn
// rules that choose how it starts, the gunner's distance bands and the shots of an entrance.
#pragma once

#include "core/math/vec3.h"
#include "gameplay/characters/character.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vexa::gameplay {

struct AttackDef;
struct BlowDef;

enum EnemyStatus : int32_t {
    Walking = 0,
    Turning,
    Waiting,
    IsHit,
    Rising,
    Held,
    Taked,
    Dancing,
    Fighting,
    Dying,
    Entering,
    Jump,
    Running,
    Taking,
    Reacting,
    Defense,
    Joking,
    TakingWeapon,
    WeaponBlow,
    Sleeping,
    Helicopter,
    kEnemyStatusCount
};

// The status's name in log lines and descriptions; status must lie in 0..20.
const char* enemyStatusName(int status);

// One melee attack of the description, as the enemy plays it.
struct EnemyAttack {
    const AttackDef* def = nullptr;
    int32_t kind = 0;               // 1 combo, 2 weapon blow, 0 a blow of the blows table
    int32_t clip = -1;
    int32_t leadInClip = -1;
    const BlowDef* blowDef = nullptr;  // kind 0 with a blows-table entry
};

// The camera-shaking stamp of a heavy attack.
struct QuakeProfile {
    bool enabled = false;
    std::string key = "endHit";
    int32_t power = 8;
    int32_t blowId = 1;
    float toleranceSq = 0.1f;
    float shake = 0.5f;
    bool excludeSelf = true;
};

// What an attack adds beyond its blow: flight, hit window and quake.
struct AttackProfile {
    AirborneProfile airborne;
    float extendHitWindow = 0.0f;
    float hitEnd = -1.0f;           // below 0: the clip's endHit
    QuakeProfile quake;
    float maxLifeFrac = -1.0f;      // -1: no limit
};

enum SpawnMode : int32_t { SpawnIdle = 0, SpawnWaiting, SpawnEntrance, SpawnJump, SpawnBlow };

// How an enemy of one behaviour group (0, 1, 2 and above) starts.
struct SpawnRule {
    int32_t mode = SpawnWaiting;
    std::string blow;               // the attack started in SpawnBlow
    int32_t behaviour = -1;         // -1: keep the spawn's
    bool wallsOff = false;
    bool propsOff = false;
    bool immune = false;
};

struct BandStep {
    std::string action;             // "do"
    std::string blow;
    int32_t n = 0;
    std::string zero;
    std::string orElse;             // "else"
    float minDistSq = -1.0f;
    float facing = -1.0f;
    bool ready = false;
    bool armed = false;
    bool unarmed = false;
    bool ignoreCooldown = false;
};

// A distance band of the gunner AI and what it does there.
struct Band {
    float minDistSq = -1.0f;        // -1: no bound
    float maxDistSq = -1.0f;
    int32_t behaviour = -1;         // -1: any
    bool requiresReady = false;
    bool requiresArmed = false;
    bool notToWeapon = false;
    std::vector<BandStep> steps;
};

// A shot fired at a time of the entrance clip.
struct EntranceShot {
    float t = 0.0f;
    int32_t bulletType = 1;
    bool fromMuzzle = true;
    bool defaultDir = false;
    Vec3 dir{0.0f, 0.0f, 1.0f};
    bool ifArmed = false;
};

}  // namespace vexa::gameplay
