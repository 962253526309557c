// The bulldozer of the pack's stage 4c on a loaded headless stage: its rig and engine, its loop,
// whoever it runs over, checkpoint 4's snap and gate, the drawing, and a scene whose bulldozer
// has no motion.
#include "support/stage/headless_stage.h"

#include "core/base/env_switch.h"
#include "gameplay/scripts/stage4c_script.h"
#include "gltf_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa::test {
namespace {

using nlohmann::json;
using namespace vexa::gameplay;

class Stage4c : public ::testing::Test {
protected:
    void SetUp() override { rereadEnvSwitches(); }
    void TearDown() override { rereadEnvSwitches(); }

    static HeadlessStage::Options options() {
        HeadlessStage::Options o;
        o.stage = "stage4c";
        o.load = true;
        return o;
    }
    static Stage4cScript& script(HeadlessStage& run) {
        auto* s = dynamic_cast<Stage4cScript*>(run->script.get());
        EXPECT_NE(s, nullptr);
        return *s;
    }
    static void stepIntoPlay(HeadlessStage& run) {
        for (int i = 0; i < 800 && run->phase == PhaseStart; ++i) {
            run.step(1);
        }
    }
    static Vec3 dozerAt(Stage4cScript& s) { return {s.bulldozerWorld[12], s.bulldozerWorld[13], s.bulldozerWorld[14]}; }

