// The autoplay bot's records held by the stage: its grid planner and one state per player.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexa::gameplay {

// The bot's grid planner over the stage's floors; an empty grid until the bot builds it.
struct AutoNav {
    int32_t columns = 0;
    int32_t rows = 0;
    float cellSize = 0.0f;
    std::vector<uint8_t> cells;
};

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
