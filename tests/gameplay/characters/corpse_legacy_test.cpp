/*
 * Checks how a character's 2001 model is drawn in the pose of its own model. Building the corpse
 * state matches the nodes of the two skeletons by name, sorts the legacy nodes parents first and
 * picks for a node the child to aim it by; drawing then fills legacyPose from the current pose.
 * The tests look at this state directly, compare the finished matrices, or read the trace of the
 * joints. Indexes in toModel, order and aimChild follow the legacy model's nodes, so they must be
 * looked up there and not in the own model.
 */
#include "playroom_fixture.h"

#include "gameplay/characters/corpse_state.h"
#include "models/model_data.h"
#include "render/render_world.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace vexa::gameplay {
namespace {

using nlohmann::json;
using test::CharacterStage;
using test::Playroom;
using test::RigDesc;

json rigDescription() { return {{"id", "rig"}, {"bones", test::bipedBones()}}; }

int triangles(const scene::Model& m) {
    int n = 0;
    for (const scene::Mesh& mesh : m.meshes) {
        for (const scene::Primitive& p : mesh.primitives) {
            // Three indices make a triangle, so the count holds for plain triangle lists.
            n += int(p.indexCount / 3);
        }
    }
    return n;
}

TEST(CorpseLegacy, TheStateRelatesTheSkeletonsByNameIgnoringCase) {
    Playroom room(true);
    test::LogCapture log;
    auto c = room.make("max");
    const scene::Model& own = c->model();
    const scene::Model& legacy = *c->assets->model2001;
    c->buildCorpseState();
    const CorpseState& s = *c->corpseState;
    int shared = 0;
    for (size_t d = 0; d < legacy.nodes.size(); ++d) {
        // A negative entry marks a legacy node without a namesake. The test counts the matches
        // itself to check the number in the log.
        shared += s.toModel[d] >= 0 ? 1 : 0;
    }
    // The remake writes some names in capitals: they still match.
    const int pelvis = legacy.findNode("BIP01 Pelvis");
    ASSERT_GE(pelvis, 0);
    EXPECT_EQ(s.toModel[size_t(pelvis)], c->pelvisBone);
    // The two counts must differ, or the log check below could not tell whether they were written
    // in the right order.
    EXPECT_NE(triangles(own), triangles(legacy));
    EXPECT_TRUE(log.contains(fmt::format(
        "character max: its 2001 model ({} triangles, the model's {}), in the model's pose: {} of its {} nodes "
        "shared by name",
        triangles(legacy), triangles(own), shared, legacy.nodes.size())));
    // Parents come before their children.
    std::vector<int> seen(legacy.nodes.size(), -1);
    // Turns the order round into each node's position in it. A node left out keeps -1 and fails
    // the first check in the next loop, before its position is compared with its parent's. Parents
    // have to come first because a child's world matrix is built on its parent's.
    for (size_t i = 0; i < s.order.size(); ++i) {
        seen[size_t(s.order[i])] = int(i);
    }
    for (size_t d = 0; d < legacy.nodes.size(); ++d) {
        ASSERT_GE(seen[d], 0);
        if (legacy.nodes[d].parent >= 0) {
            EXPECT_LT(seen[size_t(legacy.nodes[d].parent)], seen[d]);
        }
    }
    EXPECT_FALSE(s.alignNodes.empty());
    EXPECT_EQ(s.legacyMaterials.size(), legacy.materials.size());
}

// A root with one node K and two children; in the legacy model the children lean away from the
// own model's directions by the angles whose cosines are given.
struct AimCase {
    float first;
    float second;
    int aim;  // 0 none, 1 the first child, 2 the second
};

// A cosine of 1 puts a child straight above K, and a smaller one tips it sideways at the same
// length of 0.3. For 0.8 the sine is 0.6 and the offset {0.18, 0.24, 0}.
RigDesc aimRig(float cosFirst, float cosSecond) {
    RigDesc rig;
    const auto lean = [](float cosine) {
        const float s = std::sqrt(1.0f - cosine * cosine);
        return std::array<float, 3>{0.3f * s, 0.3f * cosine, 0.0f};
    };
    rig.bones = {{"Root", -1, {0, 1, 0}, false},
                  {"K", 0, {0, 0.1f, 0}},
                  {"C1", 1, lean(cosFirst)},
                  {"C2", 1, lean(cosSecond)}};
    return rig;
}

TEST(CorpseLegacy, TheAimChildIsTheBestMatchWithinThirtyDegrees) {
    // The cosine of 30 degrees is about 0.866. So 0.95 and 0.90 both pass and the larger wins in
    // either position, while 0.80 and 0.85, the latter about 32 degrees, both fail and leave no
    // aim child.
    const AimCase cases[] = {{0.95f, 0.90f, 1}, {0.90f, 0.95f, 2}, {0.80f, 0.85f, 0}};
    for (const AimCase& k : cases) {
        SCOPED_TRACE(testing::Message() << k.first << " " << k.second);
        CharacterStage stage;
        auto a = stage.assets({{"id", "rig"}}, test::writeRig(stage.dir.path(), "own", aimRig(1.0f, 1.0f)));
        auto legacy = stage.assets({{"id", "rig"}}, test::writeRig(stage.dir.path(), "old", aimRig(k.first, k.second)));
        // Only the model is taken from the second assets record. The character is made from the
        // first, whose children both point straight up, so the cosines are the full difference
        // between the two models.
        a->model2001 = legacy->model;
        auto c = stage.make(a);
        c->buildCorpseState();
        const int K = a->model2001->findNode("K");
        const int expected = k.aim == 0 ? -1 : a->model2001->findNode(k.aim == 1 ? "C1" : "C2");
        EXPECT_EQ(c->corpseState->aimChild[size_t(K)], expected);
    }
}

TEST(CorpseLegacy, AnEqualLegacyModelReproducesTheDrawnPose) {
    CharacterStage stage;
    RigDesc rig = test::bipedRig();
    rig.animations.push_back({"bow", 1.0f, {{2, 0.6f}, {6, -0.9f}, {13, 0.7f}, {12, -0.4f}}});
    auto a = stage.assets(rigDescription(), test::writeRig(stage.dir.path(), "rig", rig));
    // With one model in both roles each node has itself as namesake, so carrying the pose over
    // must give back the same matrices. A difference would come from the transfer and not from the
    // skeletons.
    a->model2001 = a->model;
    auto c = stage.make(a);
    c->model().sample(c->model().animations[0], 0.8f, c->pose);
    c->applyYaw(0.4f);
    // The yaw and an offset on all three axes make sure that the placement in the world is carried
    // over too, not just the bone turns.
    c->modelOffset = {1.5f, 0.2f, -2.0f};
    render::RenderWorld rw;
    c->draw(rw);  // the classic pipeline: the living wear the legacy model
    // Nothing here called buildCorpseState: draw has to create the state on its own.
    ASSERT_TRUE(c->corpseState);
    const std::vector<Mat4>& legacy = c->corpseState->legacyPose.world;
    ASSERT_EQ(legacy.size(), c->drawPose.world.size());
    for (size_t n = 0; n < legacy.size(); ++n) {
        for (int k = 0; k < 16; ++k) {
            EXPECT_NEAR(legacy[n].m[k], c->drawPose.world[n].m[k], 1e-4f) << "node " << n << " element " << k;
        }
    }
    for (size_t j = 0; j < c->corpseState->legacyPose.skin.size(); ++j) {
        for (int k = 0; k < 16; ++k) {
            EXPECT_NEAR(c->corpseState->legacyPose.skin[j].m[k], c->drawPose.skin[j].m[k], 1e-4f);
        }
    }
}

TEST(CorpseLegacy, TheLegacyTracePrintsZeroForAJointWithoutANamesake) {
    const test::ScopedEnv switchOn("VEXA_TRACE_CORPSE", "1");
    CharacterStage stage;
    RigDesc old = test::bipedRig();
    // Renaming the bone in the legacy rig alone breaks the match for the head while both skeletons
    // keep the same shape.
    old.bones[4].name = "BIP01 Skull";  // the head has no namesake
    auto a = stage.assets(rigDescription(), test::writeRig(stage.dir.path(), "rig", test::bipedRig()));
    a->model2001 = stage.assets(rigDescription(), test::writeRig(stage.dir.path(), "old", old))->model;
    auto c = stage.make(a);
    c->applyYaw(0.0f);
    c->modelOffset = {1, 0, 0};
    c->isCorpse = 1;
    c->corpseAge = 6.0f;
    test::LogCapture log;
    render::RenderWorld rw;
    c->draw(rw);
    EXPECT_TRUE(log.contains("corpse rig: drawn with its model ("));
    const std::string text = log.text();
    const size_t start = text.find("corpse rig: drawn with its 2001 model (");
    ASSERT_NE(start, std::string::npos);
    // Cuts out the one line about the 2001 model, since the own model's line carries joints as
    // well. The legacy joints are what follows the bar.
    const std::string line = text.substr(start, text.find('\n', start) - start);
    const std::string legacy = line.substr(line.find('|') + 1);
    // Pelvis, neck, then the head's zeros.
    size_t at = 0;
    // Each joint is written with a space before it, and the text after the bar begins with one.
    // Two further searches therefore land on the space before the third joint; the 21 characters
    // taken there are that space and three numbers of six characters with two commas.
    for (int i = 0; i < 2; ++i) {
        at = legacy.find(' ', at + 1);
    }
    EXPECT_EQ(legacy.substr(at, 21), " 0.0000,0.0000,0.0000");
    EXPECT_TRUE(log.contains(" after 6.00 s; joints 1.0000,1.0000,0.0000"));
}

}  // namespace
}  // namespace vexa::gameplay
