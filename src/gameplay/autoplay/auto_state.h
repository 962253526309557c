// The autoplay bot's state for one player slot: its stuck sampling and unsticking, the goal it
// measures progress against, its planned route, the diagnosis's timers and the hold count.
#pragma once

#include "core/math/vec3.h"
#include "gameplay/autoplay/auto_nav.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vexa::gameplay {

struct AutoState {
    Vec3 samplePosition;              // the hero at the last stuck sample
    float sampleTimer = 0.0f;         // seconds since that sample
    float unstickTimer = 0.0f;        // seconds of unsticking left
    float unstickTurn = 1.5708f;      // heading offset while unsticking; flips sign each time
    float logTimer = 0.0f;            // seconds since the last status line
    Vec3 progressGoal;                // the goal progress is measured against
    int32_t progressCheckpoint = -1;  // the checkpoint of that goal
    int32_t noProgressLevel = 0;      // 0 plain, 1 break a prop nearby, 2 climb onto the goal's floor
    float bestDistance = 0.0f;        // the closest to progressGoal so far
    float noProgressTimer = 0.0f;     // seconds without getting 0.5 m closer
    std::vector<AutoNav::Step> route;
    Vec3 plannedGoal;                 // the goal of the last plan
    int32_t plannedFloor = -3;        // the target floor of the last plan; -3 forces a first plan
    bool routeReaches = false;        // the route ends at the goal, not partway
    float replanTimer = 0.0f;         // seconds until the next plan
    float boundsCheckTimer = 0.0f;    // seconds until the next off-bounds check
    float boundsFailures = 0.0f;      // off-bounds checks in a row without a full route
    float offScreenTimer = 0.0f;      // seconds out of the camera's view
    int32_t holdCount = 0;            // throws done while holds end in throws
    bool holdPressed = false;         // a throw press is in progress
    float bestRouteLength = 1e9f;     // the shortest route seen since the last progress
    float stuckTimer = 0.0f;          // seconds without getting closer along the route
    int32_t lastDirection = -1;       // the last of the eight directions, for hysteresis
    Vec3 goal;                        // the current goal
    std::string goalText;             // what the goal is, for reports
    float backOffTimer = 0.0f;        // seconds of stepping back from a jump step
    int32_t propInWay = -1;           // the prop that blocks the route and is being broken
};

// The bot's watch over the whole run: a run whose checkpoint, camera progress and enemies' life
// all stand still for the stuck time is reported, even while every hero counts as progressing
// (heroes crowding round an exit none can reach, a fight whose blows never land).
struct RunWatch {
    int32_t checkpoint = -1;                     // the checkpoint at the last step
    float bestProgress = -1.0f;                  // the camera's furthest progress in it
    std::vector<const void*> enemies;            // the enemies of the last step
    std::vector<int32_t> enemyLives;             // and their life then
    float stillTimer = 0.0f;                     // seconds with none of them moving on
};

}  // namespace vexa::gameplay
