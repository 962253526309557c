// Sampling motions: keys at and beyond the ends, the shorter arc, the linear blend of close
// rotations, and a node placed under its resting parent.
#include "gameplay/objects/prop.h"
#include "models/model_data.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::gameplay {
namespace {

Quat turnZ(float radians) { return {std::cos(radians / 2), 0, 0, std::sin(radians / 2)}; }

TEST(PropMotion, OneKeyGivesItsValueAtAnyTime) {
    const std::vector<float> times = {0.5f};
    for (const float t : {-3.0f, 0.5f, 9.0f}) {
        EXPECT_EQ(sampleVectorTrack(times, {{1, 2, 3}}, t).y, 2.0f);
        EXPECT_EQ(sampleRotationTrack(times, {turnZ(1)}, t).z, turnZ(1).z);
    }
}

TEST(PropMotion, TracksBlendBetweenTheirKeys) {
    const std::vector<float> times = {0, 1, 1, 3};  // a repeated time gives the later key's span
    const std::vector<Vec3> values = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {40, 0, 0}};
    EXPECT_FLOAT_EQ(sampleVectorTrack(times, values, 0.25f).x, 2.5f);
    EXPECT_FLOAT_EQ(sampleVectorTrack(times, values, 1.0f).x, 20.0f);
    EXPECT_FLOAT_EQ(sampleVectorTrack(times, values, 2.0f).x, 30.0f);
    // Opposite signs of one rotation: no turn at all on the way.
    const Quat q = turnZ(0.8f);
    const Quat minus = {-q.w, -q.x, -q.y, -q.z};
    const Quat half = sampleRotationTrack({0, 1}, {q, minus}, 0.5f);
    EXPECT_NEAR(half.w, q.w, 1e-5f);
    EXPECT_NEAR(half.z, q.z, 1e-5f);
    // A quarter turn halfway is an eighth, on the sphere.
    const Quat eighth = sampleRotationTrack({0, 2}, {Quat(), turnZ(1.5708f)}, 1.0f);
    EXPECT_NEAR(eighth.w, std::cos(0.3927f), 1e-4f);
    EXPECT_NEAR(eighth.z, std::sin(0.3927f), 1e-4f);
    // Keys within 1e-5 of each other in dot product blend linearly, unnormalised.
    const Quat a = turnZ(0.0f), b = turnZ(0.004f);
    const Quat mixed = sampleRotationTrack({0, 1}, {a, b}, 0.5f);
    EXPECT_FLOAT_EQ(mixed.z, 0.5f * b.z);
    EXPECT_FLOAT_EQ(mixed.w, 0.5f * (a.w + b.w));
}

TEST(PropMotion, OnlyTheNodesOwnChannelsMove) {
    scene::Model model;
    model.nodes.resize(2);
    model.roots = {0};
    model.nodes[0].children = {1};
    model.nodes[0].translation = {5, 0, 0};
    model.nodes[1].parent = 0;
    model.nodes[1].translation = {0, 1, 0};
    model.nodes[1].scale = {2, 2, 2};
    model.animations.resize(1);
    scene::Channel parentMove;
    parentMove.node = 0;
    parentMove.path = 0;
    parentMove.times = {0, 1};
    parentMove.vec3Values = {{5, 0, 0}, {9, 0, 0}};
    scene::Channel lift;
    lift.node = 1;
    lift.path = 0;
    lift.times = {0, 1};
    lift.vec3Values = {{0, 1, 0}, {0, 3, 0}};
    scene::Channel empty;
    empty.node = 1;
    model.animations[0].channels = {parentMove, lift, empty};
    scene::Pose pose = model.restPose();
    model.worldMatrices(pose, Mat4());
    const PropMotion motion = findMotion(model, 1);
    ASSERT_EQ(motion.channels.size(), 2u);
    const Mat4 m = motion.sample(model, pose, 0.5f);
    EXPECT_FLOAT_EQ(m.m[12], 5.0f);  // the parent at rest
    EXPECT_FLOAT_EQ(m.m[13], 2.0f);
    EXPECT_FLOAT_EQ(m.m[0], 2.0f);   // the rest scale stays
    EXPECT_EQ(PropMotion().sample(model, pose, 0.5f).m[12], 0.0f);  // no node: identity
    EXPECT_TRUE(findMotion(model, -1).channels.empty());
}

}  // namespace
}  // namespace vexa::gameplay
