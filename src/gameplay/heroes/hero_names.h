// The hero's fixed tables: its 39 clip names, its statuses and the four heroes' names.
#pragma once

#include <cstdint>

namespace vexa::gameplay {

// The hero's clips by use; each is the "anims" key of the same name.
enum HeroClip : int {
    ClipGuard = 0,
    ClipWalk,
    ClipTurn,
    ClipTurnPunch,
    ClipTurnKick,
    ClipSuperBlow,
    ClipRun,
    ClipRunBlow,
    ClipJump,
    ClipJumpKick1,
    ClipJumpKick2,
    ClipJumpKick3,
    ClipGuardHold,
    ClipGuardHoldBack,
    ClipGuardHeld,
    ClipGuardHeldBack,
    ClipHoldPunch,
    ClipHoldKick,
    ClipHoldBackPunch,
    ClipHoldBackKick,
    ClipHoldJump,
    ClipHoldBackJump,
    ClipHitLow,
    ClipHitDown,
    ClipHitStrong,
    ClipHitBack,
    ClipFallBack,
    ClipFallForward,
    ClipRiseBack,
    ClipRiseForward,
    ClipTakingPowerUp,
    ClipWeaponBlow1,
    ClipWeaponBlow2,
    ClipWeaponBlow3,
    ClipWeaponBlow4,
    ClipWeaponBlow5,
    ClipWeaponBlow6,
    ClipBackJump,
    ClipHitHeld1,
    kHeroClipCount
};
extern const char* const kHeroClipNames[kHeroClipCount];

// What the hero is doing; heroStatusName gives the names.
enum HeroStatus : int {
    HeroWalking = 0,
    HeroTurning,      // turns about: turn, turn punch or turn kick
    HeroWaiting,      // on guard
    HeroSuperBlow,
    HeroRunning,
    HeroRunBlow,
    HeroJump,
    HeroHolding,      // holds an enemy
    HeroTaking,       // throws the held enemy
    HeroIsHit,        // a hit reaction or a knock-down fall
    HeroRising,
    HeroTaked,        // thrown by an enemy
    HeroDying,
    HeroTakingItem,
    HeroWeaponBlow,
    HeroSelected,     // plays no clip; controlled as Waiting
    HeroFading,       // fades in on guard, then waits
    HeroBackJump,
    kHeroStatusCount
};
const char* heroStatusName(int status);

constexpr int kHeroNameCount = 4;
extern const char* const heroNames[kHeroNameCount];  // "max", "alfred", "bruce", "lisa"

}  // namespace vexa::gameplay
