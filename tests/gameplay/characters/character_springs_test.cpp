/*
 * Checks how the spring extras on a bone become a sprung chain, how their values are limited, and
 * how the chain answers to movement. sprung adds a three-bone tail to the biped and puts the
 * extras on the bone a test names. swing then runs whole frames in a fixed order: pose, anchors,
 * shift of the root, pose again, springs. The anchors have to be taken before the shift, or the
 * springs would see no movement.
 */
#include "playroom_fixture.h"

#include "gameplay/characters/rotations.h"
#include "models/model_data.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::gameplay {
namespace {

using nlohmann::json;
using test::CharacterStage;
using test::Playroom;
using test::RigDesc;

TEST(Springs, TheRemadeMaxHasItsPonytail) {
    // Stands before the room so that it catches what is logged while max is made.
    test::LogCapture log;
    Playroom room(true);
    auto c = room.make("max");
    EXPECT_TRUE(log.contains("character max: sprung chain BIP01 PONYTAIL1 (3 nodes; 2.5 Hz, damping 0.6, 35 deg, counter 1)"));
    ASSERT_EQ(c->springChains.size(), 1u);
    EXPECT_EQ(c->springChains[0].nodes.size(), 3u);
}

// A rig whose named bone carries the spring extras given.
std::unique_ptr<test::TestCharacter> sprung(CharacterStage& stage, const std::string& bone, const json& spring) {
    RigDesc rig = test::bipedRig();
    rig.bones.push_back({"Tail1", 1, {0, 0, -0.12f}});
    // The size less one is the bone pushed just before. With 18 biped bones Tail1 is 18, so Tail2
    // gets parent 18 and Tail3 gets parent 19.
    rig.bones.push_back({"Tail2", int(rig.bones.size()) - 1, {0, -0.15f, -0.05f}});
    rig.bones.push_back({"Tail3", int(rig.bones.size()) - 1, {0, -0.15f, 0}});
    // Takes the place of the biped's own extras, so heightFromClip is gone from this rig.
    rig.extras = {{"spring", spring}};
    rig.extrasOn = bone;
    return stage.make(stage.assets({{"id", "rig"}, {"bones", test::bipedBones()}},
                                   test::writeRig(stage.dir.path(), "rig", rig)));
}

TEST(Springs, TheValuesAreClamped) {
    struct Case {
        json spring;
        float freq, damping, maxDeg, counter;
    };
    // The first case goes past a limit in every value: 0 becomes 0.1, 9 becomes 4, 120 becomes 89
    // and -1 becomes 0. The second takes the defaults. In the third a text for freq falls back to
    // its default, while the numbers are still limited.
    const Case cases[] = {
        {{{"freq", 0}, {"damping", 9}, {"maxDeg", 120}, {"counter", -1}}, 0.1f, 4.0f, 89.0f, 0.0f},
        {json::object(), 2.5f, 0.6f, 35.0f, 1.0f},
        {{{"freq", "fast"}, {"damping", -2}, {"maxDeg", -5}, {"counter", 3}}, 2.5f, 0.0f, 0.0f, 1.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.spring.dump());
        CharacterStage stage;
        auto c = sprung(stage, "Tail1", k.spring);
        ASSERT_EQ(c->springChains.size(), 1u);
        const SpringChain& chain = c->springChains[0];
        EXPECT_FLOAT_EQ(chain.freq, k.freq);
        EXPECT_FLOAT_EQ(chain.damping, k.damping);
        EXPECT_FLOAT_EQ(chain.maxDeg, k.maxDeg);
        EXPECT_FLOAT_EQ(chain.counter, k.counter);
        EXPECT_EQ(chain.nodes.size(), 3u);
        const Vec3 d = chain.restDirs[0];
        // Tail1's rest direction is the unit vector toward Tail2, whose offset is (0, -0.15,
        // -0.05), so y is -0.15 / 0.158, about -0.949.
        EXPECT_NEAR(d.y, -0.15f / std::sqrt(0.15f * 0.15f + 0.05f * 0.05f), 1e-6f);
        EXPECT_EQ(chain.restDirs[2].y, chain.restDirs[1].y);  // the last takes the one before
    }
}

// The spine carries the neck and both upper arms, so no single child continues the chain. It ends
// at its root, with straight up as the rest direction.
TEST(Springs, ARootWithTwoChildrenIsAOneNodeChain) {
    CharacterStage stage;
    auto c = sprung(stage, "BIP01 Spine", json::object());
    ASSERT_EQ(c->springChains.size(), 1u);
    const SpringChain& chain = c->springChains[0];
    ASSERT_EQ(chain.nodes.size(), 1u);
    EXPECT_EQ(chain.restDirs[0].x, 0.0f);
    EXPECT_EQ(chain.restDirs[0].y, 1.0f);
    EXPECT_EQ(chain.restDirs[0].z, 0.0f);
    stage.world.worldDt = 0.0125f;
    c->applyYaw(0.0f);
    c->updateSprings(0.0f);
    EXPECT_FLOAT_EQ(c->springChains[0].lengths[0], 0.1f);
    EXPECT_EQ(c->springOutput.size(), 1u);
}

TEST(Springs, SubStepsFollowTheFrameTime) {
    // The counts fit steps of 1/240 s: 0.0125 x 240 = 3 and 0.1 x 240 = 24. A frame of no length
    // still takes one step.
    EXPECT_EQ(springSubSteps(0.0125f), 3);
    EXPECT_EQ(springSubSteps(0.1f), 24);
    EXPECT_EQ(springSubSteps(0.0f), 1);
}

// Steps the rig's root sideways within the pose each frame, after the anchors were taken, so
// that the tail lags behind the animated body.
void swing(Character& c, StageWorld& world, int frames, float dx) {
    for (int i = 0; i < frames; ++i) {
        world.worldDt = 0.0125f;
        c.applyYaw(0.0f);
        c.springAnchors(0.0f);
        // The shift grows with each frame: with dx 0.02, six frames add 0.02, 0.04 and so on up to
        // 0.12.
        c.pose.translations[0].x += dx * float(i + 1);
        c.applyYaw(0.0f);
        c.updateSprings(0.0f);
    }
}

TEST(Springs, AJumpOfTheRootResetsTheSpring) {
    CharacterStage stage;
    auto c = sprung(stage, "Tail1", json::object());
    swing(*c, stage.world, 6, 0.02f);
    swing(*c, stage.world, 1, -0.02f);  // a sudden turn back: the tail swings
    // The spring must be deflected first, or the zero checked after the jump would prove nothing.
    EXPECT_GT(c->springChains[0].offset.length(), 0.0f);
    // Half a metre within one frame counts as a jump, not as movement: the offset is cleared and
    // the history starts again at 1.
    swing(*c, stage.world, 1, 0.5f);
    EXPECT_EQ(c->springChains[0].offset.length(), 0.0f);
    EXPECT_EQ(c->springChains[0].history, 1);
}

TEST(Springs, NoDeflectionAllowedKeepsTheAnimatedShape) {
    CharacterStage stage;
    auto c = sprung(stage, "Tail1", {{"maxDeg", 0}});
    swing(*c, stage.world, 5, 0.03f);
    const std::vector<Mat4> animated = c->pose.world;
    swing(*c, stage.world, 1, -0.05f);
    const std::vector<Quat> before = c->pose.rotations;
    // Copied before the springs run, so that their output can be compared with the animated
    // rotations.
    const scene::Pose posed = c->pose;
    c->updateSprings(0.0f);
    for (const auto& [node, rotation] : c->springOutput) {
        // A quaternion and its negative are the same rotation, so the size of the dot product is
        // compared and not its sign.
        EXPECT_NEAR(std::fabs(quatDot(rotation, posed.rotations[size_t(node)])), 1.0f, 1e-5f) << node;
    }
    EXPECT_EQ(c->springChains[0].offset.length(), 0.0f);
}

TEST(Springs, TheRootsTurnWithTheirShareOfTheBend) {
    CharacterStage stage;
    auto c = sprung(stage, "Tail1", {{"counter", 0.5}});
    const int root = c->springChains[0].nodes[0];
    const Quat before = c->pose.rotations[size_t(root)];
    const Quat bend = quatFromTo({0, 1, 0}, Vec3{0, 1, 1}.normalized());  // 45 degrees
    c->bendSpringRoots(bend);
    // The new rotation times the inverse of the old leaves just the added turn. A counter of 0.5
    // takes half of the 45 degrees: 22.5 degrees, or 0.3927 radians.
    const Quat turn = quatMultiply(c->pose.rotations[size_t(root)], quatConjugate(before));
    EXPECT_NEAR(quatAngle(turn), 0.3926991f, 1e-5f);
    const auto rest = c->springRestRotations();
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[0].first, root);
}

}  // namespace
}  // namespace vexa::gameplay
