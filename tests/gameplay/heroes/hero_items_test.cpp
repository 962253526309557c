// Items and weapons in the pack's arena on the stage's own power-up and weapon services: taking
// an item at the pick-up clip's hit time, the weapon blow turned into a throw, the moment the
// thrown weapon leaves the hand, the automatic gun's burst and a script's hand-over.
#include "combo_arena.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

// The floor point dz ahead of the hero's pelvis (within both pick-up reaches).
Vec3 floorAhead(ComboArena& a, float dz = 0.3f) {
    const Vec3 p = a.hero->pelvisPosition;
    return {p.x, 0.0f, p.z - dz};
}

void lay(ComboArena& a, int type, int id) {
    a.stage->weapons.add(type, id, floorAhead(a));
}

// The hero holds a weapon of that type, handed over as a script does; ammo -1 keeps the item's.
void arm(ComboArena& a, int type, int ammo = -1) {
    lay(a, type, 100 + type);
    a.hero->takeWeaponNear(type);
    ASSERT_EQ(a.hero->heldWeapon, type);
    if (ammo >= 0) {
        a.hero->ammo = ammo;
    }
}

const WeaponItem* weapon(ComboArena& a, int id) {
    for (const WeaponItem& w : a.stage->weapons.items) {
        if (w.id == id) {
            return &w;
        }
    }
    return nullptr;
}

// The buttons down together for one step.
void press(ComboArena& a, std::initializer_list<bool PlayerInput::*> buttons) {
    for (auto b : buttons) {
        a.input.*b = true;
    }
    a.step();
    for (auto b : buttons) {
        a.input.*b = false;
    }
}

const ClipInfo& clipOf(ComboArena& a, int heroClip) {
    return a.hero->clipInfo(a.hero->clipIds[heroClip]);
}

TEST(HeroItems, APowerUpInReachIsTakenAtTheClipsHitTime) {
    ComboArena a({}, {}, ComboArena::heroArenaOptions());
    a.settle();
    a.stage->powerUps.spawn(0, 7, floorAhead(a));
    press(a, {&PlayerInput::punch});
    ASSERT_EQ(a.hero->status, HeroTakingItem);
    EXPECT_EQ(a.hero->itemKind, 0);
    EXPECT_EQ(a.hero->itemIndex, 7);
    const ClipInfo& c = clipOf(a, ClipTakingPowerUp);
    int takenAt = -1;
    for (int i = 0; i < 200 && a.hero->status == HeroTakingItem; ++i) {
        a.step();
        if (takenAt < 0 && a.stage->powerUps.items[0].taken) {
            takenAt = i;
            EXPECT_GT(c.runTime, c.hitTime);
            EXPECT_LE(c.runTime - a.world().worldDt, c.hitTime);  // the first step past it
            EXPECT_EQ(a.hero->itemKind, -1);
        }
    }
    EXPECT_GE(takenAt, 0);
    EXPECT_EQ(a.hero->status, HeroWaiting);
    EXPECT_FLOAT_EQ(a.hero->blendProgress, 1.0f);
}

// A power-up and a weapon both in reach: empty hands take the weapon, a hand that holds one
// takes the power-up and keeps its weapon.
TEST(HeroItems, TheWeaponWinsOverAPowerUpOnlyWithEmptyHands) {
    for (const bool armed : {false, true}) {
        ComboArena a({}, {}, ComboArena::heroArenaOptions());
        a.settle();
        if (armed) {
            arm(a, 3);
        }
        a.stage->powerUps.spawn(0, 7, floorAhead(a));
        lay(a, 0, 5);
        test::LogCapture log;
        press(a, {&PlayerInput::punch});
        ASSERT_EQ(a.hero->status, HeroTakingItem) << armed;
        EXPECT_EQ(a.hero->itemKind, armed ? 0 : 1);
        a.step(200);
        EXPECT_EQ(a.hero->status, HeroWaiting);
        EXPECT_EQ(a.hero->heldWeapon, armed ? 3 : 0);
        EXPECT_EQ(a.stage->powerUps.items[0].taken, armed);
        EXPECT_EQ(weapon(a, 5)->state, armed ? WeaponLying : WeaponHeld);
        EXPECT_EQ(log.count("hero takes weapon type 0"), armed ? 0u : 1u) << log.text();
        if (!armed) {
            EXPECT_EQ(a.hero->takenWeapon, 5);
            EXPECT_FLOAT_EQ(a.hero->weaponLength, kWeaponTypes[0].length);
            EXPECT_EQ(a.hero->ammo, kWeaponTypes[0].ammo);
        }
    }
}

