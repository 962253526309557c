// The stage camera's state: eye and look-at point, what they head for, the scroll speeds and
// the shake.
#pragma once

#include "core/math/vec3.h"

#include <cstdint>

namespace vexa::gameplay {

struct StageCamera {
    static constexpr int kMaxHeroes = 20;

    Vec3 eye;                        // drawn from here
    Vec3 target;                     // looked at
    Vec3 focus;                      // the point to frame, this step
    Vec3 wantedEye;
    float distance = 0.0f;           // wanted distance from target to eye
    float prevTargetScroll[2] = {0.0f, 0.0f};  // x, z
    float targetScroll[2] = {0.0f, 0.0f};
    float eyeScroll[2] = {0.0f, 0.0f};
    uint8_t outOfView = 0;           // a hero is outside the view cone
    uint8_t hold = 0;                // the scroll is held this step
    float bossFrameTimer = 0.0f;     // enemies keep pulling the focus while above 0
    float heroLateral[kMaxHeroes] = {};  // squared distance of each hero from the view axis
    bool heroHolds[kMaxHeroes] = {};     // the hero stands outside the view's cone: it holds the scroll
    int32_t shakeSign = 1;
    float exitMenuHookTimer = 0.0f;  // the exit menu's script hook
    float cameraLogTimer = -1.0f;    // the camera log's next line, -1 off
};

}  // namespace vexa::gameplay
