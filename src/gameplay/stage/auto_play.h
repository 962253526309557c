// The autoplay bot's records held by the stage: its grid planner and one state per player.
#pragma once

#include "gameplay/autoplay/auto_nav.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vexa::gameplay {

// One player slot's bot state.
struct AutoState {
    float clock = 0.0f;
    float detourAngle = 1.571f;
    int32_t referenceCheckpoint = -1;
    int32_t goalFloorId = -3;
    float distance = 1000000000.0f;
    int32_t targetIndex = -1;
    int32_t pathIndex = -1;
    int32_t mode = 0;
    std::string status;
};

}  // namespace vexa::gameplay
