// The pack's stage 1b on a loaded headless stage: the helicopter of its ".x" scene lands with its
// main rotor's hub over the pad in the boss section, where the heroes fight when it comes down, and
// its waiting loop closes on itself; the overlay's flight and rig fit that scene; the landed blades
// reach a hero up on the dock by the pad, again once each hit reaction is over; and Roger, carried
// in from the first checkpoint out of the heroes' reach, jumps down beside the helicopter.
#include "support/stage/headless_stage.h"

#include "core/base/env_switch.h"
#include "gameplay/bosses/roger.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/scripts/stage1b_script.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa::test {
namespace {

using namespace vexa::gameplay;

Vec3 placeOf(const Mat4& m) { return {m.m[12], m.m[13], m.m[14]}; }

class Stage1bYard : public ::testing::Test {
protected:
    void SetUp() override { rereadEnvSwitches(); }
    void TearDown() override { rereadEnvSwitches(); }

    static HeadlessStage::Options options() {
        HeadlessStage::Options o;
        o.stage = "stage1b";
        o.load = true;
        return o;
    }
    static Stage1bScript& script(HeadlessStage& run) {
        auto* s = dynamic_cast<Stage1bScript*>(run->script.get());
        EXPECT_NE(s, nullptr);
        return *s;
    }
    static Vec3 trackAt(const Stage1bScript& s, float frame) { return placeOf(s.parentWorld * s.track.sample(frame)); }

