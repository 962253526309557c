// The script hooks as the stage calls them: the factory's names, the order within load, a step
// of each phase, a frame and the teardown, on a loaded headless stage with a script that notes
// every call.
#include "support/stage/headless_stage.h"

#include "core/base/env_switch.h"
#include "gameplay/scripts/stage_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vexa::test {
namespace {

using nlohmann::json;
using namespace vexa::gameplay;

using Calls = std::vector<std::string>;

// Each hook appends one line to a list the test owns. The destructor writes to it as well, so the
// list has to outlive the stage: the tests declare it first.
class NotingScript : public StageScript {
public:
    NotingScript(Calls* calls, bool allowClear) : calls(calls), allowClear(allowClear) {}
    ~NotingScript() override {
        // expired() turns true once the last owner has released the assets. A script whose onLoad
        // never ran would report the same, since an empty weak_ptr counts as expired.
        calls->push_back(heroAssets.expired() ? "destroyed after the heroes' assets" : "destroyed too early");
    }
    void onLoad(Stage& stage) override {
        calls->push_back("onLoad");
        // Held weakly so that the script itself does not keep the assets alive and spoil the order
        // the destructor reports.
        heroAssets = stage.world.heroes.front()->assets;
    }
    void onUnload(Stage&) override { calls->push_back("onUnload"); }
    void onCheckpointEnter(Stage&, int c) override { calls->push_back("onCheckpointEnter " + std::to_string(c)); }
    bool mayClearCheckpoint(Stage&, int c) override {
        calls->push_back("mayClearCheckpoint " + std::to_string(c));
        return allowClear;
    }
    void update(Stage&, float, int phase) override { calls->push_back("update " + std::to_string(phase)); }
    void bossUpdate(Stage&, float, int phase) override { calls->push_back("bossUpdate " + std::to_string(phase)); }
    void adjustCameraTarget(Stage&, Vec3&) override { calls->push_back("adjustCameraTarget"); }
    void cameraInterest(Stage&, Vec3&, int&, int&) override { calls->push_back("cameraInterest"); }
    void onPropDestroyed(Stage&, int prop) override { calls->push_back("onPropDestroyed " + std::to_string(prop)); }
    void render(Stage&, render::RenderWorld&) override { calls->push_back("render"); }
    void preRender(Stage&, render::RenderWorld&) override { calls->push_back("preRender"); }

private:
    Calls* calls;
    bool allowClear;
    std::weak_ptr<CharacterAssets> heroAssets;
};

// Four empty checkpoints along the street; each clears as soon as play begins.
HeadlessStage::Options road(json root = json::object()) {
    json checkpoints = json::array();
    for (int c = 0; c < 4; ++c) {
        // Checkpoint c runs from x = 10c to 10c + 10, with the view 2 and the floor 5 further at
        // both ends: for c = 1 that is 10 to 20, 8 to 22 and 5 to 25, so neighbouring floors
        // overlap.
        const double x0 = 10.0 * c;
        checkpoints.push_back({{"start", {x0, 0, 0}},
                               {"end", {x0 + 10, 0, 0}},
                               {"view", {{"minX", x0 - 2}, {"maxX", x0 + 12}, {"minZ", -6}, {"maxZ", 6}}},
                               {"hplanes", {{{"quad", {{x0 - 5, -6}, {x0 + 15, -6}, {x0 + 15, 6}, {x0 - 5, 6}}},
                                             {"y", 0}, {"id", 0}}}},
                               {"exit", {{"requireEndPassed", false}}}});
    }
    json d = {{"id", "road"},
              {"meshes", {{"stage", "stage1.mme"}, {"x", "stage1.x"}}},
              {"timing", {{"startStage", 2}, {"endStage", 30}}},
              {"render", {{"fov", 0.785}, {"near", 1.5}, {"far", 140.0}, {"clearColor", {0.2, 0.2, 0.25}}}},
              {"ambientColor", {0.3, 0.3, 0.35}},
              {"fog", {{"enabled", true}, {"start", 20.0}, {"end", 70.0}, {"color", {0.2, 0.2, 0.25}}}},
              {"players", {{"spawn", {{"x", 1.0}, {"z", 0.0}}}}},
              {"checkpoints", checkpoints}};
    d.update(root);
    HeadlessStage::Options options;
    options.stage = "road";
    options.description = d;
    options.load = true;
    return options;
}

HeadlessStage::Options noted(Calls& calls, bool allowClear = true) {
    HeadlessStage::Options options = road();
    // The requested name is ignored, so a stage without a script key still gets the noting script.
    options.script = [&calls, allowClear](const std::string&) {
        return std::make_unique<NotingScript>(&calls, allowClear);
    };
    return options;
}

// Steps until the start phase is over (at most 10 s).
void stepIntoPlay(HeadlessStage& run) {
    for (int i = 0; i < 800 && run->phase == PhaseStart; ++i) {
        run.step(1);
    }
}

class StageScripts : public ::testing::Test {
protected:
    // gtest builds the fixture's members before SetUp, so the seed is in the environment when the
    // switches are read.
    void SetUp() override { rereadEnvSwitches(); }
    void TearDown() override { rereadEnvSwitches(); }
    ScopedEnv seed{"VEXA_SEED", "7"};
};

TEST_F(StageScripts, TheFactoryByExactName) {
    struct Case {
        const char* name;
        bool warns;
    };
    // Names match by case and to the last character: a capital S or a trailing space makes them
    // unknown. Even then the factory returns a script rather than null, and the empty name does so
    // without a warning.
    const Case cases[] = {{"", false}, {"Stage1b", true}, {"stage4c ", true}, {"stage2b", false}, {"playroom", false}};
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_NE(makeStageScript(c.name), nullptr) << c.name;
        EXPECT_EQ(log.contains("stage script '" + std::string(c.name) + "' unknown"), c.warns) << c.name;
        EXPECT_EQ(log.contains("unknown"), c.warns) << c.name;
    }
}

