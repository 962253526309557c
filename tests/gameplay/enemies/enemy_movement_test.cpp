// The enemy's body in the enemy arena: boxes and walls, the floor under it, the spacing between
// bodies with its floor guard, the seat on a prop, gravity and a long walk.
#include "enemy_arena.h"

#include "gameplay/heroes/hero.h"
#include "state/game_context.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

constexpr float kFacePlusX = -1.5708f;  // forward (-sin, 0, -cos) points along +x

// The pose finished as the step leaves it before the collision, with the pelvis's last place
// set back by `back` from where it is now.
Vec3 poseForCollision(Enemy& e, const Vec3& back) {
    e.playClip(e.clipIds.guard, 0.0f);
    e.finishPose();
    const Vec3 pelvis = e.bonePosition(e.pelvisBone) + e.position + e.rootOffset;
    e.previousPelvis = pelvis - back;
    return pelvis;
}

TEST(EnemyMovement, ABoxMetAtItsCornerIsCorrectedOnOneAxis) {
    EnemyArena arena;
    Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, kFacePlusX);
    arena.step(1);
    const Vec3 pelvis = poseForCollision(e, {0.1f, 0.0f, 0.1f});
    // A box whose corner lies just ahead of the pelvis on the diagonal.
    addBox(arena.world(), pelvis.x + 0.6f, pelvis.z + 0.58f, 0.5f, 0.5f, 0.0f, 2.0f);
    const Vec3 before = e.position;
    e.collideBody();
    const float cx = before.x - e.position.x;
    const float cz = before.z - e.position.z;
    EXPECT_TRUE((cx != 0.0f) != (cz != 0.0f)) << cx << " " << cz;
}

TEST(EnemyMovement, AWallStopsTheBodyAndTheFloorFollowsThePelvis) {
    EnemyArena arena;
    // It holds its heading, walking toward the wall at x = -8 rather than turning to its hero.
    arena.editDef = [](CharacterDef& d) { d.speeds.rotation = 0.0f; };
    Enemy& e = arena.add({-6.5f, 0.0f, 0.0f}, 1.5708f);
    e.status = Walking;
    arena.step(400);
    EXPECT_GT(e.pelvisPosition.x, -8.0f);
    EXPECT_LT(e.pelvisPosition.x, -7.0f);
    EXPECT_FLOAT_EQ(e.groundY, e.def().translationY);

    Enemy& high = arena.add({6.0f, 0.6f, 0.0f});
    arena.step(2);
    EXPECT_FLOAT_EQ(high.groundY, 0.6f + high.def().translationY);
}

TEST(EnemyMovement, PelvisCollisionBlowsReachIntoBoxes) {
    AttackDef shove;
    shove.blow = "shove";
    for (const bool pelvisOnly : {false, true}) {
        EnemyArena arena;
        Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, kFacePlusX, json::object(), {}, 1, "thug", {shove});
        arena.step(1);
        e.status = pelvisOnly ? Fighting : Waiting;
        e.attackIndex = int(e.attacks.size()) - 1;
        const Vec3 pelvis = poseForCollision(e, {0.05f, 0.0f, 0.0f});
        // The fists reach 0.2 m past the pelvis; the box starts 0.1 m ahead of it.
        addBox(arena.world(), pelvis.x + 0.6f, pelvis.z, 0.5f, 1.0f, 0.0f, 2.0f);
        const Vec3 before = e.position;
        e.collideBody();
        if (pelvisOnly) {
            EXPECT_EQ(e.position.x, before.x);
        } else {
            EXPECT_LT(e.position.x, before.x);
        }
    }
    // The pelvis itself is still clamped.
    EnemyArena arena;
    Enemy& e = arena.add({-2.0f, 0.0f, 0.0f}, kFacePlusX, json::object(), {}, 1, "thug", {shove});
    arena.step(1);
    e.status = Fighting;
    e.attackIndex = int(e.attacks.size()) - 1;
    const Vec3 pelvis = poseForCollision(e, {0.05f, 0.0f, 0.0f});
    addBox(arena.world(), pelvis.x + 0.48f, pelvis.z, 0.5f, 1.0f, 0.0f, 2.0f);
    const Vec3 before = e.position;
    e.collideBody();
    EXPECT_LT(e.position.x, before.x);
}

TEST(EnemyMovement, TwoEnemiesAtOnePointPartAlongX) {
    EnemyArena arena;
    arena.stage->context->gameplayChanges.enemiesKeepOffEnemies = true;
    Enemy& first = arena.add({-2.0f, 0.0f, 0.0f});
    Enemy& second = arena.add({-2.0f, 0.0f, 0.0f});
    arena.step(1);
    EXPECT_GT(first.position.x, second.position.x);
    EXPECT_GT(first.pelvisPosition.x, -2.0f);
    EXPECT_LT(second.pelvisPosition.x, -2.0f + 0.03f);
}

TEST(EnemyMovement, NoSpacingByDefault) {
    EnemyArena arena;
    Enemy& first = arena.add({-2.0f, 0.0f, 0.0f});
    Enemy& second = arena.add({-2.0f, 0.0f, 0.0f});
    arena.step(5);
    EXPECT_FLOAT_EQ(first.position.x, second.position.x);
    EXPECT_FLOAT_EQ(first.position.z, second.position.z);
}