    ScopedEnv seed{"VEXA_SEED", "4242"};
};

TEST_F(Stage4c, TheRigAndItsEngine) {
    LogCapture log;
    HeadlessStage run(options());
    ASSERT_TRUE(run.loaded);
    Stage4cScript& s = script(run);
    EXPECT_TRUE(log.contains("stage4c: bulldozer rig (420 frames)"));
    EXPECT_GE(s.bulldozerNode, 0);
    EXPECT_GE(s.wheelsNode, 0);
    EXPECT_GE(s.wheels0Node, 0);
    bool started = false;
    for (const Audio::Call& call : run.services.audio.calls()) {
        if (call.what == "play" && call.sound == "ha1stage4c.wav") {
            started = true;
            EXPECT_EQ(call.value, -10000);
            EXPECT_EQ(call.pan, 0);
            EXPECT_TRUE(call.loop);
            EXPECT_EQ(call.voice, s.voice);
        }
    }
    EXPECT_TRUE(started);
    // Silent through the start; in play the volume follows the heroes' centre.
    stepIntoPlay(run);
    EXPECT_FLOAT_EQ(s.frame, 0.0f);
    run.step(1);
    const Vec3 d = dozerAt(s) - run->camera.focus;
    const Audio::Call& pan = run.services.audio.calls().back();
    const Audio::Call& volume = run.services.audio.calls()[run.services.audio.calls().size() - 2];
    EXPECT_EQ(volume.what, "setVoiceVolume");
    EXPECT_EQ(volume.value, int(-(d.x * d.x + d.z * d.z) * 8.0f));
    EXPECT_EQ(pan.what, "setVoicePan");
    EXPECT_EQ(pan.value, int(-1000.0f * d.z));
    // The first step drives at the starting 10 frames a second, the next at 25 (near the view,
    // below frame 70); the drawn bulldozer stays a step behind.
    EXPECT_NEAR(s.frame, 10.0f * 0.0125f, 1e-6);
    EXPECT_FLOAT_EQ(dozerAt(s).z, -4.0f);
    run.step(1);
    EXPECT_NEAR(s.frame, 35.0f * 0.0125f, 1e-6);
    EXPECT_GT(dozerAt(s).z, -4.0f);

    run->checkpoint = 5;
    run.step(1);
    EXPECT_EQ(run.services.audio.calls().back().value, 0);  // centred at the last checkpoint
    const int voice = s.voice;
    run.stage.reset();
    EXPECT_EQ(run.services.audio.calls().back().what, "stopVoice");
    EXPECT_EQ(run.services.audio.calls().back().voice, voice);
}

TEST_F(Stage4c, TheDriveStartsOverBelowCheckpointFour) {
    HeadlessStage run(options());
    ASSERT_TRUE(run.loaded);
    Stage4cScript& s = script(run);
    stepIntoPlay(run);
    struct Case {
        int checkpoint;
        bool startsOver;
    };
    for (const Case c : {Case{0, true}, Case{3, true}, Case{4, false}}) {
        run->checkpoint = c.checkpoint;
        s.frame = 359.9f;
        run.step(1);
        EXPECT_EQ(s.frame < 1.0f, c.startsOver) << c.checkpoint;
    }
    s.frame = 419.9f;
    run.step(1);
    EXPECT_FLOAT_EQ(s.frame, 420.0f);  // held at the end
    run.step(1);
    EXPECT_FLOAT_EQ(s.frame, 420.0f);
}

TEST_F(Stage4c, ItRunsOverWhoeverStandsInItsWay) {
    LogCapture log;
    HeadlessStage run(options());
    ASSERT_TRUE(run.loaded);
    Stage4cScript& s = script(run);
    stepIntoPlay(run);
    ASSERT_EQ(run->world.enemies.size(), 1u);  // the thug on its path
    Enemy& thug = *run->world.enemies.front();
    thug.life = 1000;  // it outlives many passes
    int firstHit = -1;
    int hits = 0;
    for (int i = 0; i < 800; ++i) {
        const int life = thug.life;
        run.step(1);
        if (thug.life < life) {
            ++hits;
            if (firstHit < 0) firstHit = i;
        }
    }
    ASSERT_GE(firstHit, 0) << log.text();
    EXPECT_GE(hits, 2);  // hit again once its hit reaction was over
    EXPECT_GE(log.count("stage4c: the bulldozer runs over "), size_t(hits));
    EXPECT_TRUE(log.contains("stage4c: the bulldozer runs over 1 (frame "));
    EXPECT_TRUE(log.contains("stage4c: bulldozer frame "));  // the 5 s trace
    EXPECT_GT(s.frame, 0.0f);
}

// The hero at the start stands on its path too, once heroes take blows.
TEST_F(Stage4c, ItRunsOverTheHeroAtTheStart) {
    LogCapture log;
    HeadlessStage run(options());
    ASSERT_TRUE(run.loaded);
    stepIntoPlay(run);
    Hero& hero = *run->world.heroes.front();
    hero.life = 1000;
    int hits = 0;
    for (int i = 0; i < 800; ++i) {
        const int life = hero.life;
        run.step(1);
        hits += hero.life < life;
    }
    if (hits == 0 && !log.contains("stage4c: the bulldozer runs over 2")) {
        Blow probe;
        probe.power = 1;
        probe.count = 1;
        probe.radius = 100.0f;
        probe.sources[0] = hero.pelvisPosition;
        if (hero.hit(probe) == 0) {
            GTEST_SKIP() << "heroes take no blows yet";
        }
    }
    EXPECT_GE(hits, 2);  // again once his hit reaction was over
}

TEST_F(Stage4c, CheckpointFourSnapsTheDrive) {
    LogCapture log;
    HeadlessStage run(options());
    ASSERT_TRUE(run.loaded);
    Stage4cScript& s = script(run);
    stepIntoPlay(run);
    EXPECT_FALSE(s.mayClearCheckpoint(*run, 4));
    EXPECT_TRUE(s.mayClearCheckpoint(*run, 3));
    run->leaveCheckpoint(4, false);
    EXPECT_EQ(run->checkpoint, 4);
    EXPECT_TRUE(log.contains("stage4c: bulldozer snapped to frame 420"));
    EXPECT_FLOAT_EQ(s.frame, 420.0f);
    EXPECT_TRUE(s.mayClearCheckpoint(*run, 4));
    // From then on it neither hurts, turns its wheels nor draws the camera.
    const float angle = s.wheelAngle;
    Vec3 sum;
    int count = 0, weight = 0;
    run.step(10);
    s.cameraInterest(*run, sum, count, weight);
    EXPECT_EQ(s.wheelAngle, angle);
    EXPECT_EQ(count, 0);
}

TEST_F(Stage4c, StartedAtCheckpointFourItOpensPastFrame260) {
    ScopedEnv at("VEXA_CHECKPOINT", "4");
    LogCapture log;
    HeadlessStage run(options());
    ASSERT_TRUE(run.loaded);
    Stage4cScript& s = script(run);
    EXPECT_FALSE(log.contains("snapped"));
    stepIntoPlay(run);
    // The hero waits at the checkpoint's end: only the script holds it, until the drive has
    // passed frame 260 (asked before this step's advance).
    Hero& hero = *run->world.heroes.front();
    float endPassedAt = -1.0f;
    float askedAt = 0.0f;
    for (int i = 0; i < 4000 && run->checkpoint == 4; ++i) {
        hero.position.x = hero.pelvisPosition.x = 31.5f;
        hero.position.z = hero.pelvisPosition.z = 0.0f;
        askedAt = s.frame;
        run.step(1);
        if (run->cameraAtEnd && endPassedAt < 0.0f) endPassedAt = s.frame;
    }
    EXPECT_EQ(run->checkpoint, 5);
    EXPECT_GE(endPassedAt, 0.0f);
    EXPECT_LT(endPassedAt, 200.0f);
    EXPECT_GT(askedAt, 260.0f);
    EXPECT_LT(askedAt, 260.2f);
}

TEST_F(Stage4c, DrawingChangesNothingOfThePlay) {
    HeadlessStage::Options quiet = options();
    quiet.services.audio = false;  // two stages at once; one audio device
    HeadlessStage drawn(quiet);
    HeadlessStage plain(quiet);
    ASSERT_TRUE(drawn.loaded && plain.loaded);
    for (int i = 0; i < 300; ++i) {
        drawn.step(1);
        drawn.draw();
        plain.step(1);
    }
    EXPECT_EQ(drawn.digest(), plain.digest());
    EXPECT_FLOAT_EQ(script(drawn).frame, script(plain).frame);
    // The bulldozer and its two wheel sets are among the drawn meshes.
    const size_t before = drawn.services.renderWorld.meshInstances.size();
    drawn->script.reset(new StageScript);
    drawn.draw();
    EXPECT_EQ(before, drawn.services.renderWorld.meshInstances.size() + 3);
}

TEST_F(Stage4c, ABulldozerWithoutMotionStaysIdle) {
    TempDir overlay;
    content::GltfWriter w;
    w.add("nodes", json{{"name", "bulldozer"}, {"translation", {1.5, 0, 4.5}}});
    w.add("scenes", json{{"nodes", {0}}});
    const auto bytes = w.glb();
    writeFile(overlay / "models/x/stage4c.glb", std::string(bytes.begin(), bytes.end()));
    HeadlessStage::Options o = options();
    o.services.overlayFolder = overlay.path();
    LogCapture log;
    HeadlessStage run(o);
    ASSERT_TRUE(run.loaded);
    Stage4cScript& s = script(run);
    EXPECT_TRUE(log.contains("stage4c: bulldozer motion missing"));
    EXPECT_FALSE(log.contains("bulldozer rig"));
    EXPECT_EQ(s.bulldozerNode, -1);
    EXPECT_EQ(s.voice, -1);
    stepIntoPlay(run);
    run.step(200);
    run.draw();
    EXPECT_FLOAT_EQ(s.frame, 0.0f);
    EXPECT_FALSE(log.contains("runs over"));
    EXPECT_TRUE(s.mayClearCheckpoint(*run, 4));
    run->leaveCheckpoint(4, false);
    EXPECT_FALSE(log.contains("snapped"));
}

}  // namespace
}  // namespace vexa::test
