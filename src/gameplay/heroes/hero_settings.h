// Hero settings: the records a hero reads once from its description and its model when it is
// built. The moves read these records, never the JSON.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vexa::gameplay {

// How far the head turns toward what the hero looks at, and the neck's share of it.
struct HeadTurnSettings {
    float limit = 1.2f;      // radians
    float neckShare = 0.0f;  // 0..1
};

// A time window that replaces a clip's start or end; below 0 keeps the clip's own.
struct ClipWindow {
    float start = -1.0f;
    float end = -1.0f;
};

// Which combo row a punch or kick starts, and how branches pick their rows.
struct ComboLayout {
    int32_t near = 1;
    int32_t far = 0;
    int32_t single = 2;
    int32_t ground = 3;
    int32_t branchNear = -1;  // after reading, near when not given
    int32_t branchFar = -1;   // after reading, far when not given
    float branchDiv = 1.5f;   // never below 0.1
    bool branchSkip = true;
};

// The repeated blows at the end of a combo row.
struct FinisherSettings {
    bool enabled = true;
    bool fromEndHit = false;
    int32_t combo = 1;
    int32_t power = 2;
    float offset = 0.1f;
    float rate = 200.0f;
    int32_t div = 20;
};

// The combo row played in the air.
struct AirComboSettings {
    int32_t combo = 1;
    int32_t ref = 1;
    bool afterEndHit = false;
    bool orFirstBlow = true;
    float vy0 = -1.2f;       // m/s
};

// The run blow's repeated hits and its final.
struct RunBlowSettings {
    bool untilEndHit = false;
    float minus = 0.4f;
    int32_t repeatPower = 2;
    std::vector<int32_t> repeatBones;
    std::vector<int32_t> finalBones;
};

// The bones that carry the three jump kicks, and how long they hit.
struct JumpKickSettings {
    float window = 1.15f;
    std::vector<int32_t> bones[3];
};

// One blow a jump can start.
struct JumpBlow {
    int32_t button = 2;      // 1 punch, 2 kick
    int32_t blow = 0;        // jump kick clip 0..2
    float ready = 0.5f;
    float beforeEnd = -1.0f;
    bool cuesKick = true;
};

struct JumpSettings {
    std::vector<JumpBlow> movingBlows{{2, 0, 0.5f, -1.0f, true}, {1, 1, 1.0f, -1.0f, false}};
    std::vector<JumpBlow> standingBlows{{2, 2, 0.5f, -1.0f, true}, {1, 1, 1.0f, -1.0f, false}};
    float blendIn = 6.0f;
    float blendOut = 0.5f;
    float blendSplit = 0.4f;
    float blendNearFloor = 4.0f;
    float nearFloor = 0.15f;
    float fallAbove = 0.1f;
    float land = 0.1f;
    float blowLanding = 1.5f;
    bool landCutsBlow = false;
    float walkSpeed = 1.5f;
};

// A jump kick that plays its own clip instead of being posed over the jump clip.
struct JumpPlay {
    bool playsClip = false;
    float entry = 0.0f;
    float exit = 0.0f;
    float blendIn = 0.08f;
    float blendOut = 0.08f;
    float pace = 1.5f;
    float landPace = 1.0f;
    // Measured when the hero is built.
    float floorAt = 0.0f;
    float handOverAt = 0.0f;
    float handOverPelvisY = 0.0f;
    float handOverFallSpeed = 0.0f;
};

// A jump kick being played as its own clip.
struct JumpPlayState {
    int32_t mode = 0;        // 0 off, 1 blending in, 2 playing, 3 blending out, 4 back on the jump clip
    int32_t kick = 0;        // the hero clip 9..11 of the kick
    float time = 0.0f;       // the kick clip's time
    float phaseTime = 0.0f;  // time in the current mode
    bool landed = false;     // came down while the kick played
    bool handOver = false;   // set with landed by the height step, consumed by the jump step
    float sink = 0.0f;       // how far below the floor the body was at that landing
};

struct SuperBlowSettings {
    bool fromHitTime = false;
    bool toEndHit = false;
    int32_t hold = 0;        // 0 endHit, 1 hitTime, 2 none
    bool doubleAdvance = true;
    std::vector<int32_t> bones;
};

// Per throw type 0..5.
struct ThrowSettings {
    int32_t enemyTakingType[6] = {0, 1, 2, 3, 4, 6};
    int32_t hitBone[6] = {-1, -1, -1, -1, -1, -1};
    float extraHitAt[6] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, 0.9f};
    bool flipFacing = true;
    bool backPower = false;
    bool endBeforeAdvance = false;
    bool backAwayFirst = false;
};

// One swing trail a move starts.
struct Beam {
    int32_t beam = 0;
    int32_t type = 0;
    int32_t limb = -1;       // bone index, -1 kept
    bool isDouble = false;
};

struct BeamLists {
    std::vector<Beam> superBlow;
    std::vector<Beam> runBlow;
    std::vector<Beam> comboEnd[3];
};

}  // namespace vexa::gameplay
