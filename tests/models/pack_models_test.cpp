// Every model of the pack (but the broken ones kept for the loader's failure tests) loads, and
// every texture its materials name is in the pack: none would draw as a flat white shape.
#include "models/model_data.h"

#include "core/assets/assets.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
}  // namespace vexa::scene
