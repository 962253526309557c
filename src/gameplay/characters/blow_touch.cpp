// Where a blow meets a character, and the height its hit reaction starts at: shared by heroes
// and enemies, who take blows alike.
#include "gameplay/characters/character.h"
#include "gameplay/stage/stage_world.h"

#include <algorithm>

namespace vexa::gameplay {

int Character::touchedBone(const Blow& blow, float reachSq) const {
    const float reach = blow.radius + reachSq;
    for (int s = 0; s < std::min(blow.count, Blow::kMaxSources); ++s) {
        for (int bone : {headBone, lFootBone, pelvisBone}) {
            if ((bonePosition(bone) - blow.sources[s]).lengthSquared() < reach) return bone;
        }
    }
    return -2;
}

float Character::struckHeight(float floor, bool early) const {
    float lowest = std::min({bonePosition(lFootBone).y, bonePosition(rFootBone).y, pelvisPosition.y,
                             bonePosition(lHandBone).y, bonePosition(rHandBone).y});
    if (heightFromClip) {
        if (early) {
            lowest = position.y;
        } else if (lowest < floor + 0.1f) {
            lowest = floor;
        }
    }
    return std::max(lowest, floor);
}

}  // namespace vexa::gameplay
