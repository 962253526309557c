// A scripted run on the pack's stage1 (its streets, props and weapons): max walks to the bat and takes it with a punch, breaks the
// crate with it, and throws it with punch and kick together.
#include "gameplay/characters/rotations.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/stage/stage.h"
#include "support/stage/headless_stage.h"
#include "support/stage/held_weapon.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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
