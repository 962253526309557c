#include "support/stage/headless_stage.h"
#include "support/stage/test_recorder.h"

#include "io/input/input.h"

#include <gtest/gtest.h>

namespace vexa::test {
namespace {

using nlohmann::json;

TEST(HeadlessStage, ThePackStageSteps) {
    HeadlessStage run;
    gameplay::Stage& stage = *run;
    EXPECT_EQ(stage.description->id, "stage1");
    ASSERT_EQ(stage.world.heroes.size(), 1u);
    EXPECT_EQ(stage.world.geometry.wallListCount[gameplay::SectionCheckpoint], 4);  // the street closed at both ends
    EXPECT_EQ(stage.world.geometry.floorListCount[gameplay::SectionCheckpoint], 7);  // the street and six prop tops
    run.step(140);  // past the 40-tick start: the body walls come with the play
    EXPECT_EQ(stage.stepCounter, 140);
    EXPECT_EQ(stage.phase, gameplay::PhasePlay);
    EXPECT_EQ(stage.world.geometry.wallListCount[gameplay::SectionCamera], 3);
    EXPECT_EQ(stage.world.geometry.wallListCount[gameplay::SectionHeroBodies], 1);
    run.draw();
}

TEST(HeadlessStage, TwoRunsOfOneScriptGiveOneDigest) {
    const auto runOnce = [] {
        HeadlessStage::Options options;
        options.players = 2;
        HeadlessStage run(options);
        run.services.input.addScriptedEvent("key:Right:80");
        run->world.random = 4242;
        run.step(120);
        return std::make_pair(run.digest(), run->camera.eye.x);
    };
    const auto a = runOnce();
    const auto b = runOnce();
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
}

TEST(HeadlessStage, ATestsOwnDescription) {
    HeadlessStage::Options options;
    options.stage = "tiny";
    options.description = {{"id", "tiny"},
                           {"players", {{"spawn", {{"x", 2}, {"z", 1}}}}},
                           {"checkpoints", {{{"start", {0, 0, 0}}, {"end", {10, 0, 0}}, {"maxEvilsPerGood", 2},
                                              {"vplanes", {{{"a", {0, -3}}, {"b", {10, -3}}, {"y", {0, 3}}}}}}}}};
    HeadlessStage run(options);
    EXPECT_TRUE(std::filesystem::exists(run.root / "gamedata/stages/tiny.json"));
    EXPECT_EQ(run->world.maxEvilsPerGood, 2);
    EXPECT_FLOAT_EQ(run->world.geometry.walls[0].tolerance, 0.2f);
    EXPECT_FLOAT_EQ(run->world.heroes[0]->pelvisPosition.x, 2.0f);
    EXPECT_FLOAT_EQ(run->world.geometry.walls[0].z0, -3.0f);
    run.step(10);
}

TEST(HeadlessStage, TheRecorderDoubleComesFromTheMaker) {
    HeadlessStage::Options options;
    options.recorder = [] { return std::make_unique<TestRecorder>(TestRecorder::Mode::ReplayOver, 0.02f); };
    HeadlessStage run(options);
    ASSERT_NE(run->recorder, nullptr);
    EXPECT_TRUE(run->recorder->replaying());
    EXPECT_TRUE(run->recorder->over());
    EXPECT_FLOAT_EQ(run->recorder->stepLength(), 0.02f);
    PlayerInput inputs[4];
    bool pause = false;
    EXPECT_FALSE(run->recorder->syncInput(run->world, false, inputs, pause));

    gameplay::StageRecorder none;
    EXPECT_TRUE(none.syncInput(run->world, false, inputs, pause));
    EXPECT_FALSE(none.recording());
    EXPECT_FLOAT_EQ(none.stepLength(), 1.0f / 60.0f);
}

}  // namespace
}  // namespace vexa::test
