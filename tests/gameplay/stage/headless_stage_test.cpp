#include "support/stage/headless_stage.h"
#include "support/stage/test_recorder.h"

#include "io/input/input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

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

// One stretch of a script: the first player's input held for a number of steps.
struct ScriptPart {
    int steps;
    PlayerInput input;
};

PlayerInput walking(bool right, bool punch, bool kick) {
    PlayerInput in;
    in.right = right;
    in.left = !right;
    in.punch = punch;
    in.kick = kick;
    return in;
}

// Stage1 loaded with a fixed seed and two heroes, stepped past its start, then the script for
// the first hero: the digest every 10 steps while the script plays, and how far (x, z) the hero
// went.
std::pair<std::vector<uint64_t>, float> digestStream(const std::vector<ScriptPart>& script) {
    ScopedEnv seed("VEXA_SEED", "4242");
    ScopedEnv players("VEXA_PLAYERS", "max,alfred");
    HeadlessStage::Options options;
    options.load = true;
    options.services.audio = false;
    HeadlessStage run(options);
    EXPECT_TRUE(run.loaded);
    for (int i = 0; i < 2000 && run->phase != gameplay::PhasePlay; ++i) {
        run.step(1);
    }
    EXPECT_EQ(run->phase, gameplay::PhasePlay);
    gameplay::Hero& hero = *run->world.heroes[0];
    PlayerInput input;
    hero.inputOverride = &input;
    const Vec3 start = hero.pelvisPosition;
    std::vector<uint64_t> stream;
    int step = 0;
    for (const ScriptPart& part : script) {
        input = part.input;
        for (int i = 0; i < part.steps; ++i, ++step) {
            run.step(1);
            if (step % 10 == 9) {
                stream.push_back(run.digest());
            }
        }
    }
    const Vec3 moved = hero.pelvisPosition - start;
    return {stream, std::sqrt(moved.x * moved.x + moved.z * moved.z)};
}

// Past the start, where the heroes walk and fight: one script gives one digest stream twice,
// another script gives another; the stream changes as the hero goes.
TEST(HeadlessStage, TwoRunsOfOneScriptGiveOneDigest) {
    const std::vector<ScriptPart> walkAndFight = {{160, walking(true, false, false)},
                                                  {40, walking(true, true, false)},
                                                  {40, walking(true, false, true)},
                                                  {80, walking(true, true, false)},
                                                  {80, PlayerInput{}}};
    std::vector<ScriptPart> kickFirst = walkAndFight;
    std::swap(kickFirst[1], kickFirst[2]);
    const auto a = digestStream(walkAndFight);
    const auto b = digestStream(walkAndFight);
    const auto other = digestStream(kickFirst);
    EXPECT_GT(a.second, 1.5f) << "the hero walks and fights";
    ASSERT_EQ(a.first.size(), 40u);
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
    EXPECT_NE(a.first, other.first);
    const std::set<uint64_t> distinct(a.first.begin(), a.first.end());
    EXPECT_GT(distinct.size(), 25u) << "the digest follows the play";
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
