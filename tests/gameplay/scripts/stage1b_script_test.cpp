// The stage 1b helicopter over a scene of its own: a 37 s flight (1110 frames) with its two
// rotors, flown by the script step by step on the headless stage: the switches that hold or
// start it, the waiting loop, the carry modes handed to a boss, the blades once landed, the
// sound's volume, the rotor pivots and the wash.
#include "support/stage/headless_stage.h"

#include "core/base/env_switch.h"
#include "core/settings/settings.h"
#include "gameplay/bosses/roger.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/scripts/stage1b_script.h"
#include "models/model_data.h"
#include "render/render_world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vexa::test {
namespace {

using gameplay::Stage1bScript;

// The helicopter from (0, 20, 0) down to (0.22, 2.36, -49.47) over 37 s, and its two rotors.
std::unique_ptr<scene::Model> heliScene() {
    auto model = std::make_unique<scene::Model>();
    model->nodes.resize(3);
    model->nodes[0].name = "elicottero";
    model->nodes[1].name = "elicotter0";
    model->nodes[2].name = "elicotter1";
    model->roots = {0, 1, 2};
    scene::Channel flight;
    flight.node = 0;
    flight.path = 0;
    flight.times = {0.0f, 37.0f};
    flight.vec3Values = {{0.0f, 20.0f, 0.0f}, {0.22f, 2.36f, -49.47f}};
    scene::Animation motion;
    motion.channels = {flight};
    model->animations.push_back(motion);
    return model;
}

// A hero that stands where it is put and counts the blows offered to it.
class CountingHero : public gameplay::Hero {
public:
    using Hero::Hero;
    int hit(const gameplay::Blow& b) override {
        ++offered;
        last = b;
        return 1;
    }
    int offered = 0;
    gameplay::Blow last;
};

struct Flying {
    explicit Flying(const HeadlessStage::Options& options = {}) : run(options) {
        run->xSceneModel = heliScene();
        run->xScenePose = run->xSceneModel->restPose();
        run->xSceneModel->worldMatrices(run->xScenePose, Mat4());
        script.onLoad(*run);
    }
    void step(int n) {
        for (int i = 0; i < n; ++i) script.update(*run, 0.0125f, 1);
    }
    // Roger in the stage's boss slot.
    gameplay::Roger& boss() {
        gameplay::EnemySpawn spawn;
        spawn.type = run->enemyTypeIndex("roger");
        spawn.life = 60;
        spawn.behaviour = 0;
        gameplay::Enemy* e = run->spawnEnemy(spawn.type, spawn);
        run->boss = e;
        return *dynamic_cast<gameplay::Roger*>(e);
    }
    CountingHero& heroAt(float y) {
        run->world.heroes.clear();
        run->ownedHeroes.push_back(std::make_unique<CountingHero>(&run->world, nullptr, nullptr, 0, Vec3{}, 0.0f));
        CountingHero& h = static_cast<CountingHero&>(*run->ownedHeroes.back());
        h.position = {0.24f, y, -49.4f};
        run->world.heroes.push_back(&h);
        return h;
    }
    HeadlessStage run;
    Stage1bScript script;
};

class Stage1bFlight : public ::testing::Test {
protected:
    void SetUp() override { rereadEnvSwitches(); }
    void TearDown() override { rereadEnvSwitches(); }
};

TEST_F(Stage1bFlight, TheRigLineAndTheSound) {
    LogCapture log;
    Flying f;
    EXPECT_TRUE(log.contains("stage1b: helicopter rig (1110 frames)"));
    EXPECT_TRUE(log.contains("stage1b: helicopter sound ha1stage1b.wav looping"));
    EXPECT_GE(f.script.voice, 0);
    f.script.onUnload(*f.run);
    EXPECT_EQ(f.script.voice, -1);
}

// VEXA_CHOPPER_FRAME past the end holds the last frame and never lands; VEXA_CHOPPER_FROM below
// 0 starts at frame 0 and keeps the helicopter from looping.
TEST_F(Stage1bFlight, TheChopperSwitches) {
    {
        ScopedEnv held("VEXA_CHOPPER_FRAME", "99999");
        rereadEnvSwitches();
        LogCapture log;
        Flying f;
        gameplay::Roger& roger = f.boss();
        f.step(400);
        EXPECT_FLOAT_EQ(f.script.frame, 1110.0f);
        EXPECT_FALSE(f.script.landed);
        EXPECT_FALSE(log.contains("stage1b: helicopter landed"));
        EXPECT_EQ(roger.carryMode, 1);
    }
    ScopedEnv from("VEXA_CHOPPER_FROM", "-5");
    rereadEnvSwitches();
    LogCapture log;
    Flying f;
    f.step(1);
    EXPECT_NEAR(f.script.frame, 20.0f * 0.0125f, 1e-4f);  // over the view centre: 20 frames a second
    float last = f.script.frame;
    for (int i = 0; i < 4000 && !f.script.landed; ++i) {
        f.step(1);
        ASSERT_GE(f.script.frame, last) << i;  // no loop back to 0
        last = f.script.frame;
    }
    EXPECT_TRUE(log.contains("stage1b: helicopter landed"));
    EXPECT_EQ(log.count("stage1b: helicopter landed"), 1u);
}

// Waiting below checkpoint 3 with the descent before the loop's end: each round passes through
// mode 1 and back to 0, each change logged once.
TEST_F(Stage1bFlight, TheWaitingLoopPassesThroughTheDescent) {
    LogCapture log;
    Flying f;
    gameplay::Roger& roger = f.boss();
    f.script.landFrame = 600.0f;
    int rounds = 0;
    float last = 0.0f;
    for (int i = 0; i < 12000 && rounds < 2; ++i) {
        f.step(1);
        if (f.script.frame < last) ++rounds;
        last = f.script.frame;
    }
    ASSERT_EQ(rounds, 2);
    EXPECT_EQ(log.count("stage1b: boss status 1 (frame 6"), 2u);
    EXPECT_EQ(log.count("stage1b: boss status 0 (frame "), 3u);  // the first step, then each round
    EXPECT_EQ(roger.carryMode, 0);
    EXPECT_FALSE(f.script.landed);
}

// Landed, the blades offer their blow to a hero above 1.8 m every step, and spare him once Roger
// is down with the change on.
TEST_F(Stage1bFlight, TheBladesOfTheLandedHelicopter) {
    struct Case {
        float height;
        bool spare;
        int offered;  // of 10 steps
    };
    for (const Case c : {Case{1.8f, false, 0}, Case{1.81f, false, 10}, Case{2.5f, true, 0}}) {
        ScopedEnv from("VEXA_CHOPPER_FROM", "1110");
        rereadEnvSwitches();
        Flying f;
        f.run.services.context.gameplayChanges.rotorSparesAfterBoss = true;
        gameplay::Roger& roger = f.boss();
        if (c.spare) roger.life = 0;
        CountingHero& hero = f.heroAt(c.height);
        LogCapture log;
        f.step(10);
        ASSERT_TRUE(f.script.landed);
        EXPECT_EQ(hero.offered, c.offered) << c.height;
        EXPECT_EQ(log.contains("stage1b: Roger is down, the rotor blades spare the heroes"), c.spare);
        if (c.offered == 0) continue;
        EXPECT_EQ(hero.last.power, 12);
        EXPECT_EQ(hero.last.blowId, 222);
        EXPECT_FLOAT_EQ(hero.last.radius, 14.71f);
        EXPECT_TRUE(hero.last.blood);
        EXPECT_EQ(log.count("stage1b: the rotor blades hit player 1 (life "), 10u);
    }
}

// The heroes' centre on the helicopter: volume 0; 10 m off in x: -500.
TEST_F(Stage1bFlight, TheSoundFollowsTheHeroes) {
    ScopedEnv held("VEXA_CHOPPER_FRAME", "0");
    rereadEnvSwitches();
    Flying f;
    ASSERT_GE(f.script.voice, 0);
    for (const float off : {0.0f, 10.0f}) {
        f.run->camera.focus = {off, 20.0f, 0.0f};
        f.step(1);
        EXPECT_EQ(f.script.volume, int(-50.0f * off)) << off;
        EXPECT_EQ(f.script.pan, 0) << off;
    }
}

// The rig file's pivots are used by a render pipeline not named "classic".
TEST_F(Stage1bFlight, TheFilePivotsOutsideTheClassicPipeline) {
    for (const char* pipeline : {"classic", "modern"}) {
        TempDir overlay;
        writeFile(overlay / "gamedata" / "stages" / "stage1b.rig.json", R"({"fans": [[1, 2, 3], [4, 5, 6]]})");
        HeadlessStage::Options o;
        o.services.overlayFolder = overlay.path();
        Flying f(o);
        f.run.services.settings.renderPipeline = pipeline;
        f.script.placeRotors(0.0f);
        const Vec3 pivot = std::string(pipeline) == "classic" ? f.script.defaultPivots[0] : Vec3{1, 2, 3};
        const Vec3 hub = f.script.heliWorld.transformPoint(pivot);
        EXPECT_NEAR(f.script.mainRotorWorld.m[12], hub.x, 1e-4f) << pipeline;
        EXPECT_NEAR(f.script.mainRotorWorld.m[13], hub.y, 1e-4f) << pipeline;
    }
}

// Descending with the heroes at checkpoint 3, the wash rises under the hub.
TEST_F(Stage1bFlight, TheRotorWash) {
    ScopedEnv from("VEXA_CHOPPER_FROM", "1050");
    rereadEnvSwitches();
    Flying f;
    render::RenderWorld world;
    f.script.render(*f.run, world);
    EXPECT_TRUE(world.rotorWash.empty());
    f.step(60);
    f.script.render(*f.run, world);
    ASSERT_EQ(world.rotorWash.size(), 1u);
    EXPECT_GT(world.rotorWash[0][4], 0.0f);
    EXPECT_LE(world.rotorWash[0][4], 1.0f);
}

}  // namespace
}  // namespace vexa::test
