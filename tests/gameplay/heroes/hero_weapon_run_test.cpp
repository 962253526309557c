// A scripted run on the pack's stage1 (its streets, props and weapons): max walks to the bat and takes it with a punch, breaks the
// crate with it, and throws it with punch and kick together.
#include "gameplay/heroes/hero.h"
#include "gameplay/stage/stage.h"
#include "support/stage/headless_stage.h"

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
    // Punch and kick together throw it: it leaves the hand and flies or falls.
    w.press(true, true, 30);
    EXPECT_EQ(h.heldWeapon, -1);
    bool thrown = false;
    for (const WeaponItem& item : s.weapons.items) {
        thrown |= item.id == 0 && (item.state == WeaponFlying || item.state == WeaponFalling);
    }
    EXPECT_TRUE(thrown);
}

}  // namespace
}  // namespace vexa::gameplay
