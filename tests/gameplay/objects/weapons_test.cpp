// Weapons: finding and pointing out lying items, taking and releasing them, the uses and the
// expiry, a throw's flight and fall, the removal order and the draw's ring and glow.
#include "gameplay/objects/prop.h"
#include "pickups_fixture.h"

#include <cmath>

namespace vexa::test {
namespace {

using namespace vexa::gameplay;

// Puts weapon items into a run's list through the Pickups fixture, moves them between lying, held,
// flying, falling and vanishing, and reads their fields back after a set number of steps. An item
// is laid by add under a caller's id, and take and release then look it up by that id. Flight,
// landing, ageing and removal happen in stepWeapons, so a test that expects them has to step
// first. SetUp resets the prop hit index because it lives outside the fixture and would otherwise
// carry over from one test to the next.
struct WeaponsTest : ::testing::Test {
    void SetUp() override { resetPropHitIndex(); }
};

// The item laid last, made to fly from at toward angle as if thrower had thrown it.
WeaponItem& flying(Pickups& p, int type, const Vec3& at, float angle, Character* thrower) {
    // The id is 50 for whatever is laid here. The item must be accepted by add, or back() would
    // pick an earlier one.
    p.run->weapons.add(type, 50, at);
    WeaponItem& item = p.run->weapons.items.back();
    item.state = WeaponFlying;
    item.heading = angle;
    item.spin = 1.5708f;
    // Heading 0 gives (0, 0, -1), 1.5708 gives about (-1, 0, 0) and -1.5708 about (1, 0, 0).
    item.throwDir = {-std::sin(angle), 0.0f, -std::cos(angle)};
    item.holder = thrower;
    return item;
}

// The item is 1.6 away on the floor plane but sqrt(1.6² + 0.2²) = 1.612 in space. That small
// difference puts it out of reach for findWeapon while nearestWeapon still answers.
TEST_F(WeaponsTest, FindCountsHeightNearestDoesNot) {
    Pickups p;
    p.run->weapons.add(5, 9, {1.6f, 0.2f, 0.0f});
    WeaponInfo info;
    info.type = -7;
    EXPECT_EQ(p.run->findWeapon({0, 0, 0}, &info, -1), -1);
    EXPECT_EQ(info.type, -7);  // untouched
    Vec3 where;
    EXPECT_EQ(p.run->nearestWeapon({0, 0, 0}, &where), 5);  // the type, not the id
    EXPECT_EQ(where.x, 1.6f);
    p.run->weapons.add(3, 11, {0.5f, 0.0f, 0.5f});
    // The last argument narrows the search to one type: the near item is type 3 and is passed
    // over, and the type 5 item is still too far off.
    EXPECT_EQ(p.run->findWeapon({0, 0, 0}, &info, 5), -1);
    EXPECT_EQ(p.run->findWeapon({0, 0, 0}, &info, 3), 11);
    EXPECT_EQ(info.type, 3);
    EXPECT_EQ(info.ammo, 0);
    EXPECT_FLOAT_EQ(info.length, 0.3f);
    // The query is 2.8 above the type 5 item but only 0.14 from it on the floor plane. The type 3
    // item is about 1.26 away there, so type 5 wins.
    EXPECT_EQ(p.run->nearestWeapon({1.7f, 3.0f, 0.1f}, &where), 5);
    EXPECT_EQ(p.run->nearestWeapon({0.4f, 0.0f, 0.6f}, &where), 3);
}

TEST_F(WeaponsTest, AddKeepsTypesTheCapAndTheTable) {
    Pickups p;
    Weapons& w = p.run->weapons;
    // Types run from 0 to 8, so 9 and -1 are the first values outside each end and add nothing.
    w.add(9, 1, {});
    w.add(-1, 1, {});
    EXPECT_TRUE(w.items.empty());
    // One more than the list holds: the add for i = 100 is dropped, and the hundred before it
    // stay.
    for (int i = 0; i < 101; ++i) {
        w.add(i % 9, i, {});
    }
    EXPECT_EQ(w.items.size(), 100u);
    // The first nine items were laid with type i % 9 = i, so the index here is also the type.
    EXPECT_EQ(w.items[6].ammo, 150);
    EXPECT_EQ(w.items[5].ammo, 4);
    EXPECT_EQ(w.items[7].ammo, 6);
    EXPECT_EQ(w.items[0].usesLeft, 3);
    // A laid item starts at 120, while one dropped from a hand counts up from 0. This is what
    // keeps laid items from expiring.
    EXPECT_EQ(w.items[0].lyingTime, 120.0f);
    EXPECT_TRUE(w.items[0].marked);
    for (int t = 0; t < kWeaponTypeCount; ++t) {
        EXPECT_GE(w.typeNodes[t], 0) << t;
    }
}

TEST_F(WeaponsTest, TakingAnIdTwiceAnswersOneThenZero) {
    Pickups p;
    p.run->weapons.add(6, 7, {1, 0, 0});
    WeaponInfo info;
    EXPECT_EQ(p.run->takeWeapon(7, p.hero(), "rHand", &info), 1);
    EXPECT_EQ(info.type, 6);
    EXPECT_EQ(info.ammo, 150);
    EXPECT_FLOAT_EQ(info.length, 0.44f);
    // The id is still in the list but the item is held, so it can't be taken again. Id 8 was never
    // laid and gets the same answer.
    EXPECT_EQ(p.run->takeWeapon(7, p.hero(), "rHand", &info), 0);
    EXPECT_EQ(p.run->takeWeapon(8, p.hero(), "rHand", &info), 0);
    const WeaponItem& item = p.run->weapons.items[0];
    EXPECT_EQ(item.state, WeaponHeld);
    EXPECT_EQ(item.holderBone, p.hero().boneIndex("rHand"));
    EXPECT_FALSE(item.marked);
    // The query is the very spot where the item lay, so only its held state can hide it from both
    // searches.
    EXPECT_EQ(p.run->findWeapon({1, 0, 0}, &info, -1), -1);
    EXPECT_EQ(p.run->nearestWeapon({1, 0, 0}, nullptr), -1);
}

TEST_F(WeaponsTest, TheThirdDropOrFallVanishes) {
    // The second argument of releaseWeapon chooses the way out of the hand: 0 drops the item and 2
    // lets it fall. Both cost one use.
    for (const int how : {0, 2}) {
        Pickups p;
        LogCapture log;
        p.run->weapons.add(0, 4, {1, 0, 0});
        const WeaponItem& item = p.run->weapons.items[0];
        for (int use = 1; use <= 3; ++use) {
            ASSERT_EQ(p.run->takeWeapon(4, p.hero(), "rHand", nullptr), 1);
            p.run->releaseWeapon(4, how, 0.5f, 2, &p.hero());
            // The ammo comes back from the holder: the 2 passed to releaseWeapon replaces what the
            // item had.
            EXPECT_EQ(item.ammo, 2);
            p.stepWeapons(200);  // a fall lands well within 2.5 s
            // After the third release the item has left the list during the steps, so the
            // reference must not be read any more.
            if (use < 3) {
                EXPECT_EQ(item.state, WeaponLying) << how << " " << use;
                EXPECT_EQ(item.usesLeft, 3 - use);
                EXPECT_TRUE(item.marked);
            }
        }
        EXPECT_TRUE(p.run->weapons.items.empty()) << how;
        EXPECT_TRUE(log.contains(how == 0 ? "weapon 4 (type 0) dropped" : "weapon 4 (type 0) falls"));
    }
}

TEST_F(WeaponsTest, ADroppedWeaponExpiresALaidOneNever) {
    Pickups p;
    Weapons& w = p.run->weapons;
    w.add(1, 1, {3, 0, 1});
    w.add(2, 2, {4, 0, 1});
    ASSERT_EQ(p.run->takeWeapon(2, p.hero(), "rHand", nullptr), 1);
    p.run->releaseWeapon(2, 0, 0.0f, 0, &p.hero());
    // The dropped item is still lying after 119 one-second steps. Two more carry it past 120, and
    // one further step is longer than the vanishing takes.
    p.stepWeapons(119, 1.0f);
    ASSERT_EQ(w.items.size(), 2u);
    EXPECT_EQ(w.items[1].state, WeaponLying);
    EXPECT_NEAR(w.items[1].pos.y, 0.15f, 1e-5f);  // it fell to the floor's top + 0.15
    p.stepWeapons(2, 1.0f);
    EXPECT_EQ(w.items[1].state, WeaponVanishing);
    p.stepWeapons(1, 1.0f);
    ASSERT_EQ(w.items.size(), 1u);
    EXPECT_EQ(w.items[0].id, 1);
    p.stepWeapons(1000, 1.0f);
    EXPECT_EQ(w.items.size(), 1u);
    EXPECT_EQ(w.items[0].state, WeaponLying);
}

TEST_F(WeaponsTest, AThrowSparesItsThrowerAndHitsTheNext) {
    Pickups p;
    p.run.services.context.gameplayChanges.shotLifeBar = true;
    StruckHero& thrower = p.addHero({3, 1, 0});
    WeaponItem& item = flying(p, 4, {3, 1, 0}, 1.5708f, &thrower);  // toward -x
    // The item starts at the thrower's own position, so these steps would strike him if he weren't
    // spared. The enemy joins afterwards, half a unit along the path.
    p.stepWeapons(3);
    EXPECT_TRUE(thrower.blows.empty());
    EXPECT_EQ(item.state, WeaponFlying);
    StruckEnemy& enemy = p.addEnemy({2.5f, 0, 0});
    p.stepWeapons(1);
    EXPECT_TRUE(thrower.blows.empty());
    ASSERT_EQ(enemy.blows.size(), 1u);
    const Blow& blow = enemy.blows[0];
    EXPECT_EQ(blow.power, 10);
    EXPECT_EQ(blow.blowId, 0);
    EXPECT_TRUE(blow.blood);  // the sword cuts
    EXPECT_EQ(blow.facing, 1.5708f);
    EXPECT_EQ(item.state, WeaponFalling);
    EXPECT_EQ(enemy.lifeBarX, 160);  // under the thrower's panel
    p.stepWeapons(200);
    EXPECT_EQ(item.state, WeaponLying);
    // flying() sets the state directly and never calls releaseWeapon, so the use is taken off
    // between the strike and the landing: 3 becomes 2.
    EXPECT_EQ(item.usesLeft, 2);
    EXPECT_EQ(item.holder, nullptr);
}

TEST_F(WeaponsTest, AThrowFallsAtAnUnbreakableProp) {
    Pickups p(true);
    StruckEnemy& thrower = p.addEnemy({6, 0.5f, -3});
    WeaponItem& item = flying(p, 0, {6, 0.5f, -3}, 0.0f, &thrower);  // toward -z, the block
    int steps = 0;
    // The cap of 100 steps ends the loop if the block is missed, so the test fails instead of
    // hanging.
    while (item.state == WeaponFlying && steps < 100) {
        p.stepWeapons(1);
        ++steps;
    }
    EXPECT_EQ(item.state, WeaponFalling);
    EXPECT_GT(steps, 5);
    EXPECT_GT(item.pos.z, -4.4f);  // at the block's side
    EXPECT_TRUE(thrower.blows.empty());
    EXPECT_FALSE(p.run->props[3].broken);
}

TEST_F(WeaponsTest, AThrowInTheOpenVanishesAfterThreeSeconds) {
    Pickups p;
    WeaponItem& item = flying(p, 0, {-3, 1, 0}, -1.5708f, nullptr);  // along the street, short of its end wall
    // 20 steps of 0.125 make 2.5 s, and four more make 3.0 s. The step is exact in binary, so the
    // sum reaches 3 without rounding.
    p.stepWeapons(20, 0.125f);
    EXPECT_EQ(item.state, WeaponFlying) << item.pos.x << " " << item.pos.y << " " << item.pos.z;
    p.stepWeapons(4, 0.125f);
    EXPECT_EQ(item.state, WeaponVanishing);
}

TEST_F(WeaponsTest, ARemovedItemsPlaceTakesTheLastSteppedNext) {
    Pickups p;
    Weapons& w = p.run->weapons;
    w.add(0, 1, {1, 0, 0});
    w.add(1, 2, {2, 0, 0});
    w.add(2, 3, {3, 0, 0});
    w.items[0].state = WeaponVanishing;
    // One step of 0.02 brings this to 0.51, which ends the vanishing and frees place 0 in the
    // middle of the pass over the list.
    w.items[0].vanishTime = 0.49f;
    w.items[2].lyingTime = 0.0f;  // dropped: it ages
    p.stepWeapons(1, 0.02f);
    ASSERT_EQ(w.items.size(), 2u);
    // Id 3 moved from the end into place 0. A pulse of 0.02 rather than 0 or 0.04 shows the move
    // neither skipped it nor stepped it twice.
    EXPECT_EQ(w.items[0].id, 3);
    EXPECT_EQ(w.items[0].pulse, 0.02f);  // stepped once, in the freed place
    EXPECT_EQ(w.items[0].lyingTime, 0.02f);
    EXPECT_EQ(w.items[1].pulse, 0.02f);
}

TEST_F(WeaponsTest, AVanishingItemRemovesItselfNotItsNamesake) {
    Pickups p;
    Weapons& w = p.run->weapons;
    w.add(0, 7, {1, 0, 0});
    w.add(1, 7, {2, 0, 0});
    ASSERT_EQ(p.run->takeWeapon(7, p.hero(), "rHand", nullptr), 1);  // the first, into the hand
    // Both items carry id 7, and the held one comes first. A removal that searched by id would
    // delete the weapon in the hand.
    w.items[1].state = WeaponVanishing;
    w.items[1].vanishTime = 0.49f;
    p.stepWeapons(1, 0.02f);
    ASSERT_EQ(w.items.size(), 1u);
    EXPECT_EQ(w.items[0].type, 0);
    EXPECT_EQ(w.items[0].state, WeaponHeld);
    EXPECT_EQ(w.items[0].holder, &p.hero());
}

TEST_F(WeaponsTest, ReleasingMovesOnlyTheHeldNamesake) {
    Pickups p;
    Weapons& w = p.run->weapons;
    w.add(0, 7, {1, 0, 0});
    w.add(1, 7, {5, 0, 2});
    ASSERT_EQ(p.run->takeWeapon(7, p.hero(), "rHand", nullptr), 1);
    p.run->releaseWeapon(7, 0, 0.0f, 0, &p.hero());
    EXPECT_EQ(w.items[0].state, WeaponLying);
    EXPECT_EQ(w.items[0].usesLeft, 2);
    EXPECT_EQ(w.items[1].pos.x, 5.0f);  // the lying one stays where it lay
    EXPECT_EQ(w.items[1].pos.z, 2.0f);
    EXPECT_EQ(w.items[1].usesLeft, 3);
    // m[12] is the x translation: the type's rest offset plus the item's own x of 5, so the matrix
    // wasn't moved either.
    EXPECT_EQ(w.items[1].transform.m[12], w.typeRest[1].m[12] + 5.0f);
}

TEST_F(WeaponsTest, ADeadHoldersWeaponFalls) {
    Pickups p;
    p.run->weapons.add(8, 3, {1, 0, 0});
    ASSERT_EQ(p.run->takeWeapon(3, p.hero(), "rHand", nullptr), 1);
    p.run->weapons.dropFromCorpse(&p.hero());
    const WeaponItem& item = p.run->weapons.items[0];
    EXPECT_EQ(item.state, WeaponFalling);
    // The link to the dead holder is cleared at once, before any step, so nothing follows the
    // corpse.
    EXPECT_EQ(item.holder, nullptr);
    EXPECT_EQ(item.spin, 3.1416f);
    EXPECT_GT(item.pos.y, 0.3f);  // from the hand
}

TEST_F(WeaponsTest, LyingItemsShowTheRingAndGlow) {
    Pickups p;
    Weapons& w = p.run->weapons;
    w.add(3, 1, {2, 0, 1});
    p.stepWeapons(24, 0.0125f);  // a pulse of 0.3 s
    render::RenderWorld& out = p.run.services.renderWorld;
    // Empties the world first, so that the counts below come from this one draw.
    out.clear();
    w.draw(out);
    int highlighted = 0, ring = 0;
    for (const render::MeshInstance& instance : out.meshInstances) {
        highlighted += instance.kind == 7;
        if (instance.kind == 3) {
            ++ring;
            EXPECT_NEAR(instance.world.m[13], 0.03f, 1e-6f);
            // With a pulse of 0.3 the ring's scale is 5 * 0.3 = 1.5, and the glow's strength below
            // is 0.3 / 0.6 = 0.5.
            EXPECT_NEAR(std::fabs(instance.world.m[0]), 5.0f * w.items[0].pulse, 1e-5f);
        }
    }
    EXPECT_GT(highlighted, 0);
    EXPECT_GT(ring, 0);
    ASSERT_EQ(out.pickupPoints.size(), 1u);
    EXPECT_NEAR(out.pickupPoints[0][3], w.items[0].pulse / 0.6f, 1e-6f);
    EXPECT_EQ(out.pickupPoints[0][4], 0.0f);
    // In the hand: neither ring nor glow.
    ASSERT_EQ(p.run->takeWeapon(1, p.hero(), "rHand", nullptr), 1);
    out.clear();
    w.draw(out);
    EXPECT_TRUE(out.pickupPoints.empty());
    for (const render::MeshInstance& instance : out.meshInstances) {
        EXPECT_EQ(instance.kind, 0);
    }
}

}  // namespace
}  // namespace vexa::test
