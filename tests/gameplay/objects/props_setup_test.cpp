// Setting up the props: drops drawn in prop order, hidden props, idle loops, the nodes and
// motions, the glass parts, the collision, and the checkpoint lists checked against the props.
#include "models/model_data.h"
#include "objects_fixture.h"

namespace vexa::test {
namespace {

using nlohmann::json;
using namespace vexa::gameplay;

// The generator's draw as the props take it.
int32_t draw(uint32_t& x) {
    // Unsigned arithmetic wraps modulo 2^32, so the overflow is well defined. The caller's state
    // moves on one step, and its bits 16 to 30 become the draw, 0 to 32767.
    x = x * 214013u + 2531011u;
    return int32_t((x >> 16) & 0x7fff);
}

// Makes count crates that ask for a random drop (result -1) and ends with one block. The pack's
// randomDrop is erased, so that a null argument tests the stage's default divisor.
json randomProps(int count, const json& randomDrop) {
    json d = packStage();
    json props = json::array();
    for (int i = 0; i < count; ++i) {
        props.push_back({{"mesh", "crate"}, {"result", -1}, {"pos", {10, 0, -3}}});
    }
    props.push_back({{"mesh", "block"}, {"result", 3}});  // a fixed drop draws nothing
    d["props"] = props;
    d.erase("randomDrop");
    if (!randomDrop.is_null()) {
        d["randomDrop"] = randomDrop;
    }
    return d;
}

// Replays the generator beside the stage: the same seed and order of draws must give the same
// drops, and both states must match at the end.
TEST(PropsSetup, RandomDropsFollowTheDrawsInPropOrder) {
    struct Case {
        json randomDrop;
        int divisor;
    };
    // A missing randomDrop or a missing pointsBigDivisor gives 4, and -2 is raised to 1.
    for (const Case& c : std::vector<Case>{{json(), 4}, {{{"other", 1}}, 4}, {{{"pointsBigDivisor", 1}}, 1},
                                           {{{"pointsBigDivisor", 3}}, 3}, {{{"pointsBigDivisor", -2}}, 1}}) {
        LogCapture log;
        HeadlessStage run(stageOptions(randomProps(60, c.randomDrop)));
        run->world.random = 777;
        setUpScene(run);
        uint32_t x = 777;
        int draws = 0;
        for (size_t i = 0; i < 60; ++i) {
            // r1 picks the kind of drop and r2 the item, so their order matters. When r1 divides
            // by 5 the result is 6 to 8 and no third draw follows.
            const int32_t r1 = draw(x), r2 = draw(x);
            int32_t expected = 6 + r2 % 3;
            draws += 2;
            if (r1 % 5 != 0) {
                const int32_t r3 = draw(x);
                ++draws;
                // With divisor 4, r2 = 8 and r3 = 5 give 4 + 5 % 2 = 5, while r2 = 9 and r3 = 5
                // give 1 + 5 % 3 = 3.
                expected = r2 % c.divisor == 0 ? 4 + r3 % 2 : 1 + r3 % 3;
            }
            EXPECT_EQ(run->props[i].result, expected) << i << " " << c.randomDrop.dump();
            if (c.divisor == 1 && r1 % 5 != 0) {
                EXPECT_TRUE(expected == 4 || expected == 5);
            }
        }
        EXPECT_EQ(run->props[60].result, 3);
        EXPECT_EQ(run->world.random, x);  // nothing more was drawn
        // Two draws for each of the 60 crates would make 120 and three would make 180, so the
        // strict bounds show that this seed reaches both branches.
        EXPECT_GT(draws, 120);
        EXPECT_LT(draws, 180);
        // The comparison also checks that the other cases log no such warning. is_object comes
        // first because value() throws on a null json.
        EXPECT_EQ(log.contains("stage stage1: randomDrop.pointsBigDivisor -2 is below 1; 1 is used"),
                  c.randomDrop.is_object() && c.randomDrop.value("pointsBigDivisor", 0) == -2);
    }
}

TEST(PropsSetup, ThePackPropsTakeTheirNodesAndMotions) {
    HeadlessStage run;
    setUpScene(run);
    Stage& s = *run;
    ASSERT_EQ(s.props.size(), 8u);
    const Prop& crate = s.props[0];
    EXPECT_EQ(crate.def, &s.description->props[0]);
    EXPECT_EQ(crate.life, 10);
    EXPECT_EQ(crate.node, s.sceneModel->findNode("crate"));
    EXPECT_EQ(crate.xSceneNode, -1);  // not specular
    EXPECT_EQ(crate.motion.node, s.xSceneModel->findNode("crate"));
    EXPECT_EQ(crate.motion.channels.size(), 2u);
    EXPECT_EQ(crate.anim, PropStill);
    const Prop& block = s.props[3];  // not breakable: the scene draws it
    EXPECT_EQ(block.node, -1);
    EXPECT_EQ(block.anim, PropStill);
    const Prop& lamp = s.props[5];  // specular, with an idle loop
    EXPECT_EQ(lamp.xSceneNode, s.xSceneModel->findNode("lamp"));
    EXPECT_EQ(lamp.anim, PropIdleLoop);
    EXPECT_EQ(lamp.frame, 40.0f);
    EXPECT_NE(lamp.motionStart.m[0], 1.0f);  // swayed at frame 40
    EXPECT_EQ(s.props[6].glassNode, s.xSceneModel->findNode("car_glass"));
    EXPECT_TRUE(s.props[7].gone && s.props[7].hidden);  // the wreck waits for its car
}

TEST(PropsSetup, LowLightDetailDrawsSpecularPropsFromTheStageModel) {
    HeadlessStage run;
    // Set before setUpScene, which decides there which model a specular prop is drawn from.
    run.services.settings.lightsDetail = 1;
    setUpScene(run);
    EXPECT_EQ(run->props[5].xSceneNode, -1);
}

TEST(PropsSetup, HiddenPropsMustBreakToHide) {
    json d = packStage();
    // 99 and -1 lie outside the eight props and must be passed over. This list replaces the
    // pack's, so the wreck, prop 7, is not hidden here.
    d["hiddenProps"] = {3, 0, 99, -1};
    HeadlessStage run(stageOptions(d));
    setUpScene(run);
    EXPECT_TRUE(run->props[0].gone && run->props[0].hidden);
    EXPECT_FALSE(run->props[3].gone || run->props[3].hidden);  // the block cannot break
    EXPECT_FALSE(run->props[7].gone);
}

TEST(PropsSetup, CheckpointListsHoldOnlyTheStagesProps) {
    json d = packStage();
    d["checkpoints"][0]["props"] = {0, 99, 1, -3};
    LogCapture log;
    HeadlessStage run(stageOptions(d));
    setUpScene(run);
    EXPECT_TRUE(log.contains("stage stage1: checkpoint 0 lists prop 99, which the stage does not have"));
    EXPECT_TRUE(log.contains("stage stage1: checkpoint 0 lists prop -3, which the stage does not have"));
    EXPECT_EQ(run->checkpoints[0].props, (std::vector<int32_t>{0, 1}));
    run->world.worldDt = 0.0125f;
    run->updateProps();  // reads props 0 and 1 only
    EXPECT_EQ(run->description->checkpoints[0].props.size(), 4u);  // the description's own stays
}

TEST(PropsSetup, CollisionByKind) {
    HeadlessStage run;
    setUpScene(run);
    Stage& s = *run;
    StageGeometry& g = s.world.geometry;
    // Counts taken after the setup, so that the checks below measure what the calls add.
    const int floors = g.floorCount, boxes = g.boxCount, listed = g.floorListCount[SectionCheckpoint];
    const std::vector<CheckpointDef> before = s.checkpoints;
    LogCapture log;
    // The last argument picks what is added: 2 the floor and box, 0 the checkpoint lists, 1 both.
    // The second is the prop whose checkpoint is joined, here the car, and -1 stands for all
    // checkpoints.
    s.addPropCollision(7, 6, 2);  // geometry only
    EXPECT_EQ(g.floorCount, floors + 1);
    EXPECT_EQ(g.boxCount, boxes + 1);
    EXPECT_EQ(g.floorListCount[SectionCheckpoint], listed + 1);
    const FloorRect& top = g.floors[g.floorCount - 1];
    EXPECT_EQ(top.id, 7);
    EXPECT_FLOAT_EQ(top.y, 1.1f);
    EXPECT_EQ(g.boxes[g.boxCount - 1].id, 7);
    EXPECT_EQ(s.checkpoints[1].props, before[1].props);
    s.addPropCollision(2, -1, 0);  // lists only: every checkpoint
    EXPECT_EQ(g.boxCount, boxes + 1);
    EXPECT_EQ(s.checkpoints[0].props.back(), 2);
    EXPECT_EQ(s.checkpoints[1].props.back(), 2);
    s.addPropCollision(7, 6, 1);  // both: joins the car's checkpoint
    EXPECT_EQ(s.checkpoints[1].props.back(), 7);
    EXPECT_NE(s.checkpoints[0].props.back(), 7);
    // The crate's own tops, and full tables that drop the new floor and box.
    s.addPropCollision(0, 0, 2);
    EXPECT_FLOAT_EQ(g.floors[g.floorCount - 1].y, 1.2f);
    // Raising the counts to their limits makes the tables full without filling them. The next call
    // must leave boxCount alone, yet it still logs its line.
    g.floorCount = StageGeometry::kMaxFloors;
    g.boxCount = StageGeometry::kMaxBoxes;
    s.addPropCollision(1, 0, 2);
    EXPECT_EQ(g.boxCount, StageGeometry::kMaxBoxes);
    EXPECT_TRUE(log.contains("prop 1 collision added (type 2), 100 boxes"));
}

}  // namespace
}  // namespace vexa::test
