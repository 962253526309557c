// The story map from the pack with a GL context: its node lists, what the tally draws of it, and
// a pack without the map.
#include "frontend/story_state.h"

#include "core/assets/assets.h"
#include "gl/texture_cache.h"
#include "io/input/input.h"
#include "render/render_world.h"
#include "state/game_context.h"
#include "support/gl/gl_context.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace vexa::frontend {
namespace {

// Holds what the context points to. The context keeps plain pointers to these members, and a test
// loads the assets, calls useCache and only then makes and enters its state.
class StoryMap : public test::GlTest {
protected:
    void SetUp() override {
        test::GlTest::SetUp();
        context.input = &input;
        context.renderWorld = &world;
        context.assets = &assets;
    }
    // A cache over the assets as they are now (it keeps a pointer to them).
    void useCache() {
        textures = std::make_unique<gl::TextureCache>(&assets);
        context.textures = textures.get();
    }
    void TearDown() override {
        // The state goes before the cache it draws with, and both go before the base takes down
        // its part of the test.
        state.reset();
        textures.reset();
        test::GlTest::TearDown();
    }
    // The node of each instance drawn this frame.
    std::vector<int> drawnNodes() const {
        // The list keeps the order of world.meshInstances, so entry i names the node of instance
        // i; the first test relies on this pairing.
        std::vector<int> nodes;
        for (const render::MeshInstance& instance : world.meshInstances) {
            nodes.push_back(state->mapDrawer.nodeOf(instance.primitive));
        }
        return nodes;
    }

    Assets assets;
    std::unique_ptr<gl::TextureCache> textures;
    Input input;
    render::RenderWorld world;
    GameContext context;
    std::unique_ptr<StoryState> state;
};

TEST_F(StoryMap, TheNodeListsAndTheFirstChaptersLook) {
    ASSERT_TRUE(assets.load(test::packAssets()));
    useCache();
    state = std::make_unique<StoryState>(0);
    state->enter(context);
    ASSERT_TRUE(state->mapLoaded);
    // An index of 0 or more is a node found in the map, -1 one that is not there. Houses, roads,
    // pavements and arrows exist for all six chapters; green is missing in 2 and 3, concrete
    // belongs to 3 alone, and the other nodes to 0 and 3.
    for (int c = 0; c < 6; ++c) {
        SCOPED_TRACE(c);
        EXPECT_GE(state->houseNodes[c], 0);
        EXPECT_EQ(state->greenNodes[c] >= 0, c != 2 && c != 3);
        EXPECT_GE(state->roadNodes[c], 0);
        EXPECT_GE(state->pavementNodes[c], 0);
        EXPECT_EQ(state->concreteNodes[c] >= 0, c == 3);
        EXPECT_EQ(state->otherNodes[c] >= 0, c == 0 || c == 3);
        EXPECT_GE(state->arrowNodes[c], 0);
    }
    // No -1 may be left among the nine water nodes, so each of them was found in the map.
    EXPECT_EQ(std::count(state->waterNodes.begin(), state->waterNodes.end(), -1), 0);
    EXPECT_EQ(state->waterNodes.size(), 9u);
    EXPECT_EQ(state->floorNodes.size(), 4u);
    EXPECT_NE(state->waterFrames[12], nullptr);
    EXPECT_EQ(state->chapterState[0], 1);

    // The world is emptied first, so the instances read below come from this one render.
    world.clear();
    state->render(context);
    const std::vector<int> nodes = drawnNodes();
    ASSERT_FALSE(nodes.empty());
    const auto drawn = [&](int node) { return std::count(nodes.begin(), nodes.end(), node) > 0; };
    EXPECT_TRUE(drawn(state->arrowNodes[0]));
    EXPECT_FALSE(drawn(state->arrowNodes[1]));  // shown once the tally is done
    for (size_t i = 0; i < nodes.size(); ++i) {
        const render::MeshInstance& instance = world.meshInstances[i];
        if (nodes[i] == state->floorNodes[0]) {
            EXPECT_EQ(instance.pass, 1);
            EXPECT_EQ(instance.material->blend, 2);
            EXPECT_FALSE(instance.material->depthWrite);
        }
        if (nodes[i] == state->houseNodes[0]) {
            EXPECT_TRUE(instance.material->specularEnable);
            EXPECT_FLOAT_EQ(instance.material->specular[0], 0.9f);  // the current chapter's look
        }
        if (nodes[i] == state->waterNodes[0]) {
            EXPECT_EQ(instance.material->texture, state->waterFrames[state->waterFrame]);
        }
        if (nodes[i] == state->houseNodes[4]) {
            // Chapter 4 is not the current one, so its houses must not carry the highlight. A
            // specular of 0.9 is accepted as long as specular is switched off.
            EXPECT_FALSE(instance.material->specularEnable && instance.material->specular[0] == 0.9f);
        }
    }
    EXPECT_EQ(world.lights.size(), 1u);
    state->exit(context);
}

TEST_F(StoryMap, APackWithoutTheMapRunsTheTallyOverAnEmptyScene) {
    test::TempDir pack;
    // An index without textures is enough for the load to succeed, so what is tested is the
    // missing map and not a failed pack.
    test::writeFile(pack / "textures" / "index.json", R"({"textures": {}})");
    ASSERT_TRUE(assets.load(pack.path()));
    useCache();
    test::LogCapture log;
    state = std::make_unique<StoryState>(0);
    state->enter(context);
    EXPECT_TRUE(log.contains("[WARN ] story: map.glb missing"));
    EXPECT_EQ(state->arrowNodes[0], -1);
    // The list keeps its nine entries without a map and holds -1 in them, the same mark as for a
    // single missing node.
    EXPECT_TRUE(state->waterNodes.size() == 9 && state->waterNodes[0] == -1);
    // Twenty steps of 0.1 s make 2 s of tally; 8 is the same step in units of 0.0125 s. The shown
    // points must rise although no mesh is drawn.
    for (int i = 0; i < 20; ++i) {
        world.clear();
        state->update(context, 0.1f, 8.0f);
        state->render(context);
    }
    EXPECT_TRUE(world.meshInstances.empty());
    EXPECT_FALSE(world.quads.empty());  // the texts
    EXPECT_GT(state->shownPoints[0], 0);
}

}  // namespace
}  // namespace vexa::frontend
