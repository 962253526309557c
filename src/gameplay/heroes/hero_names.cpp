/*
 * Defines the name tables the header declares, each read by index: clips by HeroClip, statuses
 * through the range check in heroStatusName, heroes by their number.
 */
#include "gameplay/heroes/hero_names.h"

namespace vexa::gameplay {

// The order must follow HeroClip: a name left out shifts the later ones and leaves a null pointer
// at the end.
const char* const kHeroClipNames[kHeroClipCount] = {
    "guard",      "walk",        "turn",        "turnpunch",     "turnkick",     "superblow",    "run",
    "runblow",    "jump",        "jumpkick1",   "jumpkick2",     "jumpkick3",    "guardhold",    "guardholdback",
    "guardheld",  "guardheldback", "holdpunch", "holdkick",      "holdbackpunch", "holdbackkick", "holdjump",
    "holdbackjump", "hitlow",    "hitdown",     "hitstrong",     "hitback",      "fallback",     "fallforward",
    "riseback",   "riseforward", "takingpowerup", "weaponblow1", "weaponblow2",  "weaponblow3",  "weaponblow4",
    "weaponblow5", "weaponblow6", "backjump",   "hitheld1",
};

const char* const heroNames[kHeroNameCount] = {"max", "alfred", "bruce", "lisa"};

const char* heroStatusName(int status) {
    static const char* const names[kHeroStatusCount] = {
        "Walking", "Turning", "Waiting", "SuperBlow", "Running", "RunBlow",    "Jump",     "Holding",   "Taking",
        "IsHit",   "Rising",  "Taked",   "Dying",     "TakingItem", "WeaponBlow", "Selected", "Fading", "BackJump",
    };
    // A status outside the enum, such as -1 or 18, gives "?" instead of reading outside the table.
    return status >= 0 && status < kHeroStatusCount ? names[status] : "?";
}

}  // namespace vexa::gameplay
