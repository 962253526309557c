// A stage's pictures through the classic pipeline on a real GL context: the pack, its texture
// cache, a context over both, the pipeline and the stage, made for each test and let go in order.
#pragma once

#include "core/assets/assets.h"
#include "core/settings/settings.h"
#include "gameplay/stage/stage.h"
#include "gl/texture_cache.h"
#include "models/model_data.h"
#include "render/pipeline/classic_pipeline.h"
#include "state/game_context.h"
#include "support/gl/gl_context.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace vexa::test {

struct StagePicture : GlTest {
    WindowParams params() const override { return testWindowParams(640, 480); }
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_TRUE(assets.load(packAssets()));
        textures = std::make_unique<gl::TextureCache>(&assets);
        context.assets = &assets;
        context.textures = textures.get();
        context.settings = &settings;
        pipeline = std::make_unique<render::ClassicPipeline>();
        ASSERT_TRUE(pipeline->init());
        stage = std::make_unique<gameplay::Stage>(context, "stage1");
    }
    void TearDown() override {
        stage.reset();
        pipeline.reset();
        scene::Model::clearPrefetched();
        textures.reset();
        GlTest::TearDown();
    }

    Assets assets;
    Settings settings;
    std::unique_ptr<gl::TextureCache> textures;
    GameContext context;
    std::unique_ptr<render::ClassicPipeline> pipeline;
    std::unique_ptr<gameplay::Stage> stage;
};

}  // namespace vexa::test
