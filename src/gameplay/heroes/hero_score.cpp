// The hero's score: points kept by the hero and copied to its player slot, with an extra life
// each time the score passes a further multiple of 300000.
#include "gameplay/heroes/hero.h"

#include "io/audio/audio.h"
#include "state/game_context.h"

namespace vexa::gameplay {

namespace {

constexpr int kPointsPerLife = 300000;

}  // namespace

// At most one life a call, and only for an amount that adds something.
void Hero::addScore(int amount) {
    const int old = points;
    points += amount;
    if (player < 0 || player >= 4) {
        return;
    }
    PlayerSlot& slot = world->players[player];
    if (amount > 0 && points / kPointsPerLife > old / kPointsPerLife) {
        ++slot.lives;
        if (world->context && world->context->audio) {
            world->context->audio->play(world->oneLifeSound, 0, 0, 0, false);
        }
    }
    slot.points = points;
}

}  // namespace vexa::gameplay