// The weapon chosen is snatched by someone else before the hit time: the hero tries to take it
// in every later step, and gets it in the step after it is let go, until the clip ends.
TEST(HeroItems, AWeaponAnotherHoldsIsTriedEveryStepUntilTheClipEnds) {
    for (const bool letGo : {true, false}) {
        ComboArena a({}, {}, ComboArena::heroArenaOptions());
        TableTarget& other = a.target(2.0f);
        a.settle();
        lay(a, 0, 5);
        lay(a, 3, 6);  // a weapon in reach: the take is tried only then
        press(a, {&PlayerInput::punch});
        ASSERT_EQ(a.hero->itemIndex, 5);
        WeaponInfo info;
        ASSERT_EQ(a.stage->takeWeapon(5, other, "rHand", &info), 1);
        const ClipInfo& c = clipOf(a, ClipTakingPowerUp);
        while (c.runTime < c.hitTime + 0.1f) {
            a.step();
        }
        EXPECT_EQ(a.hero->itemKind, 1);
        EXPECT_EQ(a.hero->heldWeapon, -1);
        if (letGo) {
            a.stage->releaseWeapon(5, 0, 0.0f, info.ammo, &other);
            a.step();
            EXPECT_EQ(a.hero->heldWeapon, 0);
            EXPECT_EQ(a.hero->itemKind, -1);
            EXPECT_EQ(weapon(a, 5)->holder, a.hero);
        }
        a.step(100);
        EXPECT_EQ(a.hero->status, HeroWaiting);
        EXPECT_EQ(a.hero->heldWeapon, letGo ? 0 : -1);
        EXPECT_EQ(a.hero->itemKind, letGo ? -1 : 1);
        EXPECT_EQ(weapon(a, 6)->state, WeaponLying);
    }
}

// Punch with kick throws, and so does punch alone with an empty gun; the weapon leaves the hand
// in the first step past the clip's hit time, once.
TEST(HeroWeaponBlow, ThrowsLeaveTheHandOnceAfterTheHitTime) {
    struct Case {
        int type;
        int ammo;  // -1 the item's own
        bool kick;
        bool throws;
        int anim;
    };
    const Case cases[] = {{0, -1, true, true, 0}, {3, -1, false, false, 2}, {5, 0, false, true, 0},
                          {6, 0, false, true, 0}, {7, 0, false, true, 0},   {5, 2, false, false, 3}};
    for (const Case& c : cases) {
        ComboArena a({}, {}, ComboArena::heroArenaOptions());
        a.settle();
        arm(a, c.type, c.ammo);
        const int ammo = a.hero->ammo;
        if (c.kick) {
            press(a, {&PlayerInput::punch, &PlayerInput::kick});
        } else {
            press(a, {&PlayerInput::punch});
        }
        ASSERT_EQ(a.hero->status, HeroWeaponBlow) << c.type;
        EXPECT_EQ(a.hero->weaponThrow, c.throws) << c.type;
        EXPECT_EQ(a.hero->weaponAnim, c.anim) << c.type;
        EXPECT_EQ(a.hero->ammo, !c.throws && c.type == 5 ? ammo - 1 : ammo) << c.type;
        const ClipInfo& clip = clipOf(a, ClipWeaponBlow1 + c.anim);
        int releases = 0;
        bool wasHeld = true;
        for (int i = 0; i < 200 && a.hero->status == HeroWeaponBlow; ++i) {
            const float before = clip.runTime;
            a.step();
            const bool held = a.hero->heldWeapon >= 0;
            if (wasHeld && !held) {
                ++releases;
                EXPECT_LE(before, clip.hitTime) << c.type;
                EXPECT_GT(clip.runTime, clip.hitTime) << c.type;
                EXPECT_EQ(weapon(a, 100 + c.type)->state, WeaponFlying);
                EXPECT_TRUE(a.hero->weaponReleased);
            }
            wasHeld = held;
        }
        EXPECT_EQ(releases, c.throws ? 1 : 0) << c.type;
        EXPECT_EQ(a.hero->status, HeroWaiting) << c.type;
        EXPECT_FALSE(a.hero->weaponReleased);
    }
}

