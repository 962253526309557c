// Optional gameplay rule changes, all off by default. The field names are also the keys of the
// VEXA_GAMEPLAY_OFF list; the table below keeps names, order and defaults in one place.
#pragma once

#include <string_view>

namespace vexa {

struct GameplayChanges {
    bool turnAboutBody = false;          // characters turn about their body
    bool heldKeepsSliding = false;       // a held character keeps sliding
    bool propHitOwnMargin = false;       // blows hit props within the prop's own margin
    bool propHitHigher = false;          // blows hit props up to 0.8 m over their top
    bool guardStepTurn = false;          // the guard step turns
    bool guardSnap = false;              // clip ends are snapped to the guard
    float propFadeSeconds = 0.0f;        // above 0: broken props fade out this long after their break
    bool hintsUntilCheckpoint = false;   // hints blink until the next checkpoint
    bool steadyGuideArrows = false;      // guide arrows are steady
    bool goOnScreen = false;             // "GO!" is shown on the screen
    bool continuePrompt = false;         // "PRESS ANY KEY TO CONTINUE" after the points
    float bodyWallScale = 1.0f;          // not 1.0: body walls are scaled by this factor
    bool enemiesKeepOffHeroes = false;   // enemies keep off the heroes
    bool enemiesKeepOffEnemies = false;  // enemies keep off each other
    bool jumpBlowPlay = false;           // jump blows play their clips
    bool seamlessLoops = false;          // looping clips loop seamlessly
    bool propCeilings = false;           // props' boxes stop movers from below
    bool heliAim = false;                // Roger aims from the helicopter
    bool rogerLandsInPlace = false;      // Roger lands from the helicopter where he jumps
    float bobCounterMin = 0.0f;          // above 0: Bob counters this many seconds into a combo
    float weaponThrowWindow = 0.0f;      // above 0: punch and kick at most this far apart throw a weapon
    bool holdFirmKick = false;           // kick starts the firm-hold punch without a firm-hold kick
    bool grabReachWithWalls = false;     // grab reach counts the body walls
    bool shotLifeBar = false;            // a shot enemy's life bar is shown under its shooter
    bool rotorSparesAfterBoss = false;   // the rotor blades spare the heroes once Roger is down
    bool rogerPistol = false;            // the weapon before Roger in stage1b is a pistol
};

// One row per field, in the record's order: its name and where it lives. Exactly one of the two
// pointers is set.
struct GameplayChangeField {
    std::string_view name;
    bool GameplayChanges::*flag;
    float GameplayChanges::*number;
};

constexpr int kGameplayChangeCount = 26;
extern const GameplayChangeField kGameplayChangeFields[kGameplayChangeCount];

// Sets the named field back to its default; false when no field has that exact name.
bool resetGameplayChange(GameplayChanges& changes, std::string_view name);

}  // namespace vexa
