/*
 * Follows a pose through its whole path: restPose copies the nodes' own transforms, sample,
 * sampleWarped or blendAnimation overwrite what the channels animate, worldMatrices fills the
 * world and skin matrices, and submit turns them into mesh instances. Each step reads what the one
 * before left in the Pose, so the order matters. The models are built by hand with small numbers,
 * so that expected values can be worked out on paper.
 */
#include "models/model_data.h"

#include "render/render_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace vexa::scene {
namespace {

// A model of root -> child, the child with a mesh of three primitives, and one animation whose
// channels are given by the test.
Model twoNodes() {
    Model m;
    m.nodes.resize(2);
    m.nodes[0].name = "BIP01";
    m.nodes[0].children = {1};
    m.nodes[1].name = "child";
    m.nodes[1].parent = 0;
    // The test channels have y = 0, so this rest height of 1 shows whether a translation was
    // replaced, blended or left alone.
    m.nodes[1].translation = {0, 1, 0};
    m.roots = {0};
    return m;
}

Channel translationChannel(int node, std::vector<float> times, std::vector<Vec3> values) {
    Channel c;
    c.node = node;
    c.path = 0;
    c.times = std::move(times);
    c.vec3Values = std::move(values);
    return c;
}

TEST(PoseTest, KeySearch) {
    const Model m = twoNodes();
    Animation a;
    a.channels.push_back(translationChannel(0, {1.0f}, {{5, 0, 0}}));
    // Two keys share the time 1. Just before it the value still runs towards the first (0.999
    // gives 9.99), at 1 the second takes over with 20, and 1.5 lies halfway from 20 to 30. Times
    // outside the keys hold the end values, and a single key holds at any time.
    a.channels.push_back(translationChannel(1, {0.0f, 1.0f, 1.0f, 2.0f}, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}));
    const struct {
        float t;
        float single, x;
    } cases[] = {
        {-1.0f, 5, 0}, {0.5f, 5, 5}, {0.999f, 5, 9.99f}, {1.0f, 5, 20}, {1.5f, 5, 25}, {2.0f, 5, 30}, {9.0f, 5, 30},
    };
    for (const auto& c : cases) {
        Pose pose = m.restPose();
        m.sample(a, c.t, pose);
        EXPECT_EQ(pose.translations[0].x, c.single) << c.t;
        EXPECT_NEAR(pose.translations[1].x, c.x, 1e-4f) << c.t;
    }
    // An inner key time takes that key's own value (u = 0).
    Animation inner;
    inner.channels.push_back(translationChannel(1, {0, 1, 2}, {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}}));
    Pose pose = m.restPose();
    m.sample(inner, 1.0f, pose);
    EXPECT_EQ(pose.translations[1].x, 4.0f);
}

