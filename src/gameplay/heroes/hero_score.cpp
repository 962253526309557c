// The hero's score: points added to the hero and to its player slot, which keeps them across
// stages.
#include "gameplay/heroes/hero.h"

namespace vexa::gameplay {

void Hero::addScore(int amount) {
    points += amount;
    if (world && player >= 0 && player < 4) {
        world->players[player].points = points;
    }
}

}  // namespace vexa::gameplay
