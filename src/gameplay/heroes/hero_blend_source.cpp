// The blend code of the clip a hero leaves: the running combo row, else the clip of its status.
#include "gameplay/heroes/hero.h"

namespace vexa::gameplay {

void Hero::noteBlendSource() {
    if (combo >= 0) {
        blendFrom = combo;
        return;
    }
    switch (status) {
        case HeroWalking: blendFrom = 4; break;
        case HeroWaiting: blendFrom = 3; break;
        case HeroSuperBlow: blendFrom = 5; break;
        case HeroRunning: blendFrom = 6; break;
        case HeroRunBlow: blendFrom = 7; break;
        case HeroJump: blendFrom = 8; break;
        case HeroHolding: blendFrom = holdFromBehind ? 13 : 12; break;
        case HeroIsHit: blendFrom = 22 + hitKind; break;
        case HeroTakingItem: blendFrom = 30; break;
        case HeroWeaponBlow: blendFrom = 31 + weaponAnim; break;
        case HeroSelected: blendFrom = 38; break;
        case HeroBackJump: blendFrom = 37; break;
        default: break;  // the other statuses leave the code as it is
    }
}

}  // namespace vexa::gameplay