TEST(PoseTest, RotationsScalesAndShortChannels) {
    const Model m = twoNodes();
    Animation a;
    Channel r;
    r.node = 1;
    r.path = 1;
    r.times = {0, 1};
    // From no rotation to a half turn about z; halfway is a quarter turn, where w and z are both
    // cos 45°, about 0.707.
    r.quatValues = {Quat(), Quat(0, 0, 0, 1)};
    a.channels.push_back(r);
    Channel s;
    s.node = 1;
    s.path = 2;
    s.times = {0, 1, 2};
    s.vec3Values = {{1, 1, 1}, {3, 3, 3}};  // one value short: never read past its end
    a.channels.push_back(s);
    Pose pose = m.restPose();
    m.sample(a, 0.5f, pose);
    EXPECT_NEAR(pose.rotations[1].w, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(pose.rotations[1].z, std::sqrt(0.5f), 1e-5f);
    EXPECT_EQ(pose.scales[1].x, 2.0f);
    m.sample(a, 1.5f, pose);
    EXPECT_EQ(pose.scales[1].x, 3.0f);
}

TEST(PoseTest, WarpAndBlend) {
    const Model m = twoNodes();
    Animation a;
    a.channels.push_back(translationChannel(1, {0, 2}, {{0, 0, 0}, {10, 0, 0}}));
    Pose plain = m.restPose();
    Pose warpedNull = m.restPose();
    m.sample(a, 0.5f, plain);
    m.sampleWarped(a, 0.5f, warpedNull, nullptr);
    EXPECT_EQ(plain.translations[1].x, warpedNull.translations[1].x);
    // The warp gets the fraction between two keys and the times of those keys, and its result
    // replaces the fraction. At 0.5 between keys 0 and 2 the fraction is 0.25; times 4 it is 1,
    // which gives the second key's 10.
    const std::function<float(float, float, float)> warp = [](float u, float k0, float k1) {
        EXPECT_EQ(k0, 0.0f);
        EXPECT_EQ(k1, 2.0f);
        return u * 4.0f;  // not clamped
    };
    Pose warped = m.restPose();
    m.sampleWarped(a, 0.5f, warped, &warp);
    EXPECT_EQ(warped.translations[1].x, 10.0f);

    Pose rest = m.restPose();
    Pose zero = rest;
    // At time 1 the animation alone gives (5, 0, 0). Weight 0 keeps the pose's (0, 1, 0), weight 1
    // replaces it, and 0.5 gives x = 2.5.
    m.blendAnimation(a, 1.0f, 0.0f, zero);
    EXPECT_EQ(zero.translations[1].x, rest.translations[1].x);
    EXPECT_EQ(zero.translations[1].y, 1.0f);
    Pose one = rest;
    m.blendAnimation(a, 1.0f, 1.0f, one);
    EXPECT_EQ(one.translations[1].x, 5.0f);
    EXPECT_EQ(one.translations[1].y, 0.0f);
    Pose half = rest;
    m.blendAnimation(a, 1.0f, 0.5f, half);
    EXPECT_EQ(half.translations[1].x, 2.5f);
    Animation none;
    Pose untouched = rest;
    m.sample(none, 1.0f, untouched);
    EXPECT_EQ(untouched.translations[1].y, 1.0f);
}

TEST(PoseTest, WorldAndSkinMatrices) {
    Model m = twoNodes();
    m.nodes[0].translation = {1, 2, 3};
    m.skins.push_back({{1}, {Mat4()}});
    // Elements 12 to 14 hold the translation. The child's world height is 2 + 1 = 3, so this -3
    // cancels it and the skin matrix has no height left.
    m.skins[0].inverseBind[0].m[13] = -3.0f;
    Pose pose = m.restPose();
    EXPECT_EQ(pose.skin.size(), 1u);
    m.worldMatrices(pose, Mat4());
    EXPECT_EQ(pose.world[0].m[12], 1.0f);
    EXPECT_EQ(pose.world[1].m[13], 3.0f);
    EXPECT_EQ(pose.skin[0].m[13], 0.0f);
    Mat4 root;
    root.m[12] = 10.0f;
    m.worldMatrices(pose, root);
    EXPECT_EQ(pose.world[0].m[12], 11.0f);
    EXPECT_EQ(pose.world[0].m[13], 2.0f);
    EXPECT_EQ(pose.world[0].m[14], 3.0f);

    // Scale is applied before rotation and translation; a node matrix replaces all three.
    m.nodes[1].scale = {2, 2, 2};
    Pose scaled = m.restPose();
    EXPECT_EQ(m.localMatrix(scaled, 1).m[0], 2.0f);
    // The same pose still carries the scale of 2, but localMatrix now takes the node's matrix
    // whole, so m[0] drops back to the identity's 1.
    m.nodes[1].hasMatrix = true;
    m.nodes[1].matrix.m[12] = 7.0f;
    EXPECT_EQ(m.localMatrix(scaled, 1).m[12], 7.0f);
    EXPECT_EQ(m.localMatrix(scaled, 1).m[0], 1.0f);
    EXPECT_TRUE(Model().restPose().skin.empty());
}

TEST(PoseTest, FindByName) {
    Model m = twoNodes();
    EXPECT_EQ(m.findNode("bip01"), 0);
    EXPECT_EQ(m.findNode("CHILD"), 1);
    EXPECT_EQ(m.findNode("nothing"), -1);
    EXPECT_EQ(m.findBipedRoot(), 0);
    // With no BIP01 left the answer is still node 0, but once a later node has that name, it wins.
    m.nodes[0].name = "bip02";
    EXPECT_EQ(m.findBipedRoot(), 0);
    m.nodes[1].name = "BIP01";
    EXPECT_EQ(m.findBipedRoot(), 1);
    EXPECT_EQ(Model().findNode("x"), -1);
    m.animations.resize(2);
    m.animations[1].name = "Walk";
    EXPECT_EQ(m.findAnimation("walk"), 1);
    EXPECT_EQ(m.findAnimation("run"), -1);
}

TEST(PoseTest, SubmitSharedMesh) {
    Model m;
    m.nodes.resize(3);
    m.roots = {0, 1, 2};
    // Nodes 0 and 2 share the mesh and node 1 has none: two nodes times three primitives make six
    // instances, 0 to 2 from node 0 and 3 to 5 from node 2.
    m.nodes[0].mesh = 0;
    m.nodes[1].translation = {4, 0, 0};
    m.nodes[2].mesh = 0;
    m.nodes[2].translation = {9, 0, 0};
    m.nodes[2].skin = 0;
    m.meshes.resize(1);
    m.meshes[0].primitives.resize(3);
    m.meshes[0].primitives[1].skinned = true;
    m.meshes[0].primitives[2].material = 0;
    m.meshes[0].transparent = true;
    m.materials.push_back(std::make_unique<Material>());
    m.skins.push_back({{1}, {Mat4()}});
    Pose pose = m.restPose();
    m.worldMatrices(pose, Mat4());
    render::RenderWorld world;
    m.submit(world, pose, 1.0f);
    ASSERT_EQ(world.meshInstances.size(), 6u);
    EXPECT_EQ(world.meshInstances[0].world.m[12], 0.0f);
    EXPECT_EQ(world.meshInstances[3].world.m[12], 9.0f);
    EXPECT_EQ(world.meshInstances[1].boneCount, 0);  // node 0 names no skin
    EXPECT_EQ(world.meshInstances[4].boneCount, 1);
    // The instance points into the pose's own array, so the pose must outlive the instance and its
    // skin list must not be resized meanwhile.
    EXPECT_EQ(world.meshInstances[4].bones, pose.skin.data());
    EXPECT_EQ(world.meshInstances[3].bones, nullptr);  // not skinned
    EXPECT_EQ(world.meshInstances[2].material, m.materials[0].get());
    EXPECT_EQ(world.meshInstances[0].material, nullptr);
    EXPECT_EQ(world.meshInstances[5].primitive, &m.meshes[0].primitives[2]);
    EXPECT_EQ(world.meshInstances[0].pass, 1);
}

}  // namespace
}  // namespace vexa::scene
