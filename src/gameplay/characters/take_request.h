// TakeRequest: what a character offers another's take() to grab, keep holding, strike in the
// hold, throw or let go.
#pragma once

#include "core/math/vec3.h"

#include <cstdint>

namespace vexa::gameplay {

class Character;

struct TakeRequest {
    int32_t power = 0;        // 0 a grab or keep holding, above 0 a hold blow or throw, -1 let go
    int32_t blowId = 0;
    int32_t takingType = 0;
    float reach = 0.0f;       // the taker's squared grab reach
    float angle = 0.0f;       // the taker's facing
    float distSq = 0.0f;      // squared x-z distance from taker to target
    uint8_t turnToTaker = 0;
    Vec3 takerPelvis{0, 0, 0};
    Vec3 takerPosition{0, 0, 0};
    Character* taker = nullptr;  // not owned
};

}  // namespace vexa::gameplay