// With the late throw window at 0.2 s a kick 0.1 s after the punch, before the strike's hit time,
// throws; a gun that took its shot gets it back. The kick row takes a punch 0.1 s after its kick
// the same way.
TEST(HeroWeaponBlow, AKickJustAfterThePunchThrowsInsideTheWindow) {
    struct Case {
        int type;
        float window;
        bool throws;
    };
    const Case cases[] = {{0, 0.2f, true}, {5, 0.2f, true}, {7, 0.2f, true}, {3, 0.2f, true}, {0, 0.0f, false}};
    for (const Case& c : cases) {
        ComboArena a({}, {}, ComboArena::heroArenaOptions());
        a.stage.services.context.gameplayChanges.weaponThrowWindow = c.window;
        a.settle();
        arm(a, c.type);
        const int ammo = a.hero->ammo;
        press(a, {&PlayerInput::punch});
        ASSERT_EQ(a.hero->status, HeroWeaponBlow);
        ASSERT_FALSE(a.hero->weaponThrow);
        a.step(7);
        const ClipInfo& before = clipOf(a, ClipWeaponBlow1 + a.hero->weaponAnim);
        ASSERT_LT(before.runTime, before.hitTime) << c.type;
        test::LogCapture log;
        press(a, {&PlayerInput::kick});
        EXPECT_EQ(a.hero->weaponThrow, c.throws) << c.type;
        EXPECT_EQ(log.count("hero max throws the weapon: kick 0.100 s after punch"), c.throws ? 1u : 0u)
            << c.type << log.text();
        if (c.throws) {
            EXPECT_EQ(a.hero->weaponAnim, 0);
            EXPECT_EQ(a.hero->ammo, ammo) << c.type;
        }
        a.step(200);
        EXPECT_EQ(a.hero->heldWeapon, c.throws ? -1 : c.type);
    }

    ComboArena a({}, {}, ComboArena::heroArenaOptions());
    a.stage.services.context.gameplayChanges.weaponThrowWindow = 0.2f;
    a.settle();
    arm(a, 0);
    press(a, {&PlayerInput::kick});
    ASSERT_GE(a.hero->combo, 0);
    a.step(7);
    test::LogCapture log;
    press(a, {&PlayerInput::punch});
    EXPECT_EQ(log.count("hero max throws the weapon: punch 0.100 s after kick"), 1u) << log.text();
    EXPECT_EQ(a.hero->status, HeroWeaponBlow);
    EXPECT_TRUE(a.hero->weaponThrow);
    a.step(200);
    EXPECT_EQ(a.hero->heldWeapon, -1);
}

