// The stage scene's load: which models it takes, the motion set, who draws each node, and the
// extras the description hangs on the nodes.
#include "gameplay/objects/scene_records.h"
#include "models/model_data.h"
#include "objects_fixture.h"

#include <stdexcept>

namespace vexa::test {
namespace {

using nlohmann::json;
using namespace vexa::gameplay;

// Loads headless stages from JSON descriptions and checks what the load leaves in the Stage's
// fields and in the log. Several tests take packStage's description, change a few members, wrap it
// with stageOptions and call loadScene. Node owners are looked up by name: sceneModel gives the
// index, which also indexes nodeOwner, and an unknown name gives -100 so that it fails the
// comparison instead of indexing with a negative number. A LogCapture has to exist before the load
// whose lines it checks. The last test calls withTechnique and jsonColor directly, without a
// stage.
int ownerOf(const Stage& stage, const char* node) {
    const int n = stage.sceneModel->findNode(node);
    return n < 0 ? -100 : stage.nodeOwner[size_t(n)];
}

TEST(SceneLoad, ThePackStageTakesItsModelsAndMotionSet) {
    LogCapture log;
    HeadlessStage run;
    // The load happens in here, so the capture above has to be made first for the log checks below
    // to see its lines.
    setUpScene(run);
    Stage& s = *run;
    // Fatal on purpose: the lines below dereference both models.
    ASSERT_TRUE(s.sceneModel && s.xSceneModel);
    EXPECT_EQ(s.sceneModel->name, "stage1");
    EXPECT_EQ(s.motionSet, s.xSceneModel.get());  // the .x scene has the motions
    EXPECT_EQ(s.motionPose, &s.xScenePose);
    EXPECT_FALSE(log.contains("MotionSet"));
    // One world matrix per node, so an index from findNode serves the pose as well as the model.
    EXPECT_EQ(s.scenePose.world.size(), s.sceneModel->nodes.size());
    // Who draws what.
    EXPECT_EQ(ownerOf(s, "street"), OwnerScene);
    EXPECT_EQ(ownerOf(s, "block"), OwnerScene);  // not breakable: part of the scene
    EXPECT_EQ(ownerOf(s, "debug_marker"), OwnerNobody);
    EXPECT_EQ(ownerOf(s, "car_glass"), OwnerNobody);  // the car's glass part
    EXPECT_EQ(ownerOf(s, "fan"), OwnerAnimated);
    EXPECT_EQ(ownerOf(s, "door"), OwnerAnimated);
    EXPECT_EQ(ownerOf(s, "lamp_ray"), OwnerLightRay);
    EXPECT_EQ(ownerOf(s, "shop_window"), OwnerSeeThrough);
    EXPECT_EQ(ownerOf(s, "crate"), 0);
    EXPECT_EQ(ownerOf(s, "wreck"), 7);
    EXPECT_TRUE(log.contains("stage stage1: extern mesh fan loops 30 frames, moves 0.00 by mid-loop"));
    // The extras.
    ASSERT_EQ(s.externMeshes.size(), 1u);
    EXPECT_FALSE(s.externMeshes[0].still);  // no overlay folder in use
    EXPECT_EQ(s.externMeshes[0].motion.channels.size(), 1u);
    ASSERT_EQ(s.meshAnims.size(), 1u);
    EXPECT_EQ(s.meshAnims[0].id, "door");
    EXPECT_EQ(s.meshAnims[0].frames, 45.0f);
    // The flags run parallel to the animation's cues: two cues, two flags, none fired by the load.
    EXPECT_EQ(s.meshAnims[0].cueFired, std::vector<bool>(2, false));
    ASSERT_EQ(s.seeThroughMeshes.size(), 1u);  // the "//" member is a comment
    const SeeThroughMesh& see = s.seeThroughMeshes[0];
    EXPECT_EQ(see.material.technique, "KOVR_1LT");
    EXPECT_EQ(see.seeThroughMaterial.technique, "KOVR_1LTAld");
    EXPECT_FALSE(see.seeThroughMaterial.depthWrite);
    EXPECT_EQ(see.material.diffuse[3], 0.6f);
    EXPECT_EQ(see.material.power, 20.0f);
    EXPECT_EQ(see.material.ambient[0], see.material.source->ambient[0]);  // not given: its own
    EXPECT_EQ(s.lightRayMaterial.technique, "KOVR_LightRay");
    EXPECT_EQ(s.lightRayMaterial.blend, 3);
    EXPECT_FALSE(s.lightRayMaterial.lighting);
    // The indices in puddleNodes belong to xSceneModel, not to sceneModel, as the next line's
    // lookup shows. The skipped puddle2 leaves no placeholder, so the list holds one entry.
    ASSERT_EQ(s.puddleNodes.size(), 1u);
    EXPECT_EQ(s.xSceneModel->nodes[size_t(s.puddleNodes[0])].name, "puddle1");
    EXPECT_TRUE(log.contains("stage stage1: puddle puddle2 has no UVs in the glb, not drawn"));
    EXPECT_EQ(s.puddleMaterial.technique, "KOVR_1LTAlp");
    EXPECT_EQ(s.puddleMaterial.power, 15.0f);
    EXPECT_EQ(s.puddleMaterial.ambient[0], 0.0f);
    EXPECT_TRUE(s.smokes.empty());  // no smoke slots
    ASSERT_EQ(s.lightSprites.size(), 1u);
    const fx::SpriteSet& sprite = *s.lightSprites[0];
    ASSERT_EQ(sprite.frames.size(), 1u);
    EXPECT_EQ(sprite.frames[0].vertices[2].color, 0xffffe0b0u);  // from "diffuse"
    EXPECT_EQ(sprite.drawOrder, 11);
}

// Runs the load over several "meshes" groups to show how the stage entry's extension and the "x"
// entry together decide the models and the source of the motions.
TEST(SceneLoad, TheStageModelsGroupFollowsTheName) {
    struct Case {
        json meshes;
        const char* model;     // the stage model's file stem
        bool xScene;
        bool motionLine;       // motions from the stage model
    };
    // Braced lists of string-first pairs become JSON objects. With an empty group the stage's own
    // name "t" gives the file name, so the load has nothing to open. The second and third rows
    // both end with stage1 and no .x scene, and only the ".x" extension brings the motions along.
    const std::vector<Case> cases = {
        {json::object(), nullptr, false, false},                            // "t.mme": none
        {{{"stage", "stage1.mme"}, {"x", false}}, "stage1", false, false},  // the street, no .x scene
        {{{"stage", "stage1.x"}, {"x", 0}}, "stage1", false, true},         // from the group "x"
        {{{"stage", "stage1.mme"}, {"x", "nothing.x"}}, "stage1", false, false},
    };
    for (const Case& c : cases) {
        LogCapture log;
        json d = packStage();
        d["meshes"] = c.meshes;
        HeadlessStage::Options options = stageOptions(d);
        // A name that differs from the model's keeps the two apart: the log lines say "t", while
        // the model still comes from the group.
        options.stage = "t";
        HeadlessStage run(options);
        if (!c.model) {
            EXPECT_FALSE(run->loadScene());  // t.mme is no model of the pack
            continue;
        }
        ASSERT_TRUE(run->loadScene()) << c.meshes.dump();
        EXPECT_EQ(run->xSceneModel != nullptr, c.xScene);
        EXPECT_EQ(log.contains("stage t: prop motions from the .mme MotionSet ("), c.motionLine) << c.meshes.dump();
        EXPECT_EQ(run->motionSet != nullptr, c.motionLine);
        // The warning is due only when "x" names a file. false and 0 compare unequal to the
        // string, so those rows expect silence.
        EXPECT_EQ(log.contains("stage t: no .x scene (nothing.x)"), c.meshes.value("x", json()) == "nothing.x");
    }
    // The stage model of the group "x" is the motion set itself: it has the animations.
    json d = packStage();
    d["meshes"] = {{"stage", "stage1.x"}, {"x", false}};
    HeadlessStage run(stageOptions(d));
    ASSERT_TRUE(run->loadScene());
    EXPECT_FALSE(run->sceneModel->animations.empty());
}

TEST(SceneLoad, TheSecondLightRaySetsTheSharedMaterial) {
    json d = packStage();
    // Three entries, of which "nothing" matches no node, so two nodes are kept. The material is
    // shared, and the last entry found leaves its own in it; swapping the first two entries would
    // change the name checked below.
    d["lightRays"] = {{{"mesh", "lamp_ray"}}, {{"mesh", "shop_window"}}, {{"mesh", "nothing"}}};
    HeadlessStage run(stageOptions(d));
    ASSERT_TRUE(run->loadScene());
    EXPECT_EQ(run->lightRayNodes.size(), 2u);
    EXPECT_EQ(run->lightRayMaterial.name, "shop_window_face");
    EXPECT_EQ(ownerOf(*run, "shop_window"), OwnerLightRay);  // the light rays come after the see-through meshes
}

TEST(SceneLoad, SmokesStartOnlyOnFreeSlots) {
    json d = packStage();
    d["smokes"] = {{"count", 5}};
    HeadlessStage run(stageOptions(d));
    // The slots have to be filled before the load, which reads them. The description asks for 5
    // smokes and 2 slots are free, so 2 start: their times are 0.1 s apart, and the second takes
    // its position from the second slot.
    run->smokeSlots = {{1, 0, 0}, {2, 0, 0}};
    ASSERT_TRUE(run->loadScene());
    ASSERT_EQ(run->smokes.size(), 2u);
    EXPECT_EQ(run->smokeTimes, (std::vector<float>{0.0f, 0.1f}));
    EXPECT_EQ(run->smokePositions[1].x, 2.0f);
    EXPECT_EQ(run->smokes[0]->drawOrder, 6);
}

TEST(SceneLoad, ABadLightSpriteColourEndsTheLoad) {
    json d = packStage();
    // The string is no number, so std::stoul throws, and the exception leaves loadScene instead of
    // turning into a warning or a false result.
    d["lightSprites"][0]["vertices"][1]["color"] = "zz";
    HeadlessStage run(stageOptions(d));
    try {
        run->loadScene();
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        // The wording is that of Microsoft's standard library; other implementations put a
        // different text into the same exception.
        EXPECT_STREQ(error.what(), "invalid stoul argument");
    }
}

TEST(SceneLoad, AMissingSeeThroughMeshWarns) {
    LogCapture log;
    json d = packStage();
    // The key is the mesh's name, so an empty object is already a full request. A name without a
    // node costs a warning and the load still succeeds; a key starting with "//" is skipped before
    // the lookup and leaves no line.
    d["seeThrough"]["nowhere"] = json::object();
    d["seeThrough"]["//nowhere either"] = json::object();
    HeadlessStage run(stageOptions(d));
    ASSERT_TRUE(run->loadScene());
    EXPECT_TRUE(log.contains("stage stage1: see-through mesh nowhere not found"));
    EXPECT_FALSE(log.contains("nowhere either"));
}

TEST(SceneLoad, TheOverlayStillFileStopsTheFan) {
    LogCapture log;
    HeadlessStage::Options options;
    // The same fan loops in the first test, where no overlay is in use; here the overlay's still
    // file turns its animation off.
    options.services.overlay = true;
    HeadlessStage run(options);
    ASSERT_TRUE(run->loadScene());
    ASSERT_EQ(run->externMeshes.size(), 1u);
    EXPECT_TRUE(run->externMeshes[0].still);
    EXPECT_TRUE(log.contains("stage stage1: extern mesh fan still (its animation off: "));
}

TEST(SceneLoad, ABrokenStillFileIsReportedAndTheLoadGoesOn) {
    // Declared before the stage, so the folder is removed only after the stage that reads from it
    // is gone.
    TempDir overlay;
    // The array and the object are left open, which makes the JSON parser throw.
    writeFile(overlay / "gamedata" / "stages" / "stage1.still.json", "{\"meshes\": [");
    LogCapture log;
    HeadlessStage run;
    // The overlay is set on the finished stage but before loadScene, which is when the still file
    // is looked up.
    run.services.assets.setOverlay(overlay.path());
    ASSERT_TRUE(run->loadScene());
    EXPECT_TRUE(log.contains("stage stage1: still overlay "));
    // Checked apart from the line's beginning, because the temporary folder's path stands between
    // the two parts.
    EXPECT_TRUE(log.contains("stage1.still.json: [json.exception.parse_error."));
}

TEST(SceneRecords, TechniquesAndColours) {
    scene::Material m;
    // Switched off first, so that the check on "Alp" proves the technique turns it on.
    m.alphaTest = false;
    const scene::Material alp = withTechnique(m, "KOVR_1LTAlp");
    EXPECT_TRUE(alp.depthWrite && alp.alphaTest);
    EXPECT_EQ(alp.blend, 2);
    EXPECT_EQ(alp.alphaSource, 0);
    const scene::Material atx = withTechnique(m, "KOVR_1LTAtx");
    EXPECT_FALSE(atx.depthWrite);
    EXPECT_EQ(atx.alphaSource, 0);
    // One character longer than "Atx": a match by prefix would switch depth writing off here. The
    // name is taken over, and the other settings stay as they were in m.
    const scene::Material other = withTechnique(m, "KOVR_1LTAtx2");  // matched exactly
    EXPECT_EQ(other.technique, "KOVR_1LTAtx2");
    EXPECT_TRUE(other.depthWrite);
    EXPECT_EQ(other.blend, 0);
    // Three components get alpha 1, not the fallback's 9; four keep their own alpha; a missing
    // member gives the whole fallback.
    const json o = {{"three", {0.1, 0.2, 0.3}}, {"four", {0.1, 0.2, 0.3, 0.4}}};
    EXPECT_EQ(jsonColor(o, "three", {9, 9, 9, 9}), (std::array<float, 4>{0.1f, 0.2f, 0.3f, 1.0f}));
    EXPECT_EQ(jsonColor(o, "four", {9, 9, 9, 9})[3], 0.4f);
    EXPECT_EQ(jsonColor(o, "none", {9, 9, 9, 9})[0], 9.0f);
}

}  // namespace
}  // namespace vexa::test
