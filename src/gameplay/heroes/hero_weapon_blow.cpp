// The weapon blow: a strike or a shot turned late into a throw by a kick just after the punch,
// the automatic gun's burst while punch is held, the thrown weapon leaving the hand after the
// clip's hit time, and the end of the blow back on guard. Its hits and shots are dealt with the
// other blows.
#include "gameplay/heroes/hero.h"

#include "core/base/log.h"

#include <algorithm>
#include <cmath>

namespace vexa::gameplay {

namespace {

// The automatic gun keeps its burst only while the hero faces where it is steered, within this.
constexpr float kSettledFacing = 0.31416f;
// Past this clip time the automatic gun's clip repeats or ends its burst.
constexpr float kBurstFrom = 0.22f;

}  // namespace

void Hero::stepWeaponBlow() {
    const auto weaponClip = [this] { return clipIds[ClipWeaponBlow1 + std::clamp(weaponAnim, 0, 5)]; };
    // A kick soon after the punch, before the strike lands, throws the weapon instead.
    if (!weaponThrow && !weaponReleased && weaponThrowGesture(ButtonPunch, ButtonKick) &&
        clipInfo(weaponClip()).runTime < clipInfo(weaponClip()).hitTime) {
        if (heldWeapon == 5 || heldWeapon == 7) {
            ++ammo;  // the shot taken when the blow started
        }
        weaponThrow = true;
        if (weaponAnim > 0) {
            absorbRootMotion();
            noteBlendSource();
            blendProgress = 0.0f;
            weaponAnim = 0;
            ClipInfo& first = clipInfo(weaponClip());
            first.runTime = first.start;
            playClip(weaponClip(), first.start);
            finishPose();
            recentreRoot();
        }
        logInfo("hero {} throws the weapon: kick {:.3f} s after punch", def().id, sincePress[ButtonPunch]);
    }
    ClipInfo& c = clipInfo(weaponClip());
    c.runTime += world->worldDt;
    if (c.runTime > c.end) {
        endWeaponBlow();
        return;
    }
    if (weaponAnim == weaponAnimFor(6) && c.runTime > kBurstFrom) {
        const bool settled = std::fabs(facing - wantedFacing) < kSettledFacing;
        const bool firing = actionDown(ButtonPunch) && ammo >= 1;
        if (settled && !firing) {
            c.runTime = std::max(c.runTime, c.endHit);  // the burst ends
        } else if (firing && (settled || c.runTime > c.endHit)) {
            c.runTime = c.hitTime;
            --ammo;
        }
    }
    releaseThrownWeapon();
}

void Hero::releaseThrownWeapon() {
    const ClipInfo& c = clipInfo(clipIds[ClipWeaponBlow1 + std::clamp(weaponAnim, 0, 5)]);
    if (!weaponThrow || weaponReleased || c.runTime <= c.hitTime) {
        return;
    }
    // The weapon takes its place from the hand as drawn.
    modelOffset = position + rootOffset;
    dropWeapon(1);
    modelOffset = Vec3{0, 0, 0};
    weaponReleased = true;
}

void Hero::endWeaponBlow() {
    settleOnGuard();
    weaponReleased = false;
}

}  // namespace vexa::gameplay
