// A scripted run on the pack's stage1 (its streets, props and weapons): max walks to the bat and takes it with a punch, breaks the
// crate with it, and throws it with punch and kick together.
#include "gameplay/characters/rotations.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/stage/stage.h"
#include "support/stage/headless_stage.h"
#include "support/stage/held_weapon.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace vexa::gameplay {
namespace {

struct WeaponRun {
    WeaponRun() : run(options()) {}
    // The pack's stage1 without its thugs: the run is the hero's alone.
    static test::HeadlessStage::Options options() {
        test::HeadlessStage::Options o;
        o.load = true;
        o.description = nlohmann::json::parse(test::readFile(test::packAssets() / "gamedata/stages/stage1.json"));
        for (nlohmann::json& checkpoint : o.description["checkpoints"]) {
            checkpoint.erase("enemies");
        }
        return o;
    }
    Hero& hero() { return *run->world.heroes[0]; }
    // Walks the pelvis to within 0.1 m of (x, z) on the floor, at most steps steps; true when there.
    bool walkTo(float x, float z, int steps = 800) {
        Hero& h = hero();
        h.inputOverride = &input;
        for (int i = 0; i < steps; ++i) {
            const float dx = x - h.pelvisPosition.x;
            const float dz = z - h.pelvisPosition.z;
            input = PlayerInput{};
            input.right = dx < -0.1f;  // the street's camera looks at the wall: right is -x
            input.left = dx > 0.1f;
            input.up = dz < -0.1f;
            input.down = dz > 0.1f;
            if (!input.right && !input.left && !input.up && !input.down) {
                run.step(20);  // stops on guard
                return true;
            }
            run.step(1);
        }
        return false;
    }
    // Presses the buttons for one step, then lets go for steps steps.
    void press(bool punch, bool kick, int steps) {
        input = PlayerInput{};
        input.punch = punch;
        input.kick = kick;
        run.step(1);
        input = PlayerInput{};
        run.step(steps);
    }
    test::HeadlessStage run;
    PlayerInput input;
};


// Every weapon taken on the pack's stage1 is drawn so that what the game strikes or fires from
// lies at its drawn end, on guard and through its first blow: a melee weapon's tip (the grip's
// +z at the weapon's length), the bazooka's muzzle (at -z) and the guns' (at +x, 3 cm below).
TEST(HeroWeaponRun, TheWeaponStrikesAndFiresFromItsDrawnEnd) {
    struct Case {
        int type;
        Vec3 from;  // the point in the grip frame, as a share of the weapon's length
        Vec3 off;   // and a fixed offset (m)
    };
    for (const Case c : {Case{0, {0, 0, 1}, {}}, Case{1, {0, 0, 1}, {}}, Case{2, {0, 0, 1}, {}}, Case{3, {0, 0, 1}, {}},
                         Case{4, {0, 0, 1}, {}}, Case{8, {0, 0, 1}, {}}, Case{5, {0, 0, -1}, {}},
                         Case{6, {1, 0, 0}, {0, -0.03f, 0}}, Case{7, {1, 0, 0}, {0, -0.03f, 0}}}) {
        WeaponRun w;
        ASSERT_TRUE(w.run.loaded);
        Stage& s = *w.run;
        Hero& h = w.hero();
        w.run.step(200);
        s.weapons.add(c.type, 500 + c.type, h.position);
        h.takeWeaponNear(c.type);
        ASSERT_EQ(h.heldWeapon, c.type);
        w.run.step(40);
        h.inputOverride = &w.input;
        int measured = 0;
        for (int i = 0; i < 30; ++i) {
            w.input = PlayerInput{};
            w.input.punch = i == 0;
            w.run.step(1);
            if (h.heldWeapon != c.type) {
                break;  // an empty gun is thrown away
            }
            const Vec3 from = h.boneMatrix(h.rHandBone).transformPoint(c.from * h.weaponLength + c.off);
            Vec3 end;
            ASSERT_TRUE(test::drawnWeaponEnd(s.weapons, h, c.type, &end)) << c.type;
            end.y -= h.drawLift;  // the drawn model's lift over the feet, which the blows do not see
            EXPECT_LT((from - end).length(), 0.04f) << "type " << c.type << " step " << i;
            ++measured;
        }
        EXPECT_GE(measured, 10) << c.type;
    }
}

// A hero's gun fires the way he faces, whichever way that is: every shot of a blow (the
// machine gun's burst while punch is held) leaves level and within 15 degrees of his facing,
// and none of them strikes the hero himself.
TEST(HeroWeaponRun, AGunFiresAlongTheFacingAndMissesItsShooter) {
    constexpr float kDegree = 0.0174533f;
    for (const int type : {5, 6, 7}) {
        for (const bool turnRound : {false, true}) {
            WeaponRun w;
            ASSERT_TRUE(w.run.loaded);
            Stage& s = *w.run;
            Hero& h = w.hero();
            w.run.step(200);
            s.weapons.add(type, 500 + type, h.position);
            h.takeWeaponNear(type);
            ASSERT_EQ(h.heldWeapon, type);
            h.inputOverride = &w.input;
            const float facingBefore = h.facing;
            if (turnRound) {
                w.input.right = true;  // a few steps the other way (-x) turn him round
                w.run.step(40);
            }
            w.input = PlayerInput{};
            w.run.step(60);  // settled on guard
            if (turnRound) {
                ASSERT_GT(std::fabs(std::remainder(h.facing - facingBefore, 6.2831853f)), 2.5f) << type;
            }
            const int life = h.life;
            int fired = 0;
            int lastSerial = 0;
            for (const Shot& shot : s.weapons.shots) {
                lastSerial = std::max(lastSerial, shot.serial);
            }
            for (int i = 0; i < 120; ++i) {
                w.input = PlayerInput{};
                w.input.punch = i < 90;  // held: the machine gun keeps firing
                w.run.step(1);
                const Vec3 forward{-std::sin(h.facing), 0.0f, -std::cos(h.facing)};
                for (const Shot& shot : s.weapons.shots) {
                    if (shot.serial <= lastSerial) {
                        continue;
                    }
                    lastSerial = shot.serial;
                    ++fired;
                    // The mesh's +x is the aim before the machine gun's spread.
                    const Vec3 d{shot.orientation.m[0], shot.orientation.m[1], shot.orientation.m[2]};
                    const float across = d.x * forward.z - d.z * forward.x;
                    const float along = d.x * forward.x + d.z * forward.z;
                    const std::string where = "type " + std::to_string(type) + (turnRound ? " turned" : "") +
                                              " shot " + std::to_string(fired);
                    EXPECT_LT(std::fabs(std::atan2(across, along)), 15.0f * kDegree) << where;
                    EXPECT_LT(std::fabs(std::asin(std::clamp(d.y, -1.0f, 1.0f))), 12.0f * kDegree) << where;
                }
                if (h.heldWeapon != type) {
                    break;  // an empty gun is thrown away
                }
            }
            w.run.step(120);  // the shots fly out
            EXPECT_GE(fired, type == 6 ? 3 : 1) << type;
            EXPECT_EQ(h.life, life) << "type " << type << (turnRound ? " turned" : "");
        }
    }
}

TEST(HeroWeaponRun, TheBatIsTakenBreaksTheCrateAndIsThrown) {
    WeaponRun w;
    ASSERT_TRUE(w.run.loaded);
    Stage& s = *w.run;
    Hero& h = w.hero();
    w.run.step(200);
    // The bat lies at (6, 0, 2): a punch 0.3 m from it takes it.
    ASSERT_TRUE(w.walkTo(6.3f, 2.0f));
    w.press(true, false, 80);
    ASSERT_EQ(h.heldWeapon, 0);
    // The crate at (10, 0, -3), life 10: two swings of the bat (power 8) break it.
    const Prop& crate = s.props[0];
    ASSERT_EQ(crate.life, 10);
    ASSERT_TRUE(w.walkTo(10.0f, -1.3f));
    w.input = PlayerInput{};
    w.input.up = true;  // into the crate, facing it
    w.run.step(40);
    w.input = PlayerInput{};
    w.run.step(30);
    int swings = 0;
    while (!crate.broken && swings < 4) {
        w.press(true, false, 60);
        ++swings;
    }
    EXPECT_TRUE(crate.broken);
    EXPECT_EQ(swings, 2);
    EXPECT_EQ(h.heldWeapon, 0);
    // Punch and kick together throw it: it leaves the hand and flies or falls, spinning about its
    // own x, which lies across the bat: it tumbles end over end.
    w.press(true, true, 0);
    int spinning = 0;
    for (int i = 0; i < 30; ++i) {
        w.run.step(1);
        for (const WeaponItem& item : s.weapons.items) {
            if (item.id != 0 || (item.state != WeaponFlying && item.state != WeaponFalling)) {
                continue;
            }
            Vec3 end;
            ASSERT_TRUE(test::drawnWeaponEnd(s.weapons, h, 0, &end));
            const Vec3 along = end - translationOf(item.transform);
            const Vec3 axis{item.transform.m[0], item.transform.m[1], item.transform.m[2]};
            EXPECT_GT(along.length(), 0.5f);
            EXPECT_LT(std::fabs(along.x * axis.x + along.y * axis.y + along.z * axis.z), 0.05f * along.length());
            ++spinning;
        }
    }
    EXPECT_EQ(h.heldWeapon, -1);
    EXPECT_GT(spinning, 0);
}

}  // namespace
}  // namespace vexa::gameplay