TEST_F(StageScripts, AStageWithoutAScriptOrAWrongNamePlaysOn) {
    struct Case {
        json root;
        const char* line;  // "" for none
    };
    const Case cases[] = {
        {json::object(), ""},
        {{{"script", ""}}, ""},
        {{{"script", "Stage1b"}}, "stage script 'Stage1b' unknown"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        HeadlessStage run(road(c.root));
        ASSERT_TRUE(run.loaded) << c.root.dump();
        stepIntoPlay(run);
        run.step(2);
        // One checkpoint clears per step, so two steps of play lead from 0 to 2.
        EXPECT_EQ(run->checkpoint, 2) << c.root.dump();  // the base script lets each clear
        EXPECT_EQ(log.contains("unknown"), *c.line != 0) << c.root.dump();
        if (*c.line) {
            EXPECT_TRUE(log.contains(c.line));
        }
    }
}

TEST_F(StageScripts, TheStartCheckpointIsEnteredBeforeTheLoadEnds) {
    ScopedEnv at("VEXA_CHECKPOINT", "2");
    Calls calls;
    HeadlessStage run(noted(calls));
    ASSERT_TRUE(run.loaded);
    // The start checkpoint's enter hook comes before onLoad, so it cannot rely on anything onLoad
    // sets up; checkpoints 0 and 1 are skipped without a call.
    EXPECT_EQ(calls, (Calls{"onCheckpointEnter 2", "onLoad"}));
}

TEST_F(StageScripts, TheHooksOfEachPhaseInOrder) {
    Calls calls;
    HeadlessStage run(noted(calls));
    ASSERT_TRUE(run.loaded);
    EXPECT_EQ(calls, (Calls{"onCheckpointEnter 0", "onLoad"}));

    // The step that ends the start still hands phase 0 to the script.
    stepIntoPlay(run);
    EXPECT_EQ(calls.back(), "update 0");
    EXPECT_EQ(run->phase, PhasePlay);

    calls.clear();
    run.step(1);
    run.draw();
    // The number after update and bossUpdate is the phase, not the checkpoint. Checkpoint 1 is
    // entered before update runs in that same step, and its own clearing is not asked until a
    // later step; the last two calls come from draw.
    EXPECT_EQ(calls, (Calls{"cameraInterest", "adjustCameraTarget", "mayClearCheckpoint 0", "onCheckpointEnter 1",
                            "update 1", "bossUpdate 1", "preRender", "render"}));

    for (const int phase : {PhaseGameOver, PhaseExitMenu}) {
        run->phase = phase;
        calls.clear();
        run.step(3);
        EXPECT_TRUE(calls.empty()) << phase;
    }
    // Back in play, so that the freeze alone accounts for the silence.
    run->phase = PhasePlay;
    run->world.freezeTimer = 0.0f;  // frozen for good
    calls.clear();
    run.step(3);
    EXPECT_TRUE(calls.empty());

    calls.clear();
    run.stage.reset();
    // Teardown calls onUnload first and destroys the script last, when the heroes' assets are
    // gone, so clean-up that needs them cannot wait for the destructor.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls.front(), "onUnload");
    EXPECT_EQ(calls.back(), "destroyed after the heroes' assets");
}

TEST_F(StageScripts, AScriptCanHoldACheckpoint) {
    Calls calls;
    HeadlessStage run(noted(calls, false));
    ASSERT_TRUE(run.loaded);
    stepIntoPlay(run);
    calls.clear();
    run.step(10);
    EXPECT_EQ(run->checkpoint, 0);
    // The exit asks for nothing else, so the refusal alone holds checkpoint 0, and the script is
    // asked anew in each of the ten steps.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "mayClearCheckpoint 0"), 10);
}

}  // namespace
}  // namespace vexa::test
