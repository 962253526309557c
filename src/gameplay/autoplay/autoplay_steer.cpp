// The bot's eight directions, as offsets from the camera's yaw, and the floor under a body
// point. A hero turns the same flags back into a heading by the same offsets.
#include "gameplay/stage/stage.h"

#include <cmath>

namespace vexa::gameplay {

namespace {

struct Direction {
    float offset;
    bool right, down, left, up;
};

constexpr Direction kDirections[8] = {
    {0.0f, true, false, false, false},    {0.785f, true, true, false, false},  {1.571f, false, true, false, false},
    {2.356f, false, true, true, false},   {3.142f, false, false, true, false}, {-2.356f, false, false, true, true},
    {-1.571f, false, false, false, true}, {-0.785f, true, false, false, true},
};

// How far heading lies from the direction, 0 to pi.
float offBy(float yaw, int direction, float heading) {
    return std::fabs(std::remainder(yaw + kDirections[direction].offset - heading, 6.2832f));
}

}  // namespace

void Stage::steerInput(PlayerInput& in, float heading, int32_t* lastDirection) const {
    const float yaw = world.viewHeading;
    int best = 0;
    float bestOff = offBy(yaw, 0, heading);
    for (int i = 1; i < 8; ++i) {
        const float off = offBy(yaw, i, heading);
        if (off < bestOff) {
            best = i;
            bestOff = off;
        }
    }
    if (lastDirection) {
        if (*lastDirection >= 0 && *lastDirection < 8 && offBy(yaw, *lastDirection, heading) < 0.6f) {
            best = *lastDirection;
        }
        *lastDirection = best;
    }
    const Direction& d = kDirections[best];
    in.right = in.right || d.right;
    in.down = in.down || d.down;
    in.left = in.left || d.left;
    in.up = in.up || d.up;
}

int32_t Stage::floorIndexAt(const Vec3& p) const {
    return world.geometry.floorUnder(SectionCheckpoint, {p.x, p.y + 0.1f, p.z});
}

}  // namespace vexa::gameplay