    ScopedEnv seed{"VEXA_SEED", "4242"};
};

TEST_F(Stage1bYard, TheHelicopterLandsOnThePadAndItsWaitingLoopCloses) {
    LogCapture log;
    HeadlessStage run(options());
    ASSERT_TRUE(run.loaded);
    Stage1bScript& s = script(run);
    EXPECT_TRUE(log.contains("stage1b: helicopter rig (1110 frames)"));
    EXPECT_GE(s.mainRotorNode, 0);
    EXPECT_GE(s.tailRotorNode, 0);
    const Vec3 hub = s.hubPoint(s.parentWorld * s.track.sample(s.length));
    EXPECT_NEAR(hub.x, 0.24f, 0.01f);
    EXPECT_NEAR(hub.z, -98.4f, 0.01f);
    // Starting over past frame 1100 puts the helicopter where it was: no jump in the picture.
    EXPECT_LT((trackAt(s, s.loopFrame) - trackAt(s, 0.0f)).length(), 0.01f);
    EXPECT_LT(trackAt(s, s.landFrame).y - trackAt(s, s.length).y, 6.0f);
}

TEST_F(Stage1bYard, TheOverlaysFlightAndRigFitTheScene) {
    HeadlessStage run(options());
    ASSERT_TRUE(run.loaded);
    Stage1bScript& s = script(run);
    const std::filesystem::path folder = packData() / "TheVexa" / "overlay" / "gamedata" / "stages";
    LogCapture log;
    s.readRig(folder / "stage1b.rig.json");
    ASSERT_TRUE(s.hasFilePivots) << log.text();
    EXPECT_LT((s.filePivots[0] - s.defaultPivots[0]).length(), 0.05f);
    EXPECT_LT((s.filePivots[1] - s.defaultPivots[1]).length(), 0.05f);
    s.loadFlight(folder / "stage1b.flight.json");
    ASSERT_EQ(s.flight.size(), 1111u) << log.text();
    EXPECT_FLOAT_EQ(s.length, 1110.0f);
    EXPECT_FLOAT_EQ(s.landFrame, 1050.0f);
    EXPECT_FLOAT_EQ(s.loopFrame, 1100.0f);
    EXPECT_LT(s.landOffset.length(), 0.001f);
    for (const float frame : {0.0f, 77.0f, 333.0f, 600.0f, 901.0f, 1049.0f, 1104.0f}) {
        const Mat4 flown = s.flightMatrix(frame);
        const Mat4 tracked = s.parentWorld * s.track.sample(frame);
        EXPECT_LT((placeOf(flown) - placeOf(tracked)).length(), 0.002f) << frame;
        const Vec3 nose{flown.m[8], flown.m[9], flown.m[10]};
        EXPECT_LT((nose - Vec3{tracked.m[8], tracked.m[9], tracked.m[10]}).length(), 0.002f) << frame;
    }
}

TEST_F(Stage1bYard, TheLandedBladesHitAHeroOnTheDockAgainAfterEachReaction) {
    ScopedEnv from("VEXA_CHOPPER_FROM", "1110");
    rereadEnvSwitches();
    LogCapture log;
    HeadlessStage run(options());
    ASSERT_TRUE(run.loaded);
    for (int i = 0; i < 800 && run->phase == PhaseStart; ++i) run.step(1);
    ASSERT_TRUE(script(run).landed);
    Hero& hero = *run->world.heroes[0];
    const auto onTheDock = [&hero] {
        hero.position = {-2.2f, 2.0f + hero.def().translationY, -98.0f};
        hero.pelvisPosition = {-2.2f, 3.0f, -98.0f};
    };
    onTheDock();
    // Once his time without hits from the start is over.
    const char* line = "stage1b: the rotor blades hit player 1 (life ";
    for (int i = 0; i < 400 && !log.contains(line); ++i) run.step(1);
    ASSERT_EQ(log.count(line), 1u) << log.text();
    EXPECT_EQ(hero.status, HeroIsHit);
    // The same blow again only once his reaction is over; back on the dock, he is hit again.
    for (int i = 0; i < 2000 && hero.status == HeroIsHit; ++i) {
        run.step(1);
        ASSERT_EQ(log.count(line), 1u) << "during the reaction, step " << i;
    }
    for (int i = 0; i < 2000 && hero.status != HeroWaiting && hero.status != HeroWalking; ++i) run.step(1);
    onTheDock();
    for (int i = 0; i < 400 && log.count(line) < 2; ++i) run.step(1);
    EXPECT_EQ(log.count(line), 2u);
}

TEST_F(Stage1bYard, RogerIsCarriedOutOfReachAndJumpsDownBesideTheHelicopter) {
    ScopedEnv from("VEXA_CHOPPER_FROM", "1040");
    ScopedEnv jumps("VEXA_ROGER_JUMPS", "1");
    rereadEnvSwitches();
    LogCapture log;
    HeadlessStage run(options());
    ASSERT_TRUE(run.loaded);
    float lowest = 1e9f;
    for (int i = 0; i < 2000 && !log.contains("roger lands at"); ++i) {
        const bool carried = script(run).bossMode >= 0;  // placed by the helicopter in the last step
        run.step(1);
        const Roger* roger = dynamic_cast<const Roger*>(run->boss);
        if (roger && carried && roger->status == Helicopter && roger->carryMode < 2) {
            lowest = std::min(lowest, roger->pelvisPosition.y);
        }
    }
    ASSERT_TRUE(log.contains("roger lands at")) << log.text();
    // The heroes cannot reach him in the helicopter, landed or not (the ground is at 0).
    EXPECT_GT(lowest, 2.5f);
    const Enemy& roger = *run->boss;
    EXPECT_EQ(roger.status, Waiting);
    EXPECT_GT(roger.position.x, -3.0f);
    EXPECT_LT(roger.position.x, 9.0f);
    EXPECT_LT(roger.position.z, -86.0f);
    EXPECT_GT(roger.position.z, -106.0f);
    // By the open door on the helicopter's right, a couple of metres from its hub.
    const Vec3 hub = script(run).hubPoint(script(run).heliWorld);
    const float dx = roger.position.x - hub.x, dz = roger.position.z - hub.z;
    EXPECT_LT(dx * dx + dz * dz, 9.0f);
    EXPECT_GT(dx, 1.0f);
}

}  // namespace
}  // namespace vexa::test
