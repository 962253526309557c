// When a checkpoint's first enemy appears within the world step, by what started the
// checkpoint, and what a jump along a path of checkpoints redoes of their looks.
#include "gameplay/objects/scene_records.h"
#include "models/model_data.h"
#include "support/stage/headless_stage.h"

#include <gtest/gtest.h>

namespace vexa::test {
namespace {

using nlohmann::json;
using namespace vexa::gameplay;

// A yard of two checkpoints: the first empty with the test's exit, the second with one thug.
HeadlessStage::Options timingYard(const json& firstExit, const json& root) {
    const json thug = {{"type", 0}, {"pos", {4, 0, 0}}};
    json first = {{"start", {0, 0, 0}}, {"end", {10, 0, 0}}, {"exit", firstExit}, {"enemies", json::array()}};
    json second = {{"start", {0, 0, 0}}, {"end", {10, 0, 0}}, {"enemies", {thug}}};
    json description = {{"id", "yard"}, {"enemies", {"thug"}}, {"checkpoints", {first, second}}};
    description.update(root);
    HeadlessStage::Options options;
    options.stage = "yard";
    options.description = description;
    return options;
}

TEST(CheckpointTiming, TheCameraSpawnsInItsStepTheDirectorInTheNext) {
    struct Case {
        const char* startedBy;
        json firstExit;
        json root;
        size_t enemiesAfterFirstStep;
    };
    const Case cases[] = {
        // The camera's exit starts checkpoint 1 before the step's spawn.
        {"camera", {{"requireEndPassed", false}}, json::object(), 1},
        // The director clears the boss section after the spawn, so the spawn waits a step.
        {"director", {{"never", true}}, {{"boss", {{"checkpoint", 0}, {"whenCleared", "next"}}}}, 0},
    };
    for (const Case& c : cases) {
        HeadlessStage run(timingYard(c.firstExit, c.root));
        ASSERT_EQ(run->enemyTypeIndex("thug"), 0);
        run->checkpoint = 0;
        run->startCheckpoint(0);
        run->phase = PhasePlay;
        run->world.worldDt = 0.0125f;
        run->stepWorld(false);
        EXPECT_EQ(run->checkpoint, 1) << c.startedBy;
        EXPECT_EQ(run->world.enemies.size(), c.enemiesAfterFirstStep) << c.startedBy;
        run->stepWorld(false);
        EXPECT_EQ(run->world.enemies.size(), 1u) << c.startedBy;
    }
}

TEST(CheckpointTiming, AJumpReplaysTheLooksOfThePathOnTheSavedLook) {
    HeadlessStage run;
    ASSERT_TRUE(run->loadScene());
    run->setupProps();
    const auto node = [&](const char* name) {
        const int n = run->sceneModel->findNode(name);
        EXPECT_GE(n, 0) << name;
        return size_t(std::max(n, 0));
    };
    const size_t houses = node("houses"), kerb = node("kerb"), shopWindow = node("shop_window"), street = node("street"),
                 fan = node("fan");
    run->savedMeshVisibility = run->nodeOwner;
    const auto hide = [](const char* mesh) { return json::array({{{"op", "hideMesh"}, {"mesh", mesh}}}); };
    run->checkpoints.resize(3, run->checkpoints[0]);
    run->checkpoints[0].onEnter = hide("houses");
    run->checkpoints[0].onCleared = hide("kerb");
    run->checkpoints[1].onEnter = hide("shop_window");  // not on the path
    run->checkpoints[2].onEnter = json::array({{{"op", "hideMesh"}, {"mesh", "street"}},
                                               {{"op", "spawnEvils"}, {"enemies", {{{"type", 0}}}}}});
    run->checkpoints[2].onCleared = hide("fan");  // the path's last: not yet cleared
    run->runActions(hide("shop_window"));             // hidden now, shown on the saved look
    run->jumpToCheckpoints({0, 2}, 0.5f);
    EXPECT_EQ(run->nodeOwner[houses], OwnerNobody);
    EXPECT_EQ(run->nodeOwner[kerb], OwnerNobody);
    EXPECT_EQ(run->nodeOwner[street], OwnerNobody);
    EXPECT_EQ(run->nodeOwner[shopWindow], run->savedMeshVisibility[shopWindow]);
    EXPECT_EQ(run->nodeOwner[fan], run->savedMeshVisibility[fan]);
    EXPECT_EQ(run->nextPendingEnemy, -1);  // only the looks are replayed
    EXPECT_TRUE(run->world.enemies.empty());
}

}  // namespace
}  // namespace vexa::test
