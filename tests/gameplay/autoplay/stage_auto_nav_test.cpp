#include "support/stage/headless_stage.h"

#include <gtest/gtest.h>

#include <vector>

namespace vexa::test {
namespace {

using gameplay::AutoNav;
using gameplay::Prop;

// A stage whose checkpoint has one wall from (0, -3) to (10, -3): the planner's area is that
// wall grown by 3 m, cut by the checkpoint's view box grown by 8 m.
HeadlessStage wallStage() {
    HeadlessStage::Options options;
    options.stage = "navroom";
    options.description = {{"id", "navroom"},
                           {"players", {{"spawn", {{"x", 2}, {"z", -1}}}}},
                           {"checkpoints", {{{"start", {0, 0, 0}},
                                             {"end", {10, 0, 0}},
                                             {"vplanes", {{{"a", {0, -3}}, {"b", {10, -3}}, {"y", {0, 3}}}}}}}}};
    return HeadlessStage(options);
}

TEST(StageAutoNav, TheViewBoxGrownBy8MetresBoundsTheGrid) {
    HeadlessStage run = wallStage();
    gameplay::Stage& stage = *run;
    ASSERT_EQ(stage.world.geometry.wallListCount[gameplay::SectionCheckpoint], 1);
    stage.checkpoints[size_t(stage.checkpoint)].view = {7, 20, -30, 30, 0};
    stage.autoNavUpdate();
    EXPECT_FLOAT_EQ(stage.autoNav.originX, -1.0f);
    EXPECT_FLOAT_EQ(stage.autoNav.originZ, -6.0f);
    EXPECT_EQ(stage.autoNav.geometry, &stage.world.geometry);

    // An empty view box bounds nothing.
    stage.checkpoints[size_t(stage.checkpoint)].view = {};
    stage.autoNavUpdate();
    EXPECT_FLOAT_EQ(stage.autoNav.originX, -3.0f);
    EXPECT_FLOAT_EQ(stage.autoNav.originZ, -6.0f);
}

TEST(StageAutoNav, OnlyLiveBreakablePropsMayBeBrokenThrough) {
    HeadlessStage run = wallStage();
    gameplay::Stage& stage = *run;
    struct Case {
        bool breakable;
        int life;
    };
    // Prop 0 stands and breaks; 1 cannot break; 2 has no life left; 3 never had life; 4 is broken
    // and 5 gone, both with life left.
    const std::vector<Case> cases = {{true, 5}, {false, 5}, {true, 0}, {true, -1}, {true, 5}, {true, 5}};
    stage.props.clear();
    std::vector<gameplay::PropDef> defs(cases.size());
    gameplay::StageGeometry& g = stage.world.geometry;
    g.boxCount = 0;
    for (const Case& c : cases) {
        Prop prop;
        defs[stage.props.size()].breakable = c.breakable;
        prop.def = &defs[stage.props.size()];
        prop.life = c.life;
        prop.broken = stage.props.size() == 4;
        prop.gone = stage.props.size() == 5;
        stage.props.push_back(prop);
        g.boxes[g.boxCount] = {float(g.boxCount) * 2, 0, -1, 0.5f, 1, 0.5f, 0.05f, g.boxCount};
        ++g.boxCount;
    }
    g.boxes[g.boxCount++] = {9, 0, -1, 0.5f, 1, 0.5f, 0.05f, 9};  // no prop has that number
    stage.autoNavUpdate();
    EXPECT_EQ(stage.autoNav.breakableIds, std::vector<int32_t>{0});
    EXPECT_EQ(stage.autoNav.breakablePropAt({0.2f, 0, -1}), 0);
    EXPECT_EQ(stage.autoNav.breakablePropAt({2, 0, -1}), -1);
}

}  // namespace
}  // namespace vexa::test
