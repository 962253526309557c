// An enemy's weapon in hand on the arena stage: each type is drawn so that the point the enemy
// strikes with (a melee weapon's tip) or fires from (a gun's muzzle, before its lift) lies at the
// drawn weapon's end, a few centimetres off for the grip's own offset in the palm.
#include "enemy_arena.h"

#include "support/stage/held_weapon.h"

#include <gtest/gtest.h>

namespace vexa::gameplay {
namespace {

TEST(EnemyHeldWeapon, TheTipAndTheMuzzleLieAtTheDrawnWeaponsEnd) {
    struct Case {
        int type;
        Vec3 from;  // the point in the right hand's frame, as a share of the weapon's length
        Vec3 off;   // and a fixed offset (m)
    };
    for (const Case c : {Case{0, {0, 0, 1}, {}}, Case{1, {0, 0, 1}, {}}, Case{2, {0, 0, 1}, {}}, Case{3, {0, 0, 1}, {}},
                         Case{4, {0, 0, 1}, {}}, Case{8, {0, 0, 1}, {}}, Case{6, {1, 0, 0}, {0, -0.03f, 0}},
                         Case{7, {1, 0, 0}, {0, -0.03f, 0}}}) {
        EnemyArena arena;
        EXPECT_TRUE(arena.stage->weapons.load(arena.stage.services.context, arena.world()));
        Enemy& e = arena.add({-2.0f, 0.0f, 0.0f});
        arena.step(1);
        arena.stage->weapons.add(c.type, 30, {e.pelvisPosition.x, 0.0f, e.pelvisPosition.z});
        e.grabWeapon({c.type}, false);
        ASSERT_EQ(e.heldWeapon, c.type);
        for (int i = 0; i < 40; ++i) {
            arena.step(1);
            const Vec3 from = e.nodeWorldMatrix(e.rHandBone).transformPoint(c.from * e.weaponLength + c.off);
            Vec3 end;
            ASSERT_TRUE(test::drawnWeaponEnd(arena.stage->weapons, e, c.type, &end)) << c.type;
            end.y -= e.drawLift;
            EXPECT_LT((from - end).length(), 0.06f) << "type " << c.type << " step " << i;
        }
    }
}

}  // namespace
}  // namespace vexa::gameplay
