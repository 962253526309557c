// A thug knocked down or thrown in stage1's street, on the loaded stage and its own step: the fall
// carries it a short way back and it gets up inside the street's walls.
#include "core/math/angles.h"
#include "gameplay/characters/take_request.h"
#include "gameplay/enemies/enemy.h"
#include "gameplay/heroes/hero.h"
#include "support/stage/headless_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vexa::gameplay {
namespace {

struct Street {
    test::HeadlessStage run{options()};

    static test::HeadlessStage::Options options() {
        test::HeadlessStage::Options o;
        o.load = true;
        o.services.audio = false;
        return o;
    }

    Street() {
        for (int i = 0; i < 2400 && run->phase != PhasePlay; ++i) run.step(1);
    }

    // A thug near the street's north wall (z 6), kept from deciding anything.
    Enemy* thug(float dir) {
        EnemySpawn spawn;
        spawn.pos = {8.0f, 0.0f, 4.5f};
        spawn.dir = dir;
        spawn.life = 60;
        spawn.behaviour = 1;
        Enemy* e = run->spawnEnemy(run->enemyTypeIndex("thug"), spawn);
        if (e) {
            e->inactive = 1;
            run.step(2);
        }
        return e;
    }

    // Steps until the enemy stands again (at most 10 s).
    void untilItStands(const Enemy& e) {
        for (int i = 0; i < 800 && (e.status == IsHit || e.status == Rising || e.status == Taked || e.status == Held); ++i) {
            run.step(1);
        }
    }
};

// Where the pelvis is on the ground plane.
float groundDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(EnemyStreetFlight, AKnockedDownThugLandsNearbyInsideTheStreet) {
    // Blows of a hero's knock-down power from every side, the thug facing along -z.
    for (const float heading : {0.0f, kPi / 2.0f, kPi, -kPi / 2.0f}) {
        Street street;
        Enemy* e = street.thug(0.0f);
        ASSERT_NE(e, nullptr);
        const Vec3 before = e->pelvisPosition;
        Blow b;
        b.power = 9;
        b.blowId = 4242;
        b.facing = heading;
        b.count = 1;
        b.sources[0] = e->pelvisPosition;
        ASSERT_NE(e->hit(b), 0) << heading;
        ASSERT_EQ(e->status, IsHit);
        street.untilItStands(*e);
        EXPECT_NE(e->status, IsHit) << heading;
        EXPECT_LT(groundDistance(e->pelvisPosition, before), 2.0f) << heading;
        EXPECT_LT(std::fabs(e->pelvisPosition.z), 6.0f) << heading;
    }
}

TEST(EnemyStreetFlight, AThrownThugLandsNearbyInsideTheStreet) {
    // The throw requests whose flights carry the body back (thrown clips 0 to 2), by a taker in
    // front of the thug.
    for (const int type : {1, 4, 5}) {
        Street street;
        Enemy* e = street.thug(0.0f);
        ASSERT_NE(e, nullptr);
        Hero& hero = *street.run->world.heroes[0];
        const Vec3 before = e->pelvisPosition;
        TakeRequest r;
        r.reach = 0.5f;
        r.distSq = 0.36f;
        r.angle = kPi;
        r.takerPosition = {before.x, e->position.y, before.z - 0.6f};
        r.takerPelvis = r.takerPosition;
        r.taker = &hero;
        ASSERT_EQ(e->take(r), 1) << type;
        r.power = 18;
        r.takingType = type;
        e->take(r);
        ASSERT_EQ(e->status, Taked) << type;
        street.untilItStands(*e);
        EXPECT_NE(e->status, Taked) << type;
        EXPECT_LT(groundDistance(e->pelvisPosition, before), 3.0f) << type;
        EXPECT_LT(std::fabs(e->pelvisPosition.z), 6.0f) << type;
    }
}

}  // namespace
}  // namespace vexa::gameplay
