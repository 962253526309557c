#include "hero_fixture.h"
#include "render/hit_flash_record.h"
#include "render/render_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vexa::gameplay {
namespace {

using test::HeroWorld;

// Steps with the directions and buttons of the scripted input set as given.
void hold(HeroWorld& w, Hero& h, int steps, bool right, bool left = false) {
    w.input.right = right;
    w.input.left = left;
    w.step(h, steps);
}

TEST(HeroMoves, ASecondTapWithinATenthAndAHalfRuns) {
    for (int gap : {12, 20}) {  // 0.15 s and 0.25 s after the walk's start
        HeroWorld w;
        Hero& h = w.hero(w.pack("max"));
        hold(w, h, 20, false);  // on guard long enough for a direction alone to walk
        hold(w, h, 4, true);
        EXPECT_EQ(h.status, HeroWalking);
        hold(w, h, gap - 4, false);
        EXPECT_EQ(h.status, HeroWaiting);
        hold(w, h, 1, true);
        EXPECT_EQ(h.status, gap == 12 ? HeroRunning : HeroWalking) << gap;
    }
}

TEST(HeroMoves, ALongPressWalksAndTheRunButtonRuns) {
    HeroWorld w;
    Hero& h = w.hero(w.pack("max"));
    hold(w, h, 20, false);
    hold(w, h, 80, true);
    EXPECT_EQ(h.status, HeroWalking);
    EXPECT_NEAR(h.position.z, -0.9f * 0.0125f * 79, 0.05f);  // right is the heading 0: forward, -z
    w.input.run = true;
    hold(w, h, 1, true);
    EXPECT_EQ(h.status, HeroRunning);
}

TEST(HeroMoves, AReversalTurnsASideStepWalksOn) {
    HeroWorld w;
    Hero& h = w.hero(w.pack("max"));
    hold(w, h, 20, false);
    hold(w, h, 10, true);
    ASSERT_EQ(h.status, HeroWalking);
    w.input.down = true;  // 90 degrees to the side
    hold(w, h, 1, false);
    EXPECT_EQ(h.status, HeroWalking);
    w.input.down = false;
    hold(w, h, 30, true);
    hold(w, h, 1, false, true);  // back the other way
    EXPECT_EQ(h.status, HeroTurning);
    EXPECT_EQ(h.turnBlow, 0);
}

TEST(HeroMoves, LisasRunBlowIsHerPunch) {
    HeroWorld w;
    Hero& h = w.hero(w.pack("lisa"));
    hold(w, h, 20, false);
    w.input.run = true;
    hold(w, h, 5, true);
    ASSERT_EQ(h.status, HeroRunning);
    test::LogCapture log;
    w.input.punch = true;
    hold(w, h, 1, true);
    EXPECT_EQ(h.status, HeroRunBlow);
    EXPECT_TRUE(log.contains("hero run blow (punch)")) << log.text();
}

TEST(HeroWorldStep, TheHeadTurnsToAnEnemyInFrontNotToTheSide) {
    for (float angle : {0.785f, 1.571f}) {
        HeroWorld w;
        Hero& h = w.hero(w.pack("max"));
        const Vec3 p = h.pelvisPosition;
        w.enemyAt({p.x - 2.0f * std::sin(angle), p.y, p.z - 2.0f * std::cos(angle)});
        h.measureEnemies();
        w.world.k = 1.0f;
        h.headTurnStep();
        EXPECT_NEAR(h.headTarget, angle < 1.0f ? angle : 0.0f, 1e-3f) << angle;
    }
}

TEST(HeroWorldStep, AFadingHeroFadesInThenWaits) {
    HeroWorld w;
    Hero& h = w.hero(w.pack("max"));
    h.status = HeroFading;
    w.step(h, 20);
    EXPECT_EQ(h.status, HeroFading);
    EXPECT_NEAR(h.fade, 0.5f, 1e-3f);
    w.step(h, 21);
    EXPECT_EQ(h.status, HeroWaiting);
    EXPECT_FLOAT_EQ(h.fade, -1.0f);
}

TEST(HeroWorldStep, OnACrateItStandsOnTheTopAndFallsFromRestOffIt) {
    HeroWorld w;
    StageGeometry& g = w.world.geometry;
    w.floorAndCrate();
    Hero& h = w.hero(w.pack("max"), {0, 0.5f, 0});
    w.step(h, 10);
    const float ty = h.def().translationY;
    EXPECT_FLOAT_EQ(h.groundY, 0.5f + ty);
    EXPECT_FALSE(h.airborne);
    const float standing = h.position.y;
    g.floorListCount[SectionCheckpoint] = 1;  // the crate is gone from under it
    w.step(h, 1);
    EXPECT_FLOAT_EQ(h.groundY, ty);
    EXPECT_TRUE(h.airborne);
    w.step(h, 8);
    const float t = h.fallTime - 0.0125f;  // the time of the last fall step
    EXPECT_NEAR(h.position.y, standing + 0.5f * h.def().gravity * t * t, 0.01f);
    w.step(h, 80);
    EXPECT_FALSE(h.airborne);
    EXPECT_LT(h.position.y, standing - 0.4f);
}

// The hero's pelvis put at `to` with the step's start at `from` (x and z; the pose's own height),
// the pose about the origin as the collision step sees it; then the collision runs. The pelvis
// where the collision left it.
Vec3 collideFrom(Hero& h, const Vec3& from, const Vec3& to) {
    h.finishPose();
    const Vec3 pelvis = h.position + h.rootOffset + h.bonePosition(h.pelvisBone);
    h.position.x += to.x - pelvis.x;
    h.position.z += to.z - pelvis.z;
    h.prevPelvis = {from.x, pelvis.y, from.z};
    h.collideWithWorld();
    return h.position + h.rootOffset + h.bonePosition(h.pelvisBone);
}

// A box 1 m wide centred at (2, 2), grown by 0.4 for movers: its margin starts at 1.1.
void cornerBox(StageGeometry& g) {
    CollisionBox& b = g.boxes[0];
    b.cx = 2.0f;
    b.cz = 2.0f;
    b.halfX = 0.5f;
    b.halfZ = 0.5f;
    b.height = 1.5f;
    b.margin = 0.4f;
    g.boxCount = 1;
}

TEST(HeroWorldStep, ABoxCornerGivesBackTheLargerOvershootFirst) {
    struct Case {
        Vec3 from, to;
        bool xStopped, zStopped;
    };
    // x runs 0.4 into the margin and z 0.3 (only x gives back: its stop leaves z no longer beside
    // the box); from inside the corner's margin z overshoots most, and the second pass then
    // stops x as well.
    const Case cases[] = {{{0.9f, 0, 1.3f}, {1.5f, 0, 1.4f}, true, false},
                          {{1.3f, 0, 1.2f}, {1.4f, 0, 1.5f}, true, true}};
    for (const Case& c : cases) {
        HeroWorld w;
        cornerBox(w.world.geometry);
        Hero& h = w.hero(w.pack("max"));
        w.step(h, 5);
        const Vec3 p = collideFrom(h, c.from, c.to);
        if (c.xStopped) {
            EXPECT_LE(p.x, 1.1f + 1e-4f) << c.from.x;
        } else {
            EXPECT_NEAR(p.x, c.to.x, 1e-4f) << c.from.x;
        }
        if (c.zStopped) {
            EXPECT_LE(p.z, 1.1f + 1e-4f) << c.from.x;
        } else {
            EXPECT_NEAR(p.z, c.to.z, 1e-4f) << c.from.x;
        }
    }
}

TEST(HeroWorldStep, BodyWallsStopAllButTheirOwnHeroAndNoneInAHold) {
    struct Case {
        int section;
        int listPosition;  // the wall across the way; the hero is hero 0
        HeroStatus status;
        bool stops;
    };
    const Case cases[] = {{SectionEnemyBodies, 0, HeroWaiting, true},
                          {SectionHeroBodies, 0, HeroWaiting, false},
                          {SectionHeroBodies, 1, HeroWaiting, true},
                          {SectionEnemyBodies, 0, HeroHolding, false},
                          {SectionHeroBodies, 1, HeroTaking, false},
                          {SectionHeroBodies, 1, HeroTaked, false}};
    for (const Case& c : cases) {
        HeroWorld w;
        StageGeometry& g = w.world.geometry;
        Hero& h = w.hero(w.pack("max"));
        w.step(h, 5);
        // Two walls in the list; the one at listPosition lies across z = -0.3, the other far away.
        for (int i = 0; i < 2; ++i) {
            const float z = i == c.listPosition ? -0.3f : 20.0f;
            ASSERT_TRUE(StageGeometry::makeWall(g.walls[i], -1.0f, z, 1.0f, z, -5.0f, 5.0f, 0.05f));
            g.wallLists[c.section][i] = i;
        }
        g.wallCount = 2;
        g.wallListCount[c.section] = 2;
        h.heroIndex = 0;
        h.status = c.status;
        const Vec3 p = collideFrom(h, {0, 0, 0}, {0, 0, -0.6f});
        if (c.stops) {
            EXPECT_GT(p.z, -0.36f) << c.section << " " << c.listPosition << " " << c.status;
        } else {
            EXPECT_NEAR(p.z, -0.6f, 1e-4f) << c.section << " " << c.listPosition << " " << c.status;
        }
    }
}

// Running, the height itself is the bottom: a body posed far below the floor changes nothing,
// where a walking hero's bottom comes from the pose and footOffset follows it.
TEST(HeroWorldStep, RunningTakesTheHeightForTheBottom) {
    for (HeroStatus status : {HeroRunning, HeroWalking}) {
        HeroWorld w;
        Hero& h = w.hero(w.pack("max"));
        w.step(h, 5);
        h.finishPose();
        h.status = status;
        h.footOffset = 0.25f;
        h.lowOverride = true;
        h.lowOverrideY = -3.0f;
        h.position.y = h.groundY;
        h.heightStep();
        if (status == HeroRunning) {
            EXPECT_FLOAT_EQ(h.footOffset, 0.25f);
            EXPECT_FLOAT_EQ(h.position.y, h.groundY);
            EXPECT_FALSE(h.airborne);
        } else {
            EXPECT_LT(h.footOffset, -2.0f);
        }
    }
}

// Past its clip's end hit a super blow falls, unless the description holds it to "none" (lisa's),
// which keeps the hero in the air for the whole clip.
TEST(HeroWorldStep, ASuperBlowHeldToNoneNeverFallsWhileItsClipPlays) {
    for (const char* name : {"lisa", "max"}) {
        HeroWorld w;
        Hero& h = w.hero(w.pack(name));
        w.step(h, 5);
        h.finishPose();
        h.status = HeroSuperBlow;
        ClipInfo& c = h.clips[size_t(h.clipIds[ClipSuperBlow])];
        c.runTime = c.endHit + 0.05f;
        h.position.y = h.groundY + 1.0f;
        const float start = h.position.y;
        for (int i = 0; i < 10; ++i) {
            h.heightStep();
        }
        EXPECT_TRUE(h.airborne) << name;
        if (std::string(name) == "lisa") {
            EXPECT_FLOAT_EQ(h.position.y, start);
        } else {
            EXPECT_LT(h.position.y, start - 0.01f);
        }
    }
}

}  // namespace
}  // namespace vexa::gameplay

