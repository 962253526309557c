#include "models/made_ahead.h"
#include "gltf_writer.h"
#include "model_gl_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>

namespace vexa::scene {
namespace {

using MadeAhead = test::ModelGlTest;

const std::regex kMadeAheadLine(
    R"(\[info \] model sign: made ahead \(parse \d+ ms, buffers \d+ ms on the loader's threads; \d+\.\d ms here, \d+\.\d of it waiting\))");

std::filesystem::path signPath() { return test::packModel("x/sign.glb"); }

TEST_F(MadeAhead, APrefetchedModelIsTakenWithItsBuffersAndTheTimingLine) {
    startLoader();
    EXPECT_FALSE(Model::prefetch(signPath(), *textures));
    ASSERT_TRUE(test::eventually([&] { return Model::prefetch(signPath(), *textures); }));
    test::LogCapture log;
    Model model;
    ASSERT_TRUE(model.load(signPath(), *textures));
    EXPECT_TRUE(std::regex_search(log.text(), kMadeAheadLine)) << log.text();
    EXPECT_FALSE(log.contains("model sign: 3 nodes"));  // no parse here
    EXPECT_EQ(model.name, "sign");
    EXPECT_EQ(model.vertexArrays.size(), 3u);
    EXPECT_EQ(model.buffers.size(), 6u);
    EXPECT_NE(model.materials[0]->texture, nullptr);

    // Taken: the next load parses here again, and a later prefetch starts anew.
    test::LogCapture again;
    Model second;
    ASSERT_TRUE(second.load(signPath(), *textures));
    EXPECT_FALSE(again.contains("made ahead"));
    EXPECT_FALSE(Model::prefetch(signPath(), *textures));
}

TEST_F(MadeAhead, ALoadRightAfterThePrefetchWaitsForIt) {
    startLoader();
    EXPECT_FALSE(Model::prefetch(signPath(), *textures));
    test::LogCapture log;
    Model model;
    ASSERT_TRUE(model.load(signPath(), *textures));
    EXPECT_TRUE(std::regex_search(log.text(), kMadeAheadLine)) << log.text();
    EXPECT_EQ(model.vertexArrays.size(), 3u);
}

TEST_F(MadeAhead, AFailedParseIsReadyAndDoesNotLoad) {
    startLoader();
    const auto broken = test::packModel("broken/truncated.glb");
    test::LogCapture log;
    EXPECT_FALSE(Model::prefetch(broken, *textures));
    ASSERT_TRUE(test::eventually([&] { return Model::prefetch(broken, *textures); }));
    Model model;
    EXPECT_FALSE(model.load(broken, *textures));
    EXPECT_EQ(log.count("cannot load model " + broken.string()), 1u);  // not parsed again
    EXPECT_FALSE(log.contains("made ahead"));
}

TEST_F(MadeAhead, OneEntryForEveryWayOfWritingThePath) {
    startLoader();
    const std::string folder = test::packAssets().string() + "/models/x";
    EXPECT_EQ(madeAheadKey(folder + "/./sign.glb"), madeAheadKey(folder + "//sign.glb"));
    EXPECT_EQ(madeAheadKey(folder + "/../x/sign.glb"), madeAheadKey(signPath()));
    EXPECT_NE(madeAheadKey("models/x/sign.glb"), madeAheadKey(signPath()));

    EXPECT_FALSE(Model::prefetch(folder + "/./sign.glb", *textures));
    ASSERT_TRUE(test::eventually([&] { return Model::prefetch(folder + "//sign.glb", *textures); }));
    test::LogCapture log;
    Model model;
    ASSERT_TRUE(model.load(signPath(), *textures));
    EXPECT_TRUE(log.contains("made ahead"));
}

// Two materials naming two textures of the index that nobody has asked for yet.
std::filesystem::path writeTwoTextureModel(const test::TempDir& dir) {
    content::GltfWriter w;
    w.add("materials", {{"name", "a"}, {"extras", {{"textures", {"grey.png"}}}}});
    w.add("materials", {{"name", "b"}, {"extras", {{"textures", {"rgb.png"}}}}});
    const int positions = w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    const int indices = w.indices({0, 1, 2});
    auto primitive = [&](int material) {
        return nlohmann::json{{"attributes", {{"POSITION", positions}}}, {"indices", indices}, {"material", material}};
    };
    w.add("meshes", {{"name", "box"}, {"primitives", {primitive(0), primitive(1)}}});
    w.add("nodes", {{"name", "box"}, {"mesh", 0}});
    const auto path = dir / "two" / "two.glb";
    std::filesystem::create_directories(path.parent_path());
    const auto bytes = w.glb();
    test::writeFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

TEST_F(MadeAhead, EveryTextureIsAskedForEvenAfterOneIsNotReady) {
    test::TempDir dir;
    const auto path = writeTwoTextureModel(dir);
    startLoader(1);
    EXPECT_FALSE(Model::prefetch(path, *textures));
    // One worker and one GL thread, each in order: a job queued behind the parse, which queues
    // one behind the upload, runs once the model is done.
    std::atomic<bool> settled{false};
    loader->post([&] { loader->postGl([&] { settled = true; }); });
    ASSERT_TRUE(test::eventually([&] { return settled.load(); }));
    // The one call that sees it done asks for both textures, though the first is not ready.
    EXPECT_FALSE(Model::prefetch(path, *textures));
    ASSERT_TRUE(test::eventually([&] {
        return loader->isMade(*assets.texturePath("grey.png")) && loader->isMade(*assets.texturePath("rgb.png"));
    }));
    EXPECT_TRUE(Model::prefetch(path, *textures));
    Model model;
    ASSERT_TRUE(model.load(path, *textures));
    EXPECT_EQ(model.materials[0]->texture, textures->get("grey.png"));
    EXPECT_EQ(model.materials[1]->texture, textures->get("rgb.png"));
    EXPECT_NE(model.materials[1]->texture, nullptr);
}

TEST_F(MadeAhead, ClearingWhileAParseRunsLeavesTheJobItsOwnEntry) {
    startLoader();
    EXPECT_FALSE(Model::prefetch(test::packModel("characters/biped.glb"), *textures));
    Model::clearPrefetched();
    // Gone from the map: the load parses here, and the job ends on its own.
    test::LogCapture log;
    Model model;
    ASSERT_TRUE(model.load(test::packModel("characters/biped.glb"), *textures));
    EXPECT_FALSE(log.contains("made ahead"));
    loader.reset();  // joins the job
}

TEST_F(MadeAhead, AParseTheStoppingLoaderDropsStillEndsItsEntry) {
    startLoader(1);
    gl::Loader* running = loader.get();
    // The one worker is held until the loader is stopping (it then takes no GL job), so the
    // parse queued behind it is dropped unrun.
    std::atomic<bool> held{false};
    running->post([&] {
        held = true;
        while (running->postGl([] {})) {
            std::this_thread::yield();
        }
    });
    ASSERT_TRUE(test::eventually([&] { return held.load(); }));
    EXPECT_FALSE(Model::prefetch(signPath(), *textures));
    loader.reset();
    Model model;
    EXPECT_FALSE(model.load(signPath(), *textures));  // ended, not waited for
}

TEST_F(MadeAhead, WithoutAGlContextOnTheLoaderTheBuffersAreMadeHere) {
    loader = std::make_unique<gl::Loader>([] { return false; }, [] {}, 1);
    EXPECT_FALSE(Model::prefetch(signPath(), *textures));
    test::LogCapture log;
    Model model;
    ASSERT_TRUE(model.load(signPath(), *textures));
    EXPECT_TRUE(log.contains("buffers 0 ms on the loader's threads")) << log.text();
    EXPECT_EQ(model.buffers.size(), 6u);
}

}  // namespace
}  // namespace vexa::scene
