// The block of a stage that every character points to: the run's services, the collision
// geometry, the stage's random generator and clocks, the heroes and enemies in play and the
// player slots. Also the blow record and the stage's sound and weapon tables.
#pragma once

#include "core/math/vec3.h"
#include "gameplay/stage/stage_geometry.h"
#include "io/input/player_input.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vexa {
struct GameContext;
}
namespace vexa::fx {
struct GfxLibrary;
}

namespace vexa::gameplay {

class Hero;
class Enemy;
class StageServices;

// One player's state in the stage; carried between stages through the context.
struct PlayerSlot {
    std::string hero;   // max, alfred, bruce, lisa
    std::string skin;
    int32_t life = 100;
    int32_t points = 0;
    int32_t lives = 3;
    int32_t credits = 2;  // continues left
    bool active = false;
    // Where the player's hero last was: where it died, or the join point of a drop-in. A
    // continuing hero enters 4 m above it.
    Vec3 position;
};

// One blow offered to a character or to the props.
struct Blow {
    static constexpr int kMaxSources = 5;

    int32_t power = 0;
    int32_t blowId = 0;     // a target ignores a repeat of the last id it took
    int32_t count = 0;      // source points used, at most kMaxSources
    float facing = 0.0f;    // the attacker's heading
    float radius = 0.0f;    // reach around each source point
    bool blood = false;
    Vec3 sources[kMaxSources];
};

// The stage sound table: the world's sound ids by use.
enum StageSound : int {
    SoundHurtLight1 = 0,   // hblow1.wav
    SoundHurtLight2,       // hblow3.wav
    SoundHurtHeavy1,       // hblow2.wav
    SoundHurtHeavy2,       // hblow4.wav
    SoundBossBlow1,        // hwind1.wav
    SoundBossBlow2,        // hwind2.wav
    SoundPropHit1,         // hoblow1.wav, prop sound type 0
    SoundPropHit2,         // hoblow2.wav, prop sound type 1
    SoundExplosion,        // hexplosion1.wav
    SoundBlood,            // hblood1.wav
    SoundMetal,            // hmetal1.wav, mesh-animation cues
    SoundFall,             // hfall1.wav
    kStageSoundCount
};
extern const char* const kStageSoundFiles[kStageSoundCount];

struct StageWorld {
    explicit StageWorld(GameContext* context);

    // Plays entry index of the sound table at full volume in the centre, not looping; the voice
    // id, -1 when nothing plays.
    int playSound(int index) const;
    // One draw of the stage's random generator, 0 to 32767.
    uint32_t nextRandom() {
        random = random * 214013u + 2531011u;
        return (random >> 16) & 0x7fffu;
    }
    // A named moment of the play ("break prop", "checkpoint 0 exit to 1", ...): VEXA_SHOT_ON asks
    // for a picture, VEXA_FREEZE_ON freezes the simulation, at the first event containing them.
    void debugEvent(const std::string& event);

    GameContext* context;                 // the run's services
    StageGeometry geometry;
    uint32_t random = 1;                  // x := x * 214013 + 2531011
    float worldDt = 0.0f;                 // this step's seconds after slow motion
    float k = 0.0f;                       // step factor, worldDt / 0.0125
    float timeScale = 1.0f;               // slow motion
    float stageClock = 0.0f;
    float shakeTime = 0.0f;               // camera shake left, set by characters
    int32_t maxEvilsPerGood = 3;
    float viewHeading = 0.0f;             // written by the camera
    int32_t playerCount = 1;
    const PlayerInput* playerInputs[4] = {nullptr, nullptr, nullptr, nullptr};
    std::vector<Hero*> heroes;            // in spawn order
    std::vector<Enemy*> enemies;
    PlayerSlot players[4];
    StageServices* services = nullptr;    // the stage itself, once loaded
    fx::GfxLibrary* effects = nullptr;
    int32_t sounds[kStageSoundCount] = {};
    int32_t pointsSound = 0;              // hpoints1.wav
    int32_t lifeUpSound = 0;              // hlifeup.wav
    int32_t oneLifeSound = 0;             // honelife.wav
    float freezeTimer = -1.0f;            // debug freeze countdown, -1 off
    float shotTime = -1.0f;               // clock at the first shot event, -1 none
};

// The 64-bit FNV-1a pair of the replay's state digest; the route planner's geometry hash folds
// with the same pair.
constexpr uint64_t kDigestBasis = 0x14650fb0739d0383ull;
constexpr uint64_t kDigestPrime = 0x100000001b3ull;

// The 64-bit digest of the world's replayed state: random state, players, heroes, enemies and
// the slots' scores.
uint64_t stateDigest(const StageWorld& world);

}  // namespace vexa::gameplay
