#include "gameplay/heroes/hero.h"

#include <cmath>
#include <utility>

namespace vexa::gameplay {

Hero::Hero(StageWorld* world_, std::shared_ptr<CharacterAssets> assets_, int player_, const Vec3& start, float facing_)
    : Character(world_, std::move(assets_), nullptr), player(player_) {
    position = start;
    pelvisPosition = start;
    facing = facing_;
    wantedFacing = facing_;
    facingCos = std::cos(facing_);
    facingSin = std::sin(facing_);
}

const char* heroStatusName(int status) {
    return status == 0 ? "Guard" : "Other";
}

}  // namespace vexa::gameplay
