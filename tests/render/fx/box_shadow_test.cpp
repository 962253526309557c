/*
 * Pins how joint boxes turn into one flat mesh of eight vertices and 36 indices per box, and how
 * that mesh reaches the render world. A test fills a model with boxes and a pose with node
 * matrices, lets build write the arrays behind the handle, then reads those arrays or the record
 * that draw adds. Build has to run before draw, which submits what the last build left.
 */
#include "render/fx/box_shadow.h"

#include "models/model_data.h"
#include "models/pose.h"
#include "render/render_world.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace vexa::fx {
namespace {

scene::JointBox box(int node, Vec3 min, Vec3 max) {
    scene::JointBox b;
    b.node = node;
    b.min = min;
    b.max = max;
    return b;
}

TEST(BoxShadow, OneBoxWidenedAndFlattened) {
    scene::Model model;
    model.jointBoxes = {box(0, Vec3(-1, 0, -1), Vec3(1, 2, 1))};
    scene::Pose pose;
    // A default Mat4 is the identity, so the corners stay in the box's own coordinates.
    pose.world.resize(1);
    BoxShadow::Handle shadow = BoxShadow::create();
    BoxShadow::build(shadow.get(), model, pose, 0.02f, 0xFF070707u);
    ASSERT_EQ(shadow->vertices.size(), 8u);
    for (const render::DrawVertex& v : shadow->vertices) {
        // Corners at x = -1 and 1 move out to -1.7 and 1.7, while z keeps its 1 and both heights,
        // 0 and 2, become 0.02.
        EXPECT_NEAR(std::abs(v.x), 1.7f, 1e-6f);
        EXPECT_EQ(std::abs(v.z), 1.0f);
        EXPECT_EQ(v.y, 0.02f);
        EXPECT_EQ(v.color, 0xFF070707u);
    }
    // Fixes the corner order that the index list relies on: corner 1 lies across x from corner 0,
    // corner 4 across z.
    EXPECT_LT(shadow->vertices[0].x, 0.0f);
    EXPECT_GT(shadow->vertices[1].x, 0.0f);
    EXPECT_LT(shadow->vertices[0].z, 0.0f);
    EXPECT_GT(shadow->vertices[4].z, 0.0f);
    ASSERT_EQ(shadow->indices.size(), 36u);
    EXPECT_EQ(shadow->indices[0], 0);
    EXPECT_EQ(shadow->indices[1], 2);
    EXPECT_EQ(shadow->indices[35], 2);

    render::RenderWorld world;
    BoxShadow::draw(shadow.get(), world);
    ASSERT_EQ(world.drawRecords.size(), 1u);
    const render::DrawRecord& r = world.drawRecords[0];
    EXPECT_EQ(r.indexCount, 36);
    EXPECT_EQ(r.vertexCount, 8);
    EXPECT_EQ(r.pass, 0);
    EXPECT_EQ(r.order, 1);
    EXPECT_EQ(r.material->name, "fx.box_shadow");
    EXPECT_EQ(r.material->colorOp, 2);
}

TEST(BoxShadow, BoxesArePlacedByTheirNodes) {
    scene::Model model;
    model.jointBoxes = {box(1, Vec3(0, 0, 0), Vec3(0, 1, 0))};
    scene::Pose pose;
    pose.world.resize(2);
    pose.world[1] = Mat4::rotation(Vec3(0, 0, 1), 1.5707964f);  // turns the box's height sideways
    // Elements 12 and 14 are the x and z translation of a column-major matrix.
    pose.world[1][12] = 5.0f;
    pose.world[1][14] = -2.0f;
    BoxShadow::Handle shadow = BoxShadow::create();
    BoxShadow::build(shadow.get(), model, pose, 0.0f, 0xFF000000u);
    ASSERT_EQ(shadow->vertices.size(), 8u);
    EXPECT_NEAR(shadow->vertices[0].x, 5.0f, 1e-5f);
    // The height of 1 arrives as 1 and not 1.7, so the widening acts on the box's own x before the
    // node matrix turns it.
    EXPECT_NEAR(std::abs(shadow->vertices[2].x - 5.0f), 1.0f, 1e-5f);  // top corner: one unit along x
    EXPECT_EQ(shadow->vertices[2].z, -2.0f);
}

TEST(BoxShadow, BoxesOutsideThePoseAddNothing) {
    scene::Model model;
    // With three matrices the valid nodes are 0 to 2, so -1 and 3 lie just outside either end.
    model.jointBoxes = {box(-1, Vec3(), Vec3(1, 1, 1)), box(3, Vec3(), Vec3(1, 1, 1))};
    scene::Pose pose;
    pose.world.resize(3);
    BoxShadow::Handle shadow = BoxShadow::create();
    BoxShadow::build(shadow.get(), model, pose, 0.0f, 0xFF070707u);
    EXPECT_TRUE(shadow->vertices.empty());
    render::RenderWorld world;
    BoxShadow::draw(shadow.get(), world);
    EXPECT_TRUE(world.drawRecords.empty());
    BoxShadow::destroy(nullptr);
}

TEST(BoxShadow, IndicesAreRefilledOnlyWhenTheCountChanges) {
    scene::Model model;
    model.jointBoxes = {box(0, Vec3(), Vec3(1, 1, 1))};
    scene::Pose pose;
    pose.world.resize(1);
    BoxShadow::Handle shadow = BoxShadow::create();
    BoxShadow::build(shadow.get(), model, pose, 0.0f, 0xFF070707u);
    shadow->indices[5] = 999;  // a mark that a refill would wipe
    // Only the height differs here. The index pattern depends on the box count alone, so the mark
    // must survive.
    BoxShadow::build(shadow.get(), model, pose, 0.5f, 0xFF070707u);
    EXPECT_EQ(shadow->indices[5], 999);
    model.jointBoxes.push_back(box(0, Vec3(), Vec3(2, 2, 2)));
    BoxShadow::build(shadow.get(), model, pose, 0.5f, 0xFF070707u);
    ASSERT_EQ(shadow->indices.size(), 72u);
    EXPECT_EQ(shadow->indices[5], 2);
    // The second box starts at vertex 8, so its sixth index is 8 + 2 = 10.
    EXPECT_EQ(shadow->indices[36], 8);
    EXPECT_EQ(shadow->indices[36 + 5], 10);
}

TEST(BoxShadow, StopsAtTheBoxLimitAndWarnsOnce) {
    test::LogCapture log;
    scene::Model model;
    model.jointBoxes.assign(BoxShadow::kMaxBoxes + 5, box(0, Vec3(), Vec3(1, 1, 1)));
    scene::Pose pose;
    pose.world.resize(1);
    BoxShadow::Handle shadow = BoxShadow::create();
    BoxShadow::build(shadow.get(), model, pose, 0.0f, 0xFF070707u);
    BoxShadow::build(shadow.get(), model, pose, 0.0f, 0xFF070707u);
    // 8192 boxes of 8 corners make 65536 vertices, so the highest index is 65535, the largest
    // 16-bit value. The five extra boxes are dropped.
    EXPECT_EQ(shadow->vertices.size(), 65536u);
    EXPECT_EQ(shadow->indices.size(), 36u * 8192);
    // The last box starts at c = 65528, which makes its final index 65530.
    EXPECT_EQ(shadow->indices.back(), 65535 - 5);  // (c+7, c+6, c+2): its last is c + 2
    EXPECT_EQ(log.count("box shadow: more than 8192 joint boxes"), 1u);
}

}  // namespace
}  // namespace vexa::fx
