// Every model of the pack (but the broken ones kept for the loader's failure tests) loads, and
// every texture its materials name is in the pack: none would draw as a flat white shape.
#include "models/model_data.h"

#include "core/assets/assets.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

namespace vexa::scene {
namespace {

TEST(PackModels, EveryModelLoadsAndFindsEveryTextureItNames) {
    Assets assets;
    ASSERT_TRUE(assets.load(test::packAssets()));
    int models = 0;
    int textures = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::packAssets() / "models")) {
        const std::filesystem::path& path = entry.path();
        const std::string extension = path.extension().string();
        if ((extension != ".glb" && extension != ".gltf") || path.parent_path().filename() == "broken") {
            continue;
        }
        SCOPED_TRACE(path.string());
        test::LogCapture log;
        Model model;
        ModelStaging staging;
        ASSERT_TRUE(model.parse(path, staging)) << log.text();
        ++models;
        for (const std::string& name : staging.textureNames) {
            if (name.empty()) {
                continue;
            }
            const std::optional<std::filesystem::path> file = assets.texturePath(name);
            ASSERT_TRUE(file.has_value()) << "texture not found: " << name;
            EXPECT_TRUE(std::filesystem::is_regular_file(*file)) << file->string();
            ++textures;
        }
    }
    EXPECT_GE(models, 4);
    EXPECT_GE(textures, 16);
}

// The biped at rest is one figure: its body's boxes (24 vertices each), taken by their heights,
// leave no gap from the soles to the top of the head.
TEST(PackModels, TheBipedStandsInOnePiece) {
    Model model;
    ModelStaging staging;
    ASSERT_TRUE(model.parse(test::packAssets() / "models" / "characters" / "biped.glb", staging));
    ASSERT_FALSE(staging.primitives.empty());
    const std::vector<Vertex>& body = staging.primitives[0].vertices;
    ASSERT_EQ(body.size() % 24, 0u);
    std::vector<std::pair<float, float>> spans;
    for (size_t box = 0; box < body.size(); box += 24) {
        float lo = 1e9f;
        float hi = -1e9f;
        for (size_t v = box; v < box + 24; ++v) {
            lo = std::min(lo, body[v].position[1]);
            hi = std::max(hi, body[v].position[1]);
        }
        spans.emplace_back(lo, hi);
    }
    std::sort(spans.begin(), spans.end());
    EXPECT_NEAR(spans.front().first, 0.0f, 0.01f);
    float reach = spans.front().second;
    for (const auto& [lo, hi] : spans) {
        EXPECT_LE(lo, reach + 0.001f) << "a gap between " << reach << " and " << lo;
        reach = std::max(reach, hi);
    }
    EXPECT_GT(reach, 1.75f);
}

}  // namespace
}  // namespace vexa::scene
