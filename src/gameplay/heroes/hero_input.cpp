// The hero's buttons and steering: which input it reads, the button edges of a step, the wanted
// facing from the direction keys, the limited turn toward it, and the snap toward a close enemy.
#include "gameplay/heroes/hero.h"

#include "io/input/input.h"
#include "state/game_context.h"

#include <algorithm>

namespace vexa::gameplay {

namespace {

// a moved toward b by step, never past it.
float approach(float a, float b, float step) { return a < b ? std::min(a + step, b) : std::max(a - step, b); }

// One correction is enough for a value less than a full turn outside the range. Straight left at a
// view heading of 0 gives 3.142, just over the limit, and comes back as -3.1412.
float wrapHeading(float h) {
    if (h > 3.1416f) {
        return h - 6.2832f;
    }
    if (h < -3.1416f) {
        return h + 6.2832f;
    }
    return h;
}

}  // namespace

// The bot's input first, then the replay's, then the player's own.
const PlayerInput& Hero::input() const {
    static const PlayerInput none;
    // Static, because the function returns a reference that must outlive the call.
    if (inputOverride) {
        return *inputOverride;
    }
    if (!world || player < 0 || player > 3) {
        return none;
    }
    if (world->playerInputs[player]) {
        return *world->playerInputs[player];
    }
    if (world->context && world->context->input) {
        return world->context->input->playerInputs[player];
    }
    return none;
}

bool Hero::actionDown(int action) const {
    const PlayerInput& in = input();
    const bool down[kHeroButtons] = {in.superBlow, in.punch, in.kick, in.jump, in.backJump, in.run};
    return action >= 0 && action < kHeroButtons && down[action];
}

void Hero::readButtons() {
    const float dt = world ? world->worldDt : 0.0f;
    for (int i = 0; i < kHeroButtons; ++i) {
        const bool down = actionDown(i);
        pressed[i] = false;
        // A button must be seen up in one step before it can count as pressed again, so holding it
        // gives a single press.
        if (held[i]) {
            held[i] = down;
        } else if (down) {
            pressed[i] = true;
            held[i] = true;
        }
        sincePress[i] = pressed[i] ? 0.0f : std::min(sincePress[i] + dt, 1e9f);
    }
}

// Overwrites wantedFacing when a direction is down and leaves it alone when it returns false, so a
// caller that just wants to test the stick must save and restore it. Right wins over left, and
// down over up.
bool Hero::steerFromInput() {
    const PlayerInput& in = input();
    float offset = 0.0f;
    if (in.right) {
        offset = in.down ? 0.785f : in.up ? -0.785f : 0.0f;
    } else if (in.left) {
        offset = in.down ? 2.356f : in.up ? -2.356f : 3.142f;
    } else if (in.down) {
        offset = 1.571f;
    } else if (in.up) {
        offset = -1.571f;
    } else {
        return false;
    }
    wantedFacing = wrapHeading(offset + (world ? world->viewHeading : 0.0f));
    return true;
}

void Hero::turnTowardWanted(float ratePerStep) {
    const float step = ratePerStep * (world ? world->k : 0.0f);
    const float before = facing;
    float& a = facing;
    const float w = wantedFacing;
    if ((a > 0.0f && w > 0.0f) || (a <= 0.0f && w < 0.0f)) {
        a = approach(a, w, step);
    } else if (a > 0.0f) {
        // The shorter way may lead across the half turn. From 3.0 to -3.0 the gap is 6.0, so a
        // step of 0.2 goes up to 3.2 and wraps to -3.0832; the next step, now with equal signs,
        // stops at -3.0.
        if (a - w > 3.1416f) {
            a += step;
            if (a > 3.1416f) {
                a -= 6.2832f;
            }
        } else {
            a = approach(a, w, step);
        }
    } else if (w - a > 3.1416f) {
        a -= step;
        if (a < -3.1416f) {
            a += 6.2832f;
        }
    } else {
        a = approach(a, w, step);
    }
    if (changes().turnAboutBody && facing != before) {
        turnedThisStep = true;
    }
}

void Hero::faceNearestEnemy() {
    // The distances are squared, so 3.0 means about 1.73 units. Without a valid nearest enemy the
    // wanted facing stays.
    if (nearestEnemy >= 0 && size_t(nearestEnemy) < enemyDistSq.size() && enemyDistSq[size_t(nearestEnemy)] < 3.0f) {
        wantedFacing = headTarget;
    }
}

}  // namespace vexa::gameplay