namespace vexa::gameplay {
namespace {

TEST(HeroDraw, AFlashRecordForItsLifeTheSpriteUntilASecond) {
    test::HeroWorld w;
    Hero& h = w.hero(w.pack("max"));
    h.flashTimes[7] = 0.1f;
    h.flashPositions[7] = {1, 2, 3};
    h.flashTimes[2] = 0.5f;  // past its 0.3 s: no record
    w.services.renderWorld.clear();
    h.draw(w.services.renderWorld);
    ASSERT_EQ(w.services.renderWorld.hitFlashes.size(), 1u);
    const render::HitFlashRecord r = render::HitFlashRecord::unpack(w.services.renderWorld.hitFlashes[0]);
    EXPECT_EQ(r.owner, static_cast<const Character*>(&h));
    EXPECT_EQ(r.kind, 7);
    EXPECT_FLOAT_EQ(r.life, 0.28f);
    EXPECT_FLOAT_EQ(r.values[0], 1.0f);
    EXPECT_FLOAT_EQ(r.point.y, 2.0f);
    EXPECT_EQ(r.lit, 1);
}

// Alfred's effect model: a placed copy grows by 1.112 a reference step, is drawn while it lives
// and goes out at 0.6 s.
TEST(HeroDraw, TheEffectModelGrowsAndShowsForItsLifetime) {
    test::HeroWorld w;
    w.useEffects();  // heroes read their effects only on a stage that has them
    Hero& h = w.hero(w.pack("alfred"));
    ASSERT_TRUE(h.gfx.model);
    ASSERT_EQ(h.gfx.instances.size(), 1u);
    h.gfx.place(h.position, 0.0f, false, 0.0f);
    const auto drawnCopies = [&] {
        w.services.renderWorld.clear();
        h.draw(w.services.renderWorld);
        int n = 0;
        for (const render::MeshInstance& m : w.services.renderWorld.meshInstances) n += m.kind == 2 ? 1 : 0;
        return n;
    };
    w.step(h, 2);
    EXPECT_NEAR(h.gfx.instances[0].scale, 1.112f * 1.112f, 1e-5f);
    EXPECT_GT(drawnCopies(), 0);
    w.step(h, 45);
    EXPECT_TRUE(h.gfx.instances[0].active);  // 0.5875 s
    w.step(h, 2);
    EXPECT_FALSE(h.gfx.instances[0].active);
    EXPECT_EQ(drawnCopies(), 0);
}

TEST(HeroDraw, TheLifeBarMovesToTheNewEnemy) {
    test::HeroWorld w;
    Hero& h = w.hero(w.pack("max"), {0, 0, 0}, 0.0f, 2);
    Enemy& first = w.enemyAt({1, 0, 0});
    Enemy& second = w.enemyAt({2, 0, 0});
    h.showLifeBarOf(&first);
    EXPECT_EQ(first.lifeBarX, 320);
    EXPECT_FLOAT_EQ(first.lifeBarTimer, 2.5f);
    h.showLifeBarOf(&second);
    EXPECT_EQ(first.lifeBarX, -1);
    EXPECT_EQ(second.lifeBarX, 320);
    EXPECT_EQ(h.lifeBarEnemy, &second);
}

}  // namespace
}  // namespace vexa::gameplay
