// The least form of the entrance's end until the enemy's actions hold it: back to Waiting.
#include "gameplay/enemies/enemy.h"

namespace vexa::gameplay {

void Enemy::endEntrance() { toWaiting(1.0f); }

}  // namespace vexa::gameplay
