/*
 * Checks how a node drawer turns a model's nodes into mesh instances of a render world, and how
 * changed materials are kept apart from the model's own. The fixture builds a small model and
 * gives the drawer its address; submit then draws one node at a given matrix, while submitWhere
 * draws the nodes a filter accepts and lets a callback alter the instances. Both append to the
 * world's list, where the tests read the result.
 */
#include "frontend/material_overrides.h"
#include "frontend/node_drawer.h"

#include "models/model_data.h"
#include "render/render_world.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vexa::frontend {
namespace {

// Element 12 is the x translation, the one value the tests read back from an instance.
Mat4 moved(float x) {
    Mat4 m;
    m[12] = x;
    return m;
}

// The sizes are compared first, so memcmp stays within both arrays. It compares bytes, so the
// match is exact, without tolerance.
bool sameMatrices(const std::vector<Mat4>& a, const std::vector<Mat4>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Mat4)) == 0;
}

// Nodes: 0 root without mesh, 1 child carrying mesh 0 (two primitives), 2 a second carrier of
// mesh 0, 3 carrying mesh 1 (one primitive, material 0).
struct DrawnModel : testing::Test {
    scene::Model model;
    render::RenderWorld world;
    NodeDrawer drawer;

    void SetUp() override {
        model.nodes.resize(4);
        model.nodes[0].children = {1, 2, 3};
        for (int n = 1; n < 4; ++n) {
            model.nodes[size_t(n)].parent = 0;
        }
        // The root's 5 gives its children a rest place at x 5, which tells a rest matrix from a
        // submitted one.
        model.nodes[0].translation = Vec3{5, 0, 0};
        model.nodes[1].mesh = 0;
        model.nodes[2].mesh = 0;
        model.nodes[3].mesh = 1;
        model.roots = {0};
        model.meshes.resize(2);
        model.meshes[0].primitives.resize(2);
        model.meshes[1].primitives.resize(1);
        model.meshes[1].primitives[0].material = 0;
        model.materials.push_back(std::make_unique<scene::Material>());
        model.materials[0]->diffuse[0] = 0.25f;
        // Comes last, so the drawer gets the finished model; primitives are looked up by address,
        // which a later resize could change.
        drawer.setModel(&model);
    }
    size_t count() const { return world.meshInstances.size(); }
};

TEST_F(DrawnModel, ANodeWithoutMeshAddsNothing) {
    drawer.submit(world, 0, Mat4(), nullptr);
    EXPECT_EQ(count(), 0u);
    // The model has nodes 0 to 3, so -1 and 9 lie outside on either side and are ignored.
    drawer.submit(world, -1, Mat4(), nullptr);
    drawer.submit(world, 9, Mat4(), nullptr);
    EXPECT_EQ(count(), 0u);
}

TEST_F(DrawnModel, AMeshOfTwoNodesCountsAsTheLaterNodes) {
    EXPECT_EQ(drawer.nodeOf(&model.meshes[0].primitives[0]), 2);
    EXPECT_EQ(drawer.nodeOf(&model.meshes[1].primitives[0]), 3);
    drawer.submit(world, 1, moved(3), nullptr);
    EXPECT_EQ(count(), 0u);
    // Both carriers' instances count as node 2's: the first carrier's stay at its rest place.
    drawer.submit(world, 2, moved(3), nullptr);
    // Two carriers times two primitives make 4: entries 0 and 1 belong to node 1, entries 2 and 3
    // to node 2.
    ASSERT_EQ(count(), 4u);
    EXPECT_EQ(world.meshInstances[0].world[12], 5.0f);
    EXPECT_EQ(world.meshInstances[2].world[12], 3.0f);
}

TEST_F(DrawnModel, TwoSubmitsOfANodeGiveTwoCopiesAtTheirMatrices) {
    drawer.submit(world, 3, moved(1), nullptr);
    drawer.submit(world, 3, moved(2), nullptr);
    ASSERT_EQ(count(), 2u);
    EXPECT_EQ(world.meshInstances[0].world[12], 1.0f);  // exactly the matrix: the root's 5 plays no part
    EXPECT_EQ(world.meshInstances[1].world[12], 2.0f);
    // A submit leaves the working pose equal to the rest pose, so one submit does not shift the
    // next.
    EXPECT_TRUE(sameMatrices(drawer.working().world, drawer.rest().world));
    EXPECT_EQ(drawer.rest().world[3][12], 5.0f);
}

TEST_F(DrawnModel, TheCallbackChangesTheStoredCopies) {
    MaterialOverrides overrides;
    drawer.submitWhere(world, [](int node) { return node == 3; }, [&](int node, render::MeshInstance& instance) {
        EXPECT_EQ(node, 3);
        // The copy starts with the base's values, hence 0.25 in diffuse[0]. The instance is a
        // reference, so the new pointer stays in the world's list, and the model's material keeps
        // its 1.0.
        scene::Material* copy = overrides.get(instance.material, 1);
        copy->diffuse[1] = 0.5f;
        instance.material = copy;
    });
    ASSERT_EQ(count(), 1u);
    EXPECT_EQ(world.meshInstances[0].material->diffuse[0], 0.25f);
    EXPECT_EQ(world.meshInstances[0].material->diffuse[1], 0.5f);
    EXPECT_EQ(model.materials[0]->diffuse[1], 1.0f);
}

TEST_F(DrawnModel, AFilterThatDropsAllLeavesTheListUntouched) {
    drawer.submitWhere(world, [](int) { return true; }, nullptr);
    // Mesh 0 gives 2 instances for each of its two carriers and mesh 1 gives 1: 2 + 2 + 1 = 5.
    ASSERT_EQ(count(), 5u);
    const std::vector<render::MeshInstance> before = world.meshInstances;
    drawer.submitWhere(world, [](int) { return false; }, nullptr);
    ASSERT_EQ(count(), 5u);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(world.meshInstances[i].primitive, before[i].primitive);
    }
}

TEST_F(DrawnModel, WithoutAModelNothingIsAdded) {
    // Replaces the model from SetUp; node 3 would otherwise add an instance.
    drawer.setModel(nullptr);
    drawer.submit(world, 3, Mat4(), nullptr);
    drawer.submitWhere(world, [](int) { return true; }, nullptr);
    EXPECT_EQ(count(), 0u);
}

TEST(MaterialOverrides, OneCopyPerBaseAndTag) {
    scene::Material base;
    base.diffuse[2] = 0.125f;
    MaterialOverrides overrides;
    scene::Material* first = overrides.get(&base, 0);
    EXPECT_EQ(overrides.get(&base, 0), first);
    scene::Material* other = overrides.get(&base, 1);
    EXPECT_NE(other, first);
    EXPECT_EQ(other->diffuse[2], 0.125f);
    first->diffuse[2] = 1.0f;
    EXPECT_EQ(overrides.get(&base, 0)->diffuse[2], 1.0f);  // changes persist
    EXPECT_EQ(base.diffuse[2], 0.125f);
    scene::Material* fallback = overrides.get(nullptr, 0);
    EXPECT_EQ(fallback->diffuse[2], scene::Material().diffuse[2]);
    EXPECT_EQ(fallback->blend, scene::Material().blend);
    // The entries are base with tag 0, base with tag 1, and null with tag 0, which starts from a
    // default material. Repeated calls add none.
    EXPECT_EQ(overrides.size(), 3u);
}

}  // namespace
}  // namespace vexa::frontend