// The automatic gun: while punch is held and ammo lasts, its clip goes back to the hit time past
// 0.22 s and spends one ammo; letting punch go jumps it to its endHit. While the hero still turns
// toward where he is steered the burst repeats only past the endHit, and never jumps.
TEST(HeroWeaponBlow, TheAutomaticGunRepeatsWhilePunchIsHeld) {
    struct Case {
        bool letGo;    // punch let go after the first repeat
        bool settled;  // the facing is where the hero is steered
        int ammo;
    };
    for (const Case& c : {Case{false, true, 3}, Case{true, true, 20}, Case{false, false, 3}}) {
        ComboArena a({}, {}, ComboArena::heroArenaOptions());
        a.settle();
        arm(a, 6, c.ammo);
        a.input.punch = true;
        a.step();
        ASSERT_EQ(a.hero->status, HeroWeaponBlow);
        ASSERT_EQ(a.hero->weaponAnim, a.hero->weaponAnimFor(6));
        ClipInfo& clip = a.hero->clipInfo(a.hero->clipIds[ClipWeaponBlow1 + a.hero->weaponAnim]);
        ASSERT_LT(clip.hitTime, 0.22f);
        clip.endHit = 0.3f;  // a hit window reaching past 0.22 s, so that letting go has a way to jump
        int repeats = 0;
        bool jumped = false;  // the clip went straight to its endHit
        for (int i = 0; i < 400 && a.hero->status == HeroWeaponBlow; ++i) {
            const float t = clip.runTime;
            const int ammo = a.hero->ammo;
            if (c.letGo && repeats == 1) {
                a.input.punch = false;
            }
            if (!c.settled) {
                a.hero->wantedFacing = a.hero->facing + 1.0f;
            }
            a.step();
            if (a.hero->status != HeroWeaponBlow) {
                break;
            }
            if (clip.runTime < t) {
                ++repeats;
                EXPECT_FLOAT_EQ(clip.runTime, clip.hitTime);
                EXPECT_GE(ammo - a.hero->ammo, 1);
                EXPECT_GT(t + a.world().worldDt, c.settled ? 0.22f : clip.endHit);
            } else if (t < clip.endHit && clip.runTime == clip.endHit) {
                jumped = true;
                EXPECT_GT(t + a.world().worldDt, 0.22f);
            }
        }
        EXPECT_EQ(a.hero->status, HeroWaiting);
        EXPECT_EQ(jumped, c.settled) << c.letGo;
        if (c.letGo) {
            EXPECT_EQ(repeats, 1);
            EXPECT_GT(a.hero->ammo, 0);
        } else {
            EXPECT_GE(repeats, 1);
            EXPECT_LE(repeats, 3);
            EXPECT_LE(a.hero->ammo, 0);
        }
    }
}

// A script's hand-over takes a lying weapon of the type asked into the hand, without a clip or a
// status change, and nothing while the hand holds one. "weaponAnims" lists that name no clip of
// the type keep the built-in clips.
TEST(HeroItems, AScriptHandsOverALyingWeaponToEmptyHandsOnly) {
    struct Case {
        int lying;
        int asked;
        bool armed;
        bool takes;
    };
    const Case cases[] = {{3, 3, false, true}, {3, -1, false, true}, {3, 5, false, false}, {3, 3, true, false}};
    for (const Case& c : cases) {
        ComboArena a({}, {}, ComboArena::heroArenaOptions());
        a.settle();
        if (c.armed) {
            arm(a, 0);
        }
        lay(a, c.lying, 9);
        const int status = a.hero->status;
        a.hero->takeWeaponNear(c.asked);
        EXPECT_EQ(weapon(a, 9)->state == WeaponHeld, c.takes) << c.asked;
        EXPECT_EQ(a.hero->heldWeapon, c.takes ? 3 : c.armed ? 0 : -1);
        EXPECT_EQ(a.hero->status, status);
        if (c.takes) {
            EXPECT_EQ(a.hero->takenWeapon, 9);
            EXPECT_FLOAT_EQ(a.hero->weaponLength, kWeaponTypes[3].length);
            EXPECT_EQ(a.hero->ammo, kWeaponTypes[3].ammo);
        }
    }
    for (const json& list : {json::array({9}), json::array()}) {
        ComboArena a(
            {}, [&](CharacterDef& d) { d.hero["weaponAnims"] = list; }, ComboArena::heroArenaOptions());
        a.settle();
        arm(a, 5);
        press(a, {&PlayerInput::punch});
        EXPECT_EQ(a.hero->weaponAnim, 3) << list.dump();
        EXPECT_EQ(a.hero->weaponAnimFor(6), 4) << list.dump();
    }
}

}  // namespace
}  // namespace vexa::gameplay
