// Drawing the scene and the props into the frame's mesh instances: who is drawn, where, and
// with which made-up material.
#include "models/model_data.h"
#include "objects_fixture.h"
#include "render/render_world.h"

namespace vexa::test {
namespace {

using nlohmann::json;
using namespace vexa::gameplay;

// What one draw put into the frame, kept so that a test can ask whether a node was drawn, where
// and with which material.
struct Drawn {
    std::vector<render::MeshInstance> all;
    // The instances of one primitive list, by the node's mesh.
    std::vector<render::MeshInstance> of(const scene::Model& model, const char* node) const {
        std::vector<render::MeshInstance> out;
        // A missing node, or one without a mesh, gives an empty list, the same answer as a node
        // that was not drawn.
        const int n = model.findNode(node);
        if (n < 0 || model.nodes[size_t(n)].mesh < 0) {
            return out;
        }
        for (const render::MeshInstance& i : all) {
            for (const scene::Primitive& p : model.meshes[size_t(model.nodes[size_t(n)].mesh)].primitives) {
                // Instances are matched by the address of their primitive, so a replaced material
                // does not matter, and a lamp of the stage model differs from the lamp of the .x
                // scene. Nodes that share a mesh are not told apart.
                if (i.primitive == &p) {
                    out.push_back(i);
                }
            }
        }
        return out;
    }
};

// The instances are copied out of a world that ends here, but they still point into the stage and
// its models. Materials made for a frame last until the next draw, so check them before drawing
// again.
Drawn drawOnce(HeadlessStage& run) {
    render::RenderWorld world;
    run->drawScene(world);
    return {world.meshInstances};
}

// A count of 1 also shows that a node is not drawn twice, once as scenery and once as a prop.
TEST(SceneDraw, ThePackStageDrawsEachNodeByItsOwner) {
    HeadlessStage run;
    setUpScene(run);
    Stage& s = *run;
    const scene::Model& m = *s.sceneModel;
    const Drawn d = drawOnce(run);
    EXPECT_EQ(d.of(m, "street").size(), 1u);
    EXPECT_EQ(d.of(m, "block").size(), 1u);
    EXPECT_EQ(d.of(m, "crate").size(), 1u);
    EXPECT_TRUE(d.of(m, "debug_marker").empty());
    EXPECT_TRUE(d.of(m, "car_glass").empty());
    EXPECT_TRUE(d.of(m, "wreck").empty());  // hidden
    EXPECT_TRUE(d.of(m, "lamp").empty());   // drawn from the .x scene instead
    EXPECT_EQ(d.of(*s.xSceneModel, "lamp").size(), 1u);
    EXPECT_EQ(d.of(m, "fan").size(), 1u);
    EXPECT_EQ(d.of(m, "door").size(), 1u);  // not started: at its first pose
    const std::vector<render::MeshInstance> ray = d.of(m, "lamp_ray");
    ASSERT_EQ(ray.size(), 1u);
    EXPECT_EQ(ray[0].material, &s.lightRayMaterial);
    EXPECT_EQ(ray[0].pass, 1);
    const std::vector<render::MeshInstance> glass = d.of(*s.xSceneModel, "car_glass");
    ASSERT_EQ(glass.size(), 1u);
    EXPECT_EQ(glass[0].material->alphaSource, 0);
    EXPECT_EQ(glass[0].material->textureFactor, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(glass[0].world.m[12], 30.0f);  // placed by the car
    const std::vector<render::MeshInstance> puddle = d.of(*s.xSceneModel, "puddle1");
    ASSERT_EQ(puddle.size(), 1u);
    EXPECT_EQ(puddle[0].material, &s.puddleMaterial);
    const std::vector<render::MeshInstance> window = d.of(m, "shop_window");
    ASSERT_EQ(window.size(), 1u);
    EXPECT_EQ(window[0].material, &s.seeThroughMeshes[0].material);
    // The flag takes effect at the next draw, without a new setup.
    s.seeThroughMeshes[0].on = true;
    const Drawn on = drawOnce(run);
    EXPECT_EQ(on.of(m, "shop_window")[0].material, &s.seeThroughMeshes[0].seeThroughMaterial);
    EXPECT_EQ(on.of(m, "shop_window")[0].pass, 1);
}

TEST(SceneDraw, PropsArePlacedByTheirMotion) {
    HeadlessStage run;
    setUpScene(run);
    Stage& s = *run;
    const scene::Model& m = *s.sceneModel;
    Prop& crate = s.props[0];
    crate.frame = -5.0f;  // a still prop below 0 is drawn at 0
    const Mat4 atRest = crate.motion.sample(*s.motionSet, *s.motionPose, 0.0f);
    EXPECT_EQ(drawOnce(run).of(m, "crate")[0].world.m[0], atRest.m[0]);
    crate.anim = PropBreakRange;
    crate.frame = 40.0f;
    const Mat4 sunk = drawOnce(run).of(m, "crate")[0].world;
    // Elements 12 to 14 hold the translation. At frame 40, the end of the break range, the crate
    // has sunk from y 0 to -0.8 while its x stays 10.
    EXPECT_FLOAT_EQ(sunk.m[13], -0.8f);
    EXPECT_FLOAT_EQ(sunk.m[12], 10.0f);
    // A prop of the .x scene is still placed by the stage model's node without a motion.
    Prop& lamp = s.props[5];
    // An empty motion would sample to the identity and put the lamp at the origin. The draw must
    // use the world matrix of lamp.node in the stage's pose instead, though the mesh comes from
    // the .x scene.
    lamp.motion = PropMotion();
    const std::vector<render::MeshInstance> drawn = drawOnce(run).of(*s.xSceneModel, "lamp");
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].world.m[12], s.scenePose.world[size_t(lamp.node)].m[12]);
    EXPECT_EQ(drawn[0].world.m[14], 5.5f);
}

TEST(SceneDraw, BrokenPropsFadeAndWrecksAreDirtied) {
    HeadlessStage run;
    setUpScene(run);
    Stage& s = *run;
    const scene::Model& m = *s.sceneModel;
    s.props[0].broken = true;
    s.props[0].alpha = 0.5f;
    s.props[6].broken = true;  // the car: its glass fades too
    s.props[6].alpha = 0.5f;
    Prop& wreck = s.props[7];
    wreck.gone = wreck.hidden = false;
    wreck.detailTexture = true;
    const Drawn d = drawOnce(run);
    const render::MeshInstance crate = d.of(m, "crate").at(0);
    // 0.5 * 255 is 127.5, cut to 127 in the top byte. The lower three bytes stay white, so the
    // fade changes the alpha alone.
    EXPECT_EQ(crate.material->textureFactor >> 24, 127u);
    EXPECT_EQ(crate.material->textureFactor & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(crate.pass, 1);
    EXPECT_EQ(crate.material->source, m.material(m.meshes[size_t(m.nodes[size_t(s.props[0].node)].mesh)].primitives[0].material));
    const render::MeshInstance glass = d.of(*s.xSceneModel, "car_glass").at(0);
    EXPECT_EQ(glass.material->alphaSource, 3);
    EXPECT_EQ(glass.material->textureFactor >> 24, 127u);
    const std::vector<render::MeshInstance> dirty = d.of(m, "wreck");
    ASSERT_EQ(dirty.size(), 1u);
    EXPECT_EQ(dirty[0].material->technique, "KOVR_1LT2Blf");
    ASSERT_NE(dirty[0].material->detailTexture, nullptr);
    EXPECT_EQ(dirty[0].pass, 0);
    // Every made material lives in the stage's frame list until the next draw.
    for (const render::MeshInstance* i : {&crate, &glass, &dirty[0]}) {
        bool kept = false;
        for (const auto& owned : s.frameMaterials.used()) {
            kept = kept || owned.get() == i->material;
        }
        EXPECT_TRUE(kept);
    }
    // The crate, the car's body, its glass and the wreck make four, so the undamaged props add
    // nothing to this list.
    EXPECT_EQ(s.frameMaterials.used().size(), 4u);  // the car's body too
}

TEST(SceneDraw, MeshAnimationsFadeAndEnd) {
    struct Case {
        float frame;
        bool removeAtEnd;
        bool done;
        int alphaByte;  // -1: its own material
        size_t drawn;
    };
    // The alpha falls from 1 at fadeFrom to 0 at frames: at frame 45 it is (60 - 45) / (60 - 30) =
    // 0.5, a byte of 127. Past the end, at 90, it stays 0 and the door is still drawn. With
    // removeAtEnd and done both set, the door is left out.
    const std::vector<Case> cases = {{-1, false, false, -1, 1}, {20, false, false, -1, 1}, {45, false, false, 127, 1},
                                     {60, false, false, 0, 1},  {90, false, false, 0, 1},  {60, true, true, -1, 0}};
    for (const Case& c : cases) {
        // A new stage for each case, so that no frame or flag carries over.
        HeadlessStage run;
        setUpScene(run);
        MeshAnim& door = run->meshAnims[0];
        door.frames = 60.0f;
        door.fadeFrom = 30.0f;
        door.frame = c.frame;
        door.removeAtEnd = c.removeAtEnd;
        door.done = c.done;
        const std::vector<render::MeshInstance> d = drawOnce(run).of(*run->sceneModel, "door");
        ASSERT_EQ(d.size(), c.drawn) << c.frame;
        if (c.drawn == 0) {
            continue;
        }
        if (c.alphaByte < 0) {
            EXPECT_EQ(d[0].pass, 0);
            EXPECT_EQ(d[0].material->textureFactor, 0xFFFFFFFFu);
        } else {
            EXPECT_EQ(int(d[0].material->textureFactor >> 24), c.alphaByte) << c.frame;
            EXPECT_EQ(d[0].material->alphaSource, 3);
            // A fading mesh must not write depth, or it could hide things behind it that are drawn
            // later.
            EXPECT_FALSE(d[0].material->depthWrite);
            EXPECT_EQ(d[0].pass, 1);
        }
    }
}

TEST(SceneDraw, MachineryMissingFromTheMotionSetStandsAtTheIdentity) {
    HeadlessStage run;
    setUpScene(run);
    Stage& s = *run;
    // Node -1 gives a motion without node or channels, which samples to the identity at any time,
    // so frame 7 must not move the fan.
    s.externMeshes[0].motion = findMotion(*s.motionSet, -1);  // no such node in the motion set
    s.externMeshes[0].frame = 7.0f;
    const render::MeshInstance fan = drawOnce(run).of(*s.sceneModel, "fan").at(0);
    EXPECT_EQ(fan.world.m[12], 0.0f);
    EXPECT_EQ(fan.world.m[13], 0.0f);
}

TEST(SceneDraw, TheTraceNamesOneProp) {
    // The switch is read once per run: the crate (0) is traced when the variable was set before
    // the first draw of this test binary, else nothing is.
    LogCapture log;
    HeadlessStage run;
    setUpScene(run);
    drawOnce(run);
    const char* traced = std::getenv("VEXA_TRACE_PROPANIM");
    // Both sides are compared, so with the variable unset the line must be absent. The pointer is
    // tested first because a std::string cannot be built from null. The -1 in the text is the anim
    // of a still prop.
    EXPECT_EQ(log.contains("prop 0 anim -1 t 0.0 at (10.0000,0.0000,-3.0000)"), traced && std::string(traced) == "0");
}

}  // namespace
}  // namespace vexa::test
