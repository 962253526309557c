// Where a blow meets a character, its blood or the hurt voice, and the height its hit reaction
// starts at: shared by heroes and enemies, who take blows alike.
#include "gameplay/characters/character.h"
#include "gameplay/stage/stage_world.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

// Decides where a blow lands on a character and what follows from it. meetBlow() asks
// touchedBone() for the first bone in reach and adds the side the blow came from; bleedOrCry() and
// struckHeight() supply the blood or cry and the reaction's starting height.
int Character::touchedBone(const Blow& blow, float reachSq) const {
    // Both terms are squared distances: 0.2 plus 0.25 gives 0.45, a reach of about 0.67.
    const float reach = blow.radius + reachSq;
    for (int s = 0; s < std::min(blow.count, Blow::kMaxSources); ++s) {
        for (int bone : {headBone, lFootBone, pelvisBone}) {
            if ((bonePosition(bone) - blow.sources[s]).lengthSquared() < reach) return bone;
        }
    }
    return -2;
}

BlowContact Character::meetBlow(const Blow& blow) {
    const float side = std::fabs(blow.facing - facing);
    BlowContact contact;
    // Facing the same way means a blow from behind. Facings of 0.1 and 6.2 differ by 6.1, nearly a
    // full turn, so that counts too.
    contact.behind = side < 1.58f || side > 4.71f;
    contact.bone = touchedBone(blow, def().hurt.radiusSq);
    if (contact.bone == -2) return contact;
    contact.foot = contact.bone == lFootBone && contact.bone != headBone && contact.bone != pelvisBone;
    if (contact.bone == headBone && blow.power > 2) {
        sprayBlood(bonePosition(headBone), contact.behind ? facing : facing + 3.14f);
    }
    return contact;
}

void Character::bleedOrCry(const Blow& blow) {
    if (blow.blood) {
        sprayBlood(blow.sources[0], blow.facing + 3.1416f);
        world->playSound(SoundBlood);
    } else {
        playHurtVoice(blow.power);
    }
}

float Character::struckHeight(float floor, bool early) const {
    float lowest = std::min({bonePosition(lFootBone).y, bonePosition(rFootBone).y, pelvisPosition.y,
                             bonePosition(lHandBone).y, bonePosition(rHandBone).y});
    if (heightFromClip) {
        if (early) {
            // An early hit takes the placement's height; later, a lowest point under 0.1 above the
            // floor snaps to it.
            lowest = position.y;
        } else if (lowest < floor + 0.1f) {
            lowest = floor;
        }
    }
    return std::max(lowest, floor);
}

}  // namespace vexa::gameplay
