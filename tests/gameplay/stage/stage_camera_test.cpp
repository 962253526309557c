/*
 * Checks how a stage aims, scrolls and walls in its camera, and how it puts walls around bodies,
 * by calling single stage steps and reading the fields they leave behind. CameraStage builds the
 * stage from JSON, and cameraStreet supplies a straight checkpoint that a test can patch. A
 * typical test sets eye and target with look, adds heroes or enemies, then calls aimCamera for
 * distance, focus and progress, moveCameraTarget for the scroll, or cameraStep. These calls share
 * stage->camera and stage->world, so values left from before a call can decide its result.
 */
#include "gameplay/stage/stage.h"

#include "state/game_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace vexa::gameplay {
namespace {

using nlohmann::json;

// A stage on a bare context with a description written here, its checkpoints copied and heroes
// and enemies placed by hand.
struct CameraStage {
    // Declared before the stage, so it is built first and destroyed last; the stage is constructed
    // on it.
    GameContext context;
    std::unique_ptr<Stage> stage;

    explicit CameraStage(const json& description) {
        stage = std::make_unique<Stage>(context, "camera");
        stage->description = readStageDef(description);
        // The stage keeps its own checkpoint list beside the description's, and both must be
        // filled here because no load runs.
        stage->checkpoints = stage->description->checkpoints;
        stage->world.k = 1.0f;
        stage->world.worldDt = 0.0125f;
    }
    Hero& addHero(const Vec3& p) {
        // The player number is the count of heroes before this one, so the first hero is player 0.
        const int player = static_cast<int>(stage->ownedHeroes.size());
        stage->ownedHeroes.push_back(std::make_unique<Hero>(&stage->world, nullptr, nullptr, player, p, 0.0f));
        // The world holds plain pointers while ownedHeroes owns the objects. Growing the vector
        // moves the unique_ptrs, not the heroes, so these pointers and the returned reference stay
        // valid.
        stage->world.heroes.push_back(stage->ownedHeroes.back().get());
        return *stage->ownedHeroes.back();
    }
    // The reference stays valid for the stage's life, so a caller can go on to set life or
    // modelOffset before stepping.
    Enemy& addEnemy(const Vec3& p, bool engaged) {
        EnemySpawn spawn;
        spawn.pos = p;
        stage->ownedEnemies.push_back(std::make_unique<Enemy>(&stage->world, nullptr, nullptr, spawn));
        stage->ownedEnemies.back()->engaged = engaged ? 1 : 0;
        stage->world.enemies.push_back(stage->ownedEnemies.back().get());
        return *stage->ownedEnemies.back();
    }
    void look(const Vec3& eye, const Vec3& target) {
        stage->camera.eye = eye;
        stage->camera.target = target;
    }
};

// One checkpoint along +x from 0 to 20, its camera path 7 m to the side.
json cameraStreet(const json& extra = json::object()) {
    json d = {{"camera", {{"keys", {{{"start", {0, 2.5, 7}}, {"end", {20, 2.5, 7}}}}}}},
              {"checkpoints",
               {{{"start", {0, 0, 0}},
                 {"end", {20, 0, 0}},
                 {"lengthSq", 400},
                 {"view", {{"minX", -50}, {"maxX", 50}, {"minZ", -50}, {"maxZ", 50}, {"minY", 0}}},
                 {"camDist", {5, 8}}}}}};
    // A merge patch joins objects key by key but replaces arrays whole. A patch with "checkpoints"
    // therefore drops the street's view and camDist unless it repeats them, while one under
    // "camera" keeps the keys.
    d.merge_patch(extra);
    return d;
}

TEST(StageCamera, DistanceFollowsTheHeroesSpread) {
    struct Case {
        float lateral;  // the hero's distance from the view axis
        float distance;
    };
    // 7 x lateral^2 against camDist[0]^2 = 25.
    const Case cases[] = {{0.0f, 5.0f}, {1.88f, 5.0f}, {2.0f, std::sqrt(28.0f)}, {5.0f, 8.0f}};
    for (const Case& c : cases) {
        CameraStage s(cameraStreet());
        // Seen from above, the view axis runs straight along -z, so a hero's x is its distance
        // from that axis.
        s.look({0, 2.5f, 7}, {0, 0, 0});
        s.addHero({c.lateral, 0, 0});
        s.stage->aimCamera();
        EXPECT_FLOAT_EQ(s.stage->camera.distance, c.distance) << c.lateral;
    }
    CameraStage two(cameraStreet());
    two.look({0, 2.5f, 7}, {0, 0, 0});
    two.addHero({0, 0, 0});
    two.addHero({0.1f, 0, 0});
    two.stage->aimCamera();
    // The second hero's spread gives just 7 x 0.01 = 0.07, far below 25, so the step from 5 to 6
    // comes from there being two heroes, not from their distance.
    EXPECT_FLOAT_EQ(two.stage->camera.distance, 6.0f);
}

TEST(StageCamera, EngagedEnemiesWidenAndPullTheFocus) {
    CameraStage s(cameraStreet());
    s.look({0, 2.5f, 7}, {0, 0, 0});
    s.addHero({0, 0, 0});
    s.addEnemy({3, 0, 0}, true).life = 40;
    // If this enemy counted, 2.5 x 900 would push the distance to its upper limit of 8 and the
    // focus toward -x. The expected values hold only when it is left out.
    s.addEnemy({-30, 0, 0}, false);
    s.stage->camera.distance = 5.0f;  // last step's distance decides the pull
    s.stage->aimCamera();
    // 2.5 x 9 = 22.5 stays below 25; the enemy pulls the focus a fifth of the way.
    EXPECT_FLOAT_EQ(s.stage->camera.distance, 5.0f);
    // A fifth of the way from the hero at x 0 to the enemy at x 3 is 0.6.
    EXPECT_FLOAT_EQ(s.stage->camera.focus.x, 0.6f);
    EXPECT_FLOAT_EQ(s.stage->camera.focus.y, 0.4f);
    EXPECT_FLOAT_EQ(s.stage->camera.bossFrameTimer, 3.0f);
}

TEST(StageCamera, AHeroOutsideTheConeHoldsTheScroll) {
    CameraStage s(cameraStreet());
    s.look({0, 2.5f, 7}, {0, 0, 0});
    // With the eye at z 7, the hero stands about 55 degrees off the axis (10 across, 7 ahead). The
    // second stage's hero, 1 across, is about 8 degrees off and counts as in view.
    s.addHero({10, 0, 0});
    s.stage->camera.focus = {10, 0, 0};
    const Vec3 eye = s.stage->camera.eye;
    const Vec3 target = s.stage->camera.target;
    s.stage->cameraStep();
    EXPECT_EQ(s.stage->camera.outOfView, 1);
    EXPECT_EQ(s.stage->camera.eye.x, eye.x);
    EXPECT_EQ(s.stage->camera.eye.z, eye.z);
    EXPECT_EQ(s.stage->camera.target.x, target.x);
    EXPECT_EQ(s.stage->camera.target.z, target.z);
    // Holding the scroll freezes x and z exactly, but the eye's height goes on adjusting.
    EXPECT_NE(s.stage->camera.eye.y, eye.y);

    CameraStage inside(cameraStreet());
    inside.look({0, 2.5f, 7}, {0, 0, 0});
    inside.addHero({1, 0, 0});
    inside.stage->cameraStep();
    EXPECT_EQ(inside.stage->camera.outOfView, 0);
    EXPECT_GT(inside.stage->camera.target.x, 0.0f);
}

TEST(StageCamera, TheTargetStopsAtTheFocusAndTheViewBox) {
    CameraStage s(cameraStreet({{"checkpoints",
                                 {{{"start", {0, 0, 0}},
                                   {"end", {20, 0, 0}},
                                   {"lengthSq", 400},
                                   {"view", {{"minX", -10}, {"maxX", 10}, {"minZ", -10}, {"maxZ", 10}}}}}}}));
    Stage& st = *s.stage;
    // Starts 0.1 inside maxX with the focus far beyond it, so the scroll crosses the limit within
    // the 40 steps. The target isn't clamped back to 10: it stops where the crossing step left it.
    st.camera.target = {9.9f, 0, 0};
    st.camera.focus = {30, 0, 0};
    float last = st.camera.target.x;
    for (int i = 0; i < 40; ++i) {
        st.moveCameraTarget();
        EXPECT_LE(st.camera.target.x, st.camera.focus.x);
        if (last > 10.0f) {
            EXPECT_EQ(st.camera.target.x, last) << i;  // past maxX it no longer moves
        }
        last = st.camera.target.x;
    }
    // Makes sure the limit was really crossed; otherwise the check inside the loop might never
    // have run.
    EXPECT_GT(last, 10.0f);

    // The gap is tiny and the previous scroll large, so a step that carried on at that pace would
    // overshoot. The target must land exactly on the focus, on both axes and in both directions.
    st.camera.target = {0, 0, 0};
    st.camera.focus = {0.0001f, 0, -0.0001f};
    st.camera.prevTargetScroll[0] = 1.0f;
    st.camera.prevTargetScroll[1] = -1.0f;
    st.moveCameraTarget();
    EXPECT_EQ(st.camera.target.x, 0.0001f);
    EXPECT_EQ(st.camera.target.z, -0.0001f);
}

TEST(StageCamera, Progress) {
    struct Case {
        float x;
        float progress;
        bool atEnd;
    };
    // The values fit 1.2 x dx^2 / lengthSq, capped at 1. For 18 that is 1.2 x 324 / 400 = 0.972,
    // and 18.26 gives just over 1, so the end is reached before x 20. Squaring loses the sign,
    // which is why -5 gives 0.075 and not 0.
    const Case cases[] = {{18.0f, 0.972f, false}, {18.26f, 1.0f, true}, {25.0f, 1.0f, true},
                          {-5.0f, 0.075f, false}, {0.0f, 0.0f, false}};
    for (const Case& c : cases) {
        CameraStage s(cameraStreet());
        s.look({c.x, 2.5f, 7}, {c.x, 0, 0});
        s.stage->aimCamera();
        EXPECT_NEAR(s.stage->cameraProgress, c.progress, 1e-5f) << c.x;
        EXPECT_EQ(s.stage->cameraAtEnd, c.atEnd) << c.x;
    }
    // Start and end differ only in height, so this checkpoint has no length on the ground to
    // progress along; it must count as finished at once.
    CameraStage still(cameraStreet({{"checkpoints", {{{"start", {3, 0, 3}}, {"end", {3, 5, 3}}}}}}));
    still.stage->aimCamera();
    EXPECT_EQ(still.stage->cameraProgress, 1.0f);
    EXPECT_TRUE(still.stage->cameraAtEnd);
}

TEST(StageCamera, HeightRules) {
    // Between near and far with "farSqrt", the linear rule leaves the height as no rule at all.
    const json linear = {{"cameraHeight", {{"mode", "linear"}, {"farSqrt", true}}},
                         {"checkpoints", {{{"start", {0, 0, 0}}, {"end", {20, 0, 0}}, {"lengthSq", 400}, {"camDist", {8.5, 12}}}}}};
    json none = linear;
    // Assigning replaces the whole cameraHeight object, so "farSqrt" goes too and the two
    // descriptions differ in the height rule alone.
    none["cameraHeight"] = {{"mode", "none"}};
    CameraStage a(cameraStreet(linear));
    CameraStage b(cameraStreet(none));
    for (CameraStage* s : {&a, &b}) {
        s->look({0, 2.5f, 7}, {0, 0, 0});
        s->addHero({0, 0, 0});
        s->stage->aimCamera();
        // A lone hero on the axis leaves the distance at camDist[0], so both cameras are equally
        // far away and their heights can be compared exactly.
        EXPECT_FLOAT_EQ(s->stage->camera.distance, 8.5f);
    }
    EXPECT_EQ(a.stage->camera.wantedEye.y, b.stage->camera.wantedEye.y);

    // The quadratic rule lifts a close camera; "maxY" caps every rule.
    json capped = cameraStreet({{"cameraHeight", {{"maxY", 0.5}}}});
    CameraStage c(cameraStreet());
    // The patch gives no mode, so this stage differs from the one before it only by the cap.
    CameraStage d(capped);
    for (CameraStage* s : {&c, &d}) {
        s->look({0, 2.5f, 7}, {0, 0, 0});
        s->addHero({0, 0, 0});
        s->stage->aimCamera();
    }
    EXPECT_GT(c.stage->camera.wantedEye.y, 2.0f);
    EXPECT_FLOAT_EQ(d.stage->camera.wantedEye.y, 0.5f);
}

TEST(StageCamera, ShakeJolts) {
    // A target that already sits at the focus, with height smoothing too slow to matter.
    CameraStage s(cameraStreet({{"camera", {{"viewSlowness2", 1e30}}}}));
    Stage& st = *s.stage;
    st.camera.eye = {0, 2.5f, 7};
    // Each step takes 0.0125 off before the jolt is worked out: the first uses 0.1975, the next,
    // four steps later, 0.1475. The size is 0.35 times the time left, and the sign flips each
    // time.
    st.world.shakeTime = 0.21f;
    std::vector<float> jolts;
    // The limit of 20 ends the loop even if the shake time stops falling.
    for (int i = 0; i < 20 && st.world.shakeTime > 0.0f; ++i) {
        const float before = st.camera.target.y;
        st.moveCameraTarget();
        jolts.push_back(st.camera.target.y - before);
    }
    // 0.21 / 0.0125 = 16.8, so the 17th step uses up the time. This must be an ASSERT, since a
    // longer list would index past the end of expected.
    ASSERT_EQ(jolts.size(), 17u);
    const float expected[17] = {0.35f * 0.1975f, 0, 0, 0, -0.35f * 0.1475f, 0, 0, 0, 0.35f * 0.0975f,
                                0, 0, 0, -0.35f * 0.0475f, 0, 0, 0, 0};
    for (size_t i = 0; i < jolts.size(); ++i) {
        EXPECT_NEAR(jolts[i], expected[i], 1e-6f) << i;
    }
    // Four jolts flip the sign an even number of times, so it is back to where it began.
    EXPECT_EQ(st.camera.shakeSign, 1);
}

TEST(StageCamera, WallsAroundTheView) {
    CameraStage s(cameraStreet());
    Stage& st = *s.stage;
    // Claims two checkpoint walls without filling them in; the camera's three walls must follow
    // them in slots 2, 3 and 4.
    st.world.geometry.wallListCount[SectionCheckpoint] = 2;
    st.camera.eye = {0, 2.5f, 7};
    st.camera.target = {0, 0, 0};
    st.camera.focus = st.camera.target;
    st.moveCameraTarget();
    const StageGeometry& g = st.world.geometry;
    ASSERT_EQ(g.wallListCount[SectionCamera], 3);
    for (int i = 0; i < 3; ++i) {
        const WallSegment& w = g.walls[g.wallLists[SectionCamera][i]];
        EXPECT_EQ(g.wallLists[SectionCamera][i], 2 + i);
        EXPECT_EQ(w.yMin, -50.0f);
        EXPECT_EQ(w.yMax, 50.0f);
        EXPECT_EQ(w.tolerance, 1.0f);
    }
    const WallSegment& front = g.walls[4];
    EXPECT_FLOAT_EQ(front.length, 10.0f);
    EXPECT_NEAR((front.x0 + front.x1) / 2.0f, 0.0f, 1e-5f);
    EXPECT_NEAR((front.z0 + front.z1) / 2.0f, 5.0f, 1e-5f);  // 2 m toward the target
    EXPECT_FLOAT_EQ(g.walls[2].length, 100.0f);
    // The tolerance is tight enough to tell 1.571 from pi/2, which is about 0.0002 smaller.
    EXPECT_NEAR(st.world.viewHeading, 1.571f, 1e-6f);   // looking along -z: heading 0
}

TEST(StageCamera, AStageWithoutCheckpointsSteps) {
    CameraStage s(json::object());
    s.addHero({1, 0, 1});
    s.stage->placeCamera();
    EXPECT_FLOAT_EQ(s.stage->camera.distance, 5.0f);
    for (int i = 0; i < 10; ++i) {
        s.stage->cameraStep();
    }
    EXPECT_TRUE(s.stage->cameraAtEnd);
    EXPECT_EQ(s.stage->cameraProgress, 1.0f);
    // With no keys and no checkpoint there is no length to divide by, so a NaN or infinity would
    // show up here.
    EXPECT_TRUE(std::isfinite(s.stage->camera.eye.x));

    GameContext context;
    // Built without the fixture, so the test sets no description, step length or hero; the camera
    // step must still run and report the end.
    Stage bare(context, "none");
    bare.cameraStep();
    EXPECT_TRUE(bare.cameraAtEnd);
}

TEST(StageCamera, PlacedFromTheKeysOrTheInitialPosition) {
    CameraStage s(cameraStreet({{"checkpoints", {{{"start", {0, 0, 0}}, {"end", {20, 0, 0}}, {"camDist", {4, 8}}}}}}));
    s.stage->checkpoints.clear();  // as in a load, which copies the checkpoints afterwards
    s.addHero({2, 0, 1});
    s.stage->placeCamera();
    // The eye comes from the first key's start, while target and focus come from the hero at (2,
    // 0, 1).
    EXPECT_FLOAT_EQ(s.stage->camera.eye.z, 7.0f);
    EXPECT_FLOAT_EQ(s.stage->camera.target.x, 2.0f);
    EXPECT_FLOAT_EQ(s.stage->camera.focus.z, 1.0f);
    EXPECT_FLOAT_EQ(s.stage->camera.distance, 4.0f) << "the first checkpoint's base distance";
    CameraStage none(json{{"camera", {{"keys", {{{"start", {0, 2.5, 7}}, {"end", {20, 2.5, 7}}}}}}}});
    none.stage->placeCamera();
    EXPECT_FLOAT_EQ(none.stage->camera.distance, 5.0f) << "no checkpoint";
    CameraStage placed(cameraStreet({{"camera", {{"initialPos", {1, 2, 3}}}}}));
    placed.stage->placeCamera();
    // The keys are still present after the patch and would give a height of 2.5, so 2 shows that
    // initialPos wins.
    EXPECT_FLOAT_EQ(placed.stage->camera.eye.y, 2.0f);
}

TEST(StageCamera, CheckpointsPastTheKeysUseTheLastKey) {
    // Ends up with 18 checkpoints but 16 keys, where key i lies at (i, 1, 1), so the key in use
    // can be read off the result.
    json d = cameraStreet();
    for (int i = 1; i < 18; ++i) {
        d["checkpoints"].push_back(d["checkpoints"][0]);
    }
    for (int i = 1; i < 16; ++i) {
        d["camera"]["keys"].push_back({{"start", {i, 1, 1}}, {"end", {i, 1, 1}}});
    }
    CameraStage s(d);
    s.stage->checkpoint = 17;
    s.look({0, 2.5f, 7}, {0, 0, 0});
    s.stage->aimCamera();
    // At progress 0 the eye is wanted toward the last key, (15, 1, 1), from the target at the origin.
    const Vec3 wanted = s.stage->camera.wantedEye;
    ASSERT_GT(wanted.z, 0.0f);
    // The ratio x / z does not depend on how far out the eye is placed, so 15 identifies key 15
    // whatever the distance.
    EXPECT_NEAR(wanted.x / wanted.z, 15.0f, 1e-4f);
}

TEST(BodyWalls, EnemiesFirstAsRoomAllows) {
    CameraStage s(json::object());
    Stage& st = *s.stage;
    StageGeometry& g = st.world.geometry;
    // The camera's three slots stay reserved after the 74, so body walls start at 77. The table
    // ends at 80, which leaves room for three of the five enemies and no hero.
    g.wallListCount[SectionCheckpoint] = 74;
    for (int i = 0; i < 5; ++i) {
        s.addEnemy({float(i), 0, 0}, false);
    }
    s.addHero({0, 0, 5});
    st.updateBodyWalls();
    EXPECT_EQ(g.wallListCount[SectionEnemyBodies], 3);
    EXPECT_EQ(g.wallListCount[SectionHeroBodies], 0);
    EXPECT_EQ(g.wallCount, 80);
    // These count the bodies that were there, not the walls that fitted.
    EXPECT_EQ(st.bodyWallEnemies, 5);
    EXPECT_EQ(st.bodyWallHeroes, 1);
    // A second call rebuilds the body walls in the same slots instead of adding to them.
    st.updateBodyWalls();
    EXPECT_EQ(g.wallCount, 80);
    EXPECT_EQ(g.wallLists[SectionEnemyBodies][2], 79);

    // Only the world's pointers go; ownedEnemies still owns the objects. The hero now gets slot
    // 77, making the count 78.
    st.world.enemies.clear();
    st.updateBodyWalls();
    EXPECT_EQ(g.wallListCount[SectionEnemyBodies], 0);
    EXPECT_EQ(g.wallListCount[SectionHeroBodies], 1);
    EXPECT_EQ(g.wallCount, 78);
}

TEST(BodyWalls, ShapeAndScale) {
    CameraStage s(json::object());
    Stage& st = *s.stage;
    s.context.gameplayChanges.bodyWallScale = 2.0f;
    Enemy& enemy = s.addEnemy({1, 0, 2}, false);
    enemy.modelOffset = {0, 1.8f, 0};
    Hero& hero = s.addHero({0, 0, 0});
    // Turned a quarter from the enemy's default facing, so the hero's wall runs along z where the
    // enemy's runs along x.
    hero.facingCos = 0.0f;
    hero.facingSin = 1.0f;
    hero.pose.world.resize(3);
    // Sets the height of the upper arm bone; the expected yMax lies 0.1 below it, as the enemy's
    // lies 0.1 below its modelOffset.
    hero.pose.world[2].m[13] = 1.5f;
    hero.rUpperArmBone = 2;
    st.updateBodyWalls();
    const StageGeometry& g = st.world.geometry;
    const WallSegment& e = g.walls[g.wallLists[SectionEnemyBodies][0]];
    EXPECT_FLOAT_EQ(e.length, 2.4f);
    // Half of the length 2.4 from the enemy's centre at x 1.
    EXPECT_FLOAT_EQ(e.x0, 2.2f);
    EXPECT_NEAR(e.yMin, 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(e.yMax, 1.7f);
    EXPECT_FLOAT_EQ(e.tolerance, 0.6f);
    const WallSegment& h = g.walls[g.wallLists[SectionHeroBodies][0]];
    EXPECT_FLOAT_EQ(h.z0, 1.2f);
    EXPECT_NEAR(h.yMin, -0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(h.yMax, 1.4f);
    EXPECT_FLOAT_EQ(h.tolerance, 0.1f);
}

}  // namespace
}  // namespace vexa::gameplay
