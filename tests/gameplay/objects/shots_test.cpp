// Shots: their speeds, the bomb's bounces and fuse, the bullets' sparks and ricochet sounds,
// the missiles' orientation and blast, the cap and the draw's trail records.
#include "gameplay/objects/prop.h"
#include "pickups_fixture.h"

#include <cmath>
#include <cstring>

namespace vexa::test {
namespace {

using namespace vexa::gameplay;

// Fires shots through the stage and steps the weapons to check how each type flies, what it hits
// and what it leaves behind. fireShot appends to weapons.shots, stepWeapons moves the shots and
// takes out those that have ended, and the results are read from the sounds, the log, the spark
// emitter and the blows recorded by the struck enemies and heroes. The prop hit index is reset
// before each test, since it is not part of the Pickups made there. Unless a test passes its own,
// a step is 0.0125 s long.
struct ShotsTest : ::testing::Test {
    void SetUp() override { resetPropHitIndex(); }
};

// Turns a direction by the matrix's upper 3x3 part. The matrix is stored by columns, so m[0],
// m[1], m[2] are where the x axis goes; the translation in m[12] to m[14] is left out on purpose.
Vec3 along(const Mat4& m, const Vec3& v) {
    return {m.m[0] * v.x + m.m[4] * v.y + m.m[8] * v.z, m.m[1] * v.x + m.m[5] * v.y + m.m[9] * v.z,
            m.m[2] * v.x + m.m[6] * v.y + m.m[10] * v.z};
}

int sparks(Pickups& p) { return fx::ParticleEmitter::count(p.run->weapons.sparks.get()); }

TEST_F(ShotsTest, OneReferenceStepMovesEachTypeItsSpeed) {
    // Metres per reference step, indexed by the shot's type.
    const float speeds[4] = {0.15f, 0.18f, 0.18f, 0.07f};
    for (int type = 0; type < 4; ++type) {
        Pickups p;
        const Vec3 from{3, 1.5f, 0};
        // The direction has length 2 to show that it is normalised: if it were not, the shot would
        // go twice as far.
        p.run->fireShot(type, from, {2, 0, 0}, 0.0f, -1);
        ASSERT_EQ(p.run->weapons.shots.size(), 1u);
        const Vec3 dir = p.run->weapons.shots[0].dir;
        if (type == ShotMachineGun) {
            EXPECT_NE(dir.lengthSquared(), 1.0f);  // the spread is not normalised
        } else {
            EXPECT_EQ(dir.x, 1.0f);
        }
        p.stepWeapons(1);
        const Vec3 moved = p.run->weapons.shots[0].pos - from;
        // The length of dir is part of the expected distance because the machine gun's spread
        // leaves it off 1; for the others the factor is 1.
        EXPECT_NEAR(moved.length(), speeds[type] * dir.length(), 1e-5f) << type;
    }
}

TEST_F(ShotsTest, ABombBouncesOffAWallAndTheGroundAndGoesOffAtThreeSeconds) {
    Pickups p;
    LogCapture log;
    Weapons& w = p.run->weapons;
    // One step of 0.07 would take it to z = 6.02, past the wall. It turns back with 0.6 of its
    // speed instead.
    w.fire(ShotBomb, {3, 1, 5.95f}, {0, 0, 1}, 0.0f, -1);  // into the wall at z = 6
    p.stepWeapons(1);
    // This reference points into the vector and holds only while no shot is added or removed; its
    // last use is the age reset below.
    Shot& bomb = w.shots[0];
    EXPECT_FLOAT_EQ(bomb.dir.z, -0.6f);
    EXPECT_EQ(bomb.pos.z, 5.95f);  // it did not move through
    EXPECT_EQ(p.sounds("hbulletwall3.wav"), 1);
    bomb.pos = {3, 0.05f, 0};
    bomb.dir = {0, -1, 0};
    p.stepWeapons(1);
    // The order within the step shows in the numbers: the fall of 1 turns into a rise of 0.6, the
    // bomb moves from height 0.06 by 0.07 * 0.6 to 0.102, and only then does gravity take 0.015
    // off the speed, leaving 0.585.
    EXPECT_FLOAT_EQ(bomb.dir.y, 0.6f - 1.2f * 0.0125f);
    EXPECT_FLOAT_EQ(bomb.pos.y, 0.06f + 0.07f * 0.6f);
    EXPECT_EQ(p.sounds("hbulletwall3.wav"), 2);
    bomb.age = 0.0f;
    // 23 steps make 2.875 s and the 24th makes 3 s. 0.125 has an exact binary form, so the sum
    // meets the limit without rounding.
    p.stepWeapons(23, 0.125f);
    ASSERT_EQ(w.shots.size(), 1u);
    EXPECT_FALSE(log.contains("explosion at"));
    p.stepWeapons(1, 0.125f);
    EXPECT_TRUE(w.shots.empty());
    EXPECT_TRUE(log.contains("explosion at"));
}

TEST_F(ShotsTest, BulletsSparkOnlyOnSolidHits) {
    struct Case {
        const char* what;
        Vec3 from;
        Vec3 dir;
        bool enemy;
        float dt;
        // The step in which the shot has to end: it must still be there one step earlier. 24 steps
        // of 0.125 s are the full 3 s in the air.
        int steps;
        int sparks;
    };
    const Case cases[] = {
        {"an enemy", {3, 1, 0}, {1, 0, 0}, true, 0.0125f, 1, 0},
        {"a wall", {3, 1, 5.9f}, {0, 0, 1}, false, 0.0125f, 1, 3},
        {"the ground", {3, 0.1f, 0}, {1, -1, 0}, false, 0.0125f, 1, 3},
        {"an unbreakable prop", {6, 0.5f, -4.3f}, {0, 0, -1}, false, 0.0125f, 1, 3},
        {"the air for 3 s", {3, 1, 0}, {0, 1, 0}, false, 0.125f, 24, 3},
    };
    for (const Case& c : cases) {
        Pickups p(true);
        if (c.enemy) {
            p.addEnemy({3.2f, 0, 0});
        }
        p.run->fireShot(ShotPistol, c.from, c.dir, 0.0f, -1);
        // Copied before the last step, which removes the shot.
        const Vec3 d = p.run->weapons.shots[0].dir;
        p.stepWeapons(c.steps - 1, c.dt);
        ASSERT_EQ(p.run->weapons.shots.size(), 1u) << c.what;
        p.stepWeapons(1, c.dt);
        EXPECT_TRUE(p.run->weapons.shots.empty()) << c.what;
        EXPECT_EQ(sparks(p), c.sparks) << c.what;
        // Either of two sounds may be played, so their counts are added: one for a hit with
        // sparks, none for the enemy.
        EXPECT_EQ(p.sounds("hbulletwall1.wav") + p.sounds("hbulletwall2.wav"), c.sparks ? 1 : 0) << c.what;
        if (c.sparks) {
            // The sparks' axis is the flight with x and z reversed and y kept, whichever surface
            // was hit. The shot along +z at the wall gives (0, 0, -1).
            const Vec3 reflected = Vec3{-d.x, d.y, -d.z}.normalized();
            const Vec3 axis = p.run->weapons.sparks->direction;
            EXPECT_NEAR(axis.x, reflected.x, 1e-5f) << c.what;
            EXPECT_NEAR(axis.y, reflected.y, 1e-5f) << c.what;
            EXPECT_NEAR(axis.z, reflected.z, 1e-5f) << c.what;
        }
    }
}

TEST_F(ShotsTest, BulletsStrikeEveryCharacterWithAFreshId) {
    Pickups p;
    StruckEnemy& enemy = p.addEnemy({3.2f, 0, 0});
    StruckHero& hero = p.addHero({3.2f, 0, 0});
    // Both stand on the same spot, and the one bullet reaches both in the same step. The 1.0
    // passed here comes back as the blow's facing.
    p.run->fireShot(ShotMachineGun, {3, 1, 0}, {1, 0, 0}, 1.0f, 0);
    p.stepWeapons(1);
    ASSERT_EQ(enemy.blows.size(), 1u);
    ASSERT_EQ(hero.blows.size(), 1u);
    const Blow& blow = enemy.blows[0];
    EXPECT_EQ(blow.power, 6);
    EXPECT_TRUE(blow.blood);
    EXPECT_EQ(blow.facing, 1.0f);
    // Bullet ids stay below 1000, apart from the missile's 1999 and 1998.
    EXPECT_LT(blow.blowId, 1000);
}

TEST_F(ShotsTest, TheMissilesMeshFacesItsFlight) {
    struct Case {
        Vec3 dir;
        Vec3 facing;
    };
    const float r = std::sqrt(0.5f);
    // The second row points against the mesh's own x axis, where a cross product with that axis is
    // zero and gives no axis to turn about.
    const Case cases[] = {{{1, 0, 0}, {1, 0, 0}}, {{-3, 0, 0}, {-1, 0, 0}}, {{0, 1, 1}, {0, r, r}}, {{0, 0, -1}, {0, 0, -1}}};
    for (const Case& c : cases) {
        Pickups p;
        p.run->fireShot(ShotMissile, {3, 1.5f, 0}, c.dir, 0.0f, -1);
        const Mat4& o = p.run->weapons.shots[0].orientation;
        const Mat4 identity;
        if (c.dir.x == 1.0f) {
            EXPECT_EQ(std::memcmp(&o, &identity, sizeof o), 0);  // exactly the identity
        }
        render::RenderWorld& out = p.run.services.renderWorld;
        // Emptied first, so that instance 0 is the missile's.
        out.clear();
        p.run->weapons.draw(out);
        ASSERT_FALSE(out.meshInstances.empty());
        const Vec3 x = along(out.meshInstances[0].world, {1, 0, 0});
        EXPECT_NEAR(x.x, c.facing.x, 1e-4f) << c.dir.x << " " << c.dir.y << " " << c.dir.z;
        EXPECT_NEAR(x.y, c.facing.y, 1e-4f);
        EXPECT_NEAR(x.z, c.facing.z, 1e-4f);
        EXPECT_EQ(out.meshInstances[0].world.m[13], 1.5f);
        ASSERT_EQ(out.weaponRecords.size(), 1u);
        EXPECT_EQ(out.weaponRecords[0][10], 1u);  // the serial
    }
}

TEST_F(ShotsTest, AMissilesBlastHitsEnemiesAndHeroesWithin) {
    Pickups p;
    LogCapture log;
    StruckEnemy& target = p.addEnemy({3.1f, 1.5f, 0});
    StruckEnemy& near = p.addEnemy({3.1f, 1.5f, 2.0f});
    StruckEnemy& far = p.addEnemy({3.1f, 1.5f, 2.3f});
    StruckHero& hero = p.addHero({3.1f, 1.5f, -2.0f});
    p.run->fireShot(ShotMissile, {3, 1.5f, 0}, {1, 0, 0}, 0.0f, -1);
    p.stepWeapons(1);
    EXPECT_TRUE(p.run->weapons.shots.empty());
    ASSERT_EQ(target.blows.size(), 2u);  // struck, then the blast
    EXPECT_EQ(target.blows[0].blowId, 1999);
    EXPECT_EQ(target.blows[0].power, 15);
    EXPECT_EQ(target.blows[1].blowId, 1998);
    EXPECT_EQ(target.blows[1].radius, 0.3f);
    ASSERT_EQ(near.blows.size(), 2u);
    // The blast is at x = 3.15, one step of 0.15 from the start. The facing looks from the
    // character back to it: the offset (-0.05, 2.0) gives an angle of about -0.025, and half a
    // turn more makes 3.117.
    EXPECT_EQ(near.blows[1].sources[0].z, 2.0f);  // at its pelvis
    EXPECT_NEAR(near.blows[1].facing, std::atan2(-0.05f, 2.0f) + 3.1416f, 1e-3f);
    // Its single blow is the strike given out at the hit.
    EXPECT_EQ(far.blows.size(), 1u);  // 2.3 m is past the blast
    ASSERT_EQ(hero.blows.size(), 2u);
    EXPECT_EQ(hero.blows[1].blowId, 1998);
    EXPECT_TRUE(log.contains("explosion at (3.15,1.50,0.00)"));
}

TEST_F(ShotsTest, TheFortyFirstShotIsDropped) {
    Pickups p;
    LogCapture log;
    // No step runs in between, so no shot leaves the list. The 41st gets neither a sound nor a
    // serial, which is why the last serial is 40.
    for (int i = 0; i < 41; ++i) {
        p.run->fireShot(ShotPistol, {3, 1, 0}, {0, 1, 0}, 0.0f, -1);
    }
    // Type 4 lies past the four types 0 to 3; it adds no shot and no sound.
    p.run->fireShot(4, {3, 1, 0}, {0, 1, 0}, 0.0f, -1);
    EXPECT_EQ(p.run->weapons.shots.size(), 40u);
    EXPECT_EQ(p.run->weapons.shots.back().serial, 40);
    EXPECT_EQ(p.sounds("hbullet2.wav"), 40);
    // The full list turns the missile away before its sound is played.
    p.run->fireShot(ShotMissile, {3, 1, 0}, {0, 1, 0}, 0.0f, -1);
    EXPECT_EQ(p.sounds("hbullet1.wav"), 0);
}

}  // namespace
}  // namespace vexa::test
