// The scene's steps: extern meshes loop, mesh animations run to their end and fire their cues.
#include "objects_fixture.h"

namespace vexa::test {
namespace {

using nlohmann::json;
using namespace vexa::gameplay;

TEST(SceneUpdate, ExternMeshesLoopDroppingTheOvershoot) {
    HeadlessStage run;
    Stage& s = *run;
    s.externMeshes.resize(2);
    s.externMeshes[0].loopFrames = 12.5f;
    s.externMeshes[1].loopFrames = 0.0f;  // "frames" 0
    s.world.worldDt = 2.0f / 30.0f;       // two frames a step
    std::vector<float> seen;
    for (int i = 0; i < 8; ++i) {
        s.updateExternMeshes();
        seen.push_back(s.externMeshes[0].frame);
        EXPECT_EQ(s.externMeshes[1].frame, 0.0f);
    }
    const std::vector<float> expected = {2, 4, 6, 8, 10, 12, 0, 2};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_NEAR(seen[i], expected[i], 1e-4f) << i;
    }
}

TEST(SceneUpdate, CuesFireOnceWithinTheAnimation) {
    HeadlessStage run;
    setUpScene(run);
    Stage& s = *run;
    ASSERT_EQ(s.meshAnims.size(), 1u);
    MeshAnim& door = s.meshAnims[0];
    door.frames = 60.0f;
    door.cues = json::array({{{"sfx", "Metal"}}, {{"frame", 61}, {"sfx", "Metal"}}, {{"frame", 30}, {"sfx", "Bell"}}});
    door.cueFired.assign(3, false);
    s.world.worldDt = 0.0125f;
    s.updateMeshAnimCues();
    EXPECT_EQ(door.frame, -1.0f);  // not started: nothing runs
    s.runActions(json::array({{{"op", "playMeshAnim"}, {"id", "door"}}}));
    EXPECT_EQ(door.frame, 0.0f);
    s.updateMeshAnimCues();
    EXPECT_TRUE(door.cueFired[0]);  // the cue at frame 0 fires in the first step
    int metal = 0;
    for (const Audio::Call& call : run.services.audio.calls()) {
        metal += call.what == "play" && call.sound == "hmetal1.wav";
    }
    EXPECT_EQ(metal, 1);
    for (int i = 0; i < 300; ++i) {
        s.updateMeshAnimCues();
    }
    EXPECT_NEAR(door.frame, 60.0f, 0.4f);  // stays at its end
    EXPECT_GE(door.frame, 60.0f);
    EXPECT_FALSE(door.done);               // without removeAtEnd
    EXPECT_FALSE(door.cueFired[1]);        // beyond "frames": never
    EXPECT_TRUE(door.cueFired[2]);         // other sounds fire silently
}

TEST(SceneUpdate, RemoveAtEndEndsTheAnimation) {
    HeadlessStage run;
    setUpScene(run);
    MeshAnim& door = run->meshAnims[0];
    door.removeAtEnd = true;
    door.frame = 44.0f;
    run->world.worldDt = 1.0f / 30.0f;
    run->updateMeshAnimCues();
    EXPECT_TRUE(door.done);
    run->updateMeshAnimCues();
    EXPECT_EQ(door.frame, 45.0f);
}

}  // namespace
}  // namespace vexa::test
