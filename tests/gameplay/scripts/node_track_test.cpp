// NodeTrack on small in-memory models: held ends, one key, keys at one frame, a Hermite point and
// a slerp worked out by hand, and the tracks that cannot be built.
#include "gameplay/scripts/node_track.h"

#include "models/model_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vexa::test {
namespace {

using gameplay::NodeTrack;

// Builds one-node models in memory and compares the matrices NodeTrack samples from them with
// values worked out by hand. The two key helpers make channels, oneNode wraps these into a model,
// and a track must be built from it before it is sampled. Keys are written in frames and divided
// by 30, because channels store seconds while the track is asked in frames. Both lists given to a
// key helper need the same length, as one index reads both.
scene::Channel translationKeys(std::vector<float> frames, std::vector<float> xs) {
    scene::Channel c;
    c.node = 0;
    c.path = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        c.times.push_back(frames[i] / 30.0f);
        c.vec3Values.push_back({xs[i], 1.0f, 0.0f});
    }
    return c;
}

// Dividing by 360 rather than 180 gives the half angle a quaternion needs. The order is w, x, y,
// z: 90 degrees becomes about (0.707, 0, 0.707, 0).
scene::Channel rotationKeys(std::vector<float> frames, std::vector<float> yawsDegrees) {
    scene::Channel c;
    c.node = 0;
    c.path = 1;
    for (size_t i = 0; i < frames.size(); ++i) {
        const float half = yawsDegrees[i] * 3.14159265f / 360.0f;
        c.times.push_back(frames[i] / 30.0f);
        c.quatValues.push_back({std::cos(half), 0.0f, std::sin(half), 0.0f});
    }
    return c;
}

// The animation is added even when there are no channels, which sets such a model apart from one
// with no animation at all.
scene::Model oneNode(std::vector<scene::Channel> channels) {
    scene::Model model;
    model.nodes.resize(1);
    model.nodes[0].name = "mover";
    model.roots = {0};
    scene::Animation motion;
    motion.channels = std::move(channels);
    model.animations.push_back(motion);
    return model;
}

TEST(NodeTrack, SamplesTheTable) {
    struct Case {
        const char* name;
        std::vector<scene::Channel> channels;
        float frame;
        float x;     // the translation's x (its y is always 1)
        float yaw;   // degrees about +y
        float last;  // lastFrame()
    };
    // For keys 0, 3, 6 at frames 0, 30, 90 the middle tangent is half the span, 3, scaled by twice
    // each segment's share of the time: 3 * 2 * 30/90 = 2 coming in and 3 * 2 * 60/90 = 4 going
    // out. Halfway, the Hermite weights are 0.5 for both points, 0.125 for the out tangent and
    // -0.125 for the in tangent.
    const Case cases[] = {
        {"one key, before it", {translationKeys({15}, {2})}, 0, 2, 0, 15},
        {"one key, past it", {translationKeys({15}, {2})}, 400, 2, 0, 15},
        {"two keys at one frame, on it", {translationKeys({30, 30}, {1, 5})}, 30, 1, 0, 30},
        {"two keys at one frame, past it", {translationKeys({30, 30}, {1, 5})}, 31, 5, 0, 30},
        {"before the first key", {translationKeys({30, 60}, {1, 4}), rotationKeys({30, 60}, {20, 80})}, 3, 1, 20, 60},
        {"past the last key", {translationKeys({30, 60}, {1, 4}), rotationKeys({30, 60}, {20, 80})}, 99, 4, 80, 60},
        // Tangents 3 | in 2, out 4 | 3; at u = 0.5: 1.5 + 0.125 * 3 - 0.125 * 2.
        {"inside the first of three", {translationKeys({0, 30, 90}, {0, 3, 6})}, 15, 1.625f, 0, 90},
        // 4.5 + 0.125 * 4 - 0.125 * 3.
        {"inside the second of three", {translationKeys({0, 30, 90}, {0, 3, 6})}, 60, 4.625f, 0, 90},
        {"a rotation halfway", {rotationKeys({0, 30, 60}, {0, 90, 90})}, 15, 0, 45, 60},
        {"a scale channel is ignored", {translationKeys({0}, {7}), [] {
             // Its keys run to frame 300, so a track that counted it would report 300 as its last
             // frame instead of 0.
             scene::Channel s = translationKeys({0, 300}, {1, 2});
             s.path = 2;
             return s;
         }()},
         200, 7, 0, 0},
    };
    for (const Case& c : cases) {
        const scene::Model model = oneNode(c.channels);
        NodeTrack track;
        ASSERT_TRUE(track.build(model, 0)) << c.name;
        EXPECT_FLOAT_EQ(track.lastFrame(), c.last) << c.name;
        const Mat4 m = track.sample(c.frame);
        // A track with rotation keys only leaves the translation at zero, so the helper's constant
        // y of 1 can't be expected there.
        const bool hasTranslation = !track.translations.empty();
        EXPECT_NEAR(m[12], c.x, 1e-5) << c.name;
        EXPECT_NEAR(m[13], hasTranslation ? 1.0f : 0.0f, 1e-6) << c.name;
        // A turn about +y carries +x to (cos, 0, -sin).
        const float yaw = c.yaw * 3.14159265f / 180.0f;
        EXPECT_NEAR(m[0], std::cos(yaw), 1e-5) << c.name;
        EXPECT_NEAR(m[2], -std::sin(yaw), 1e-5) << c.name;
    }
}

TEST(NodeTrack, OneKeyHasNoTangents) {
    const scene::Model model = oneNode({translationKeys({15}, {2})});
    NodeTrack track;
    ASSERT_TRUE(track.build(model, 0));
    // Squared lengths can't cancel out, so a sum of zero means both tangents are zero.
    EXPECT_EQ(track.outTangents[0].lengthSquared() + track.inTangents[0].lengthSquared(), 0.0f);
}

TEST(NodeTrack, TracksThatCannotBeBuilt) {
    const scene::Model keyed = oneNode({translationKeys({0, 30}, {0, 1})});
    scene::Model still = oneNode({});
    scene::Model bare;
    bare.nodes.resize(1);
    struct Case {
        const char* name;
        const scene::Model* model;
        int node;
    };
    // The last case has keys, but they belong to node 0, so asking for node 1 must fail too.
    const Case cases[] = {{"node -1", &keyed, -1}, {"no animation", &bare, 0}, {"no channel of the node", &still, 0},
                          {"another node's channels", &keyed, 1}};
    for (const Case& c : cases) {
        NodeTrack track;
        EXPECT_FALSE(track.build(*c.model, c.node)) << c.name;
        // A failed build leaves the track empty, and its length can still be asked for.
        EXPECT_EQ(track.lastFrame(), 0.0f) << c.name;
    }
}

}  // namespace
}  // namespace vexa::test
