// The hero's feet on the floor under it and its head under a floor above.
#include "gameplay/heroes/hero.h"

#include <algorithm>

namespace vexa::gameplay {

void Hero::placeFeet() { liftFeet(usesClipHeight(), groundY - def().translationY, true); }

void Hero::pushUnderCeiling() {
    const float ty = def().translationY;
    const float above = status == HeroRunning ? 0.0f : lowestBodyY() + position.y - ty - groundY;
    const float clipLow = usesClipHeight() ? std::max(0.0f, groundY - (restLowestBody + position.y - ty)) : -1.0f;
    checkCeiling(fallStartY, combo + 1 + status * 64, above, clipLow);
}

}  // namespace vexa::gameplay