TEST(EnemyMovement, AStillEnemyTakesLittleOfThePush) {
    EnemyArena arena;
    Enemy& still = arena.add({-2.0f, 0.0f, 0.0f});
    Enemy& walker = arena.add({-1.7f, 0.0f, 0.0f});
    arena.step(1);
    const float dt = arena.world().worldDt;
    walker.status = Walking;
    walker.previousPelvis = walker.pelvisPosition - Vec3{0.01f, 0.0f, 0.0f};  // it moved 1 cm this step
    const Vec3 at = still.pelvisPosition;
    still.previousPelvis = at;  // this one did not move
    const float t = std::hypot(at.x - walker.pelvisPosition.x, at.z - walker.pelvisPosition.z);
    const Vec3 push = still.separationPush(at, 0.48f);
    const float share = 0.1f * dt / (0.01f + 0.2f * dt);
    EXPECT_NEAR(std::fabs(push.x), (0.48f - t) * share, 1e-5f);
    EXPECT_LT(push.x, 0.0f);  // away from the walker
}

TEST(EnemyMovement, APushOverTheLedgeIsCancelled) {
    test::ScopedEnv trace("VEXA_TRACE_SPACING", "1");
    EnemyArena arena;
    arena.stage->context->gameplayChanges.enemiesKeepOffHeroes = true;
    Enemy& e = arena.add({3.9f, 0.0f, 0.0f});
    arena.step(1);
    arena.hero().pelvisPosition = e.pelvisPosition - Vec3{0.3f, 0.0f, 0.0f};
    const float x = e.position.x;
    test::LogCapture log;
    arena.step(1);
    EXPECT_TRUE(log.contains("by=floor"));
    EXPECT_NEAR(e.position.x, x, 1e-4f);
}

TEST(EnemyMovement, FeetHighOverABoxSeatTheEnemy) {
    // Poses of the jump: the knees tucked high in the air, or the crouch before it.
    struct Case {
        float time;
        bool seated;
    };
    for (const Case c : {Case{0.4f, true}, Case{0.15f, false}}) {
        EnemyArena arena;
        addBox(arena.world(), -4.0f, -3.0f, 0.6f, 0.3f, 0.0f, 0.45f);
        Enemy& e = arena.add({-4.0f, 0.0f, -3.0f}, 0.0f, json::object(), {}, 0);
        ASSERT_EQ(e.status, Dancing);
        EXPECT_EQ(e.seatProp, -1);  // the idle's first frame stands on the floor
        e.playClip(e.clipOrdinal("jump"), c.time);
        e.applyFacing();
        e.modelOffset = e.position + e.rootOffset;
        test::LogCapture log;
        e.seatOnProp();
        EXPECT_EQ(e.seatProp >= 0, c.seated) << c.time;
        EXPECT_EQ(log.contains("enemy thug: seated on a prop: pelvis "), c.seated);
        if (c.seated) {
            EXPECT_LT(e.seatTarget.y, 0.0f);
            EXPECT_EQ(e.seatOffset.y, e.seatTarget.y);
            EXPECT_FLOAT_EQ(e.seatBaseY, 0.45f);
        }
    }
}

TEST(EnemyMovement, WithoutClipHeightNeverGroundedAndFallsToTheFloor) {
    EnemyArena arena;
    Enemy& e = arena.add({-2.0f, 2.0f, 0.0f}, 0.0f, json::object(), {}, 1, "thugflat");
    ASSERT_FALSE(e.heightFromClip);
    for (const int status : {int(Waiting), int(Walking), int(Fighting), int(Dying)}) {
        e.status = status;
        EXPECT_FALSE(e.isGrounded());
    }
    e.status = Waiting;
    e.inactive = 1;  // it stands where it is
    arena.step(120);
    const float bottom = e.position.y + e.lowestBody - e.def().translationY;
    EXPECT_NEAR(bottom, e.groundY, 1e-4f);
    EXPECT_FALSE(e.airborne);

    Enemy& grounded = arena.add({-1.0f, 0.0f, 2.0f});
    EXPECT_TRUE(grounded.heightFromClip);
    EXPECT_TRUE(grounded.isGrounded());
}

TEST(EnemyMovement, AWalkDriftsNoMoreThanItsClipsTravel) {
    EnemyArena arena;
    Enemy& e = arena.add({-6.0f, 0.0f, 0.0f}, kFacePlusX);
    // The walk clip's own pelvis travel over one loop.
    const ClipInfo& walk = e.clipInfo(e.clipIds.walk);
    e.playClip(e.clipIds.walk, walk.start);
    e.applyFacing();
    const Vec3 from = e.bonePosition(e.pelvisBone);
    e.playClip(e.clipIds.walk, walk.end);
    e.applyFacing();
    const float travel = (e.bonePosition(e.pelvisBone) - from).length();
    ASSERT_GT(travel, 0.5f);
    arena.step(1);
    e.status = Walking;
    e.inactive = 1;  // no decision turns it aside
    const Vec3 start = e.pelvisPosition;
    const float speed = e.def().speeds.walk;
    float worst = 0.0f;
    for (int i = 1; i <= 1000; ++i) {
        arena.step(1);
        const float expectedX = start.x + speed * 0.0125f * float(i);
        worst = std::max(worst, std::hypot(e.pelvisPosition.x - expectedX, e.pelvisPosition.z - start.z));
    }
    EXPECT_LE(worst, travel + 0.02f);
    EXPECT_EQ(e.status, Walking);
}

}  // namespace
}  // namespace vexa::gameplay
