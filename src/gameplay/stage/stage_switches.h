// The developer switches of the stage's step: read from the environment once per run into one
// record, which also keeps the run-wide "done" marks of the one-shot events, so that a second
// stage of the same run does not repeat them.
#pragma once

#include "core/math/vec3.h"

#include <string>

namespace vexa::gameplay {

struct StageSwitches {
    // VEXA_EXITMENU "A,B": open the exit menu at A s of stage clock, close it after B s; a
    // missing number stays -1. A B below 0 as read forces the menu open in every play step; the
    // close setting B to -1 does not.
    bool exitMenu = false;
    float exitMenuAt = -1.0f;
    float exitMenuClose = -1.0f;
    bool exitMenuAlways = false;
    bool cameraLog = false;       // VEXA_CAMLOG
    bool trace = false;           // VEXA_TRACE: the sections of every step
    float gameOverAt = -1.0f;     // VEXA_GAMEOVER_AT, seconds; -1 unset
    bool layItems = false;        // VEXA_LAY_ITEMS
    bool bounds = false;          // VEXA_BOUNDS: warn of characters leaving the playable space
    bool shotOn = false;          // VEXA_SHOT_ON: the event text to take a picture at
    std::string shotOnText;
    bool freezeOn = false;        // VEXA_FREEZE_ON: the event text to freeze at
    std::string freezeOnText;

    // VEXA_BREAK_PROP "index,time"
    bool breakProp = false;
    int breakPropIndex = -1;
    float breakPropTime = 3.0f;
    // VEXA_EXPLODE_AT "x,y,z,t"
    bool explode = false;
    Vec3 explodePoint;
    float explodeTime = 8.0f;
    // VEXA_MISSILE_AT "x,y,z,dx,dy,dz,t"
    bool missile = false;
    Vec3 missileFrom;
    Vec3 missileDirection;
    float missileTime = 8.0f;
};

// The run's record, read on first use and again (one-shot marks cleared) after
// rereadEnvSwitches().
StageSwitches& stageSwitches();

}  // namespace vexa::gameplay
