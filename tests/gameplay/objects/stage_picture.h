// A stage's pictures through the classic pipeline on a real GL context: the pack, its texture
// cache, a context over both, the pipeline and stage1 with its description, made for each test
// and let go in order; a frame drawn by the test, rendered, read back and saved as a PNG.
#pragma once

#include "core/assets/assets.h"
#include "core/settings/settings.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/stage/stage.h"
#include "gl/texture_cache.h"
#include "models/model_data.h"
#include "render/pipeline/classic_pipeline.h"
#include "render/render_world.h"
#include "state/game_context.h"
#include "support/gl/gl_context.h"
#include "support/gl/pixels.h"
#include "support/stage/character_steps.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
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
        stage->description = gameplay::readStageDef(
            nlohmann::json::parse(readFile(packAssets() / "gamedata" / "stages" / "stage1.json")));
        stage->checkpoints = stage->description->checkpoints;
    }
    void TearDown() override {
        stage.reset();
        pipeline.reset();
        scene::Model::clearPrefetched();
        textures.reset();
        GlTest::TearDown();
    }
    // The street built (scene, props, the first checkpoint's walls and floors) and max at p under
    // the input, settled on his guard.
    gameplay::Hero& streetHero(const Vec3& p, const PlayerInput* input) {
        EXPECT_TRUE(stage->loadScene());
        stage->setupProps();
        stage->buildCheckpointGeometry();
        gameplay::StageWorld& w = stage->world;
        stage->ownedHeroes.push_back(
            std::make_unique<gameplay::Hero>(&w, stage->characterCache.load("max"), nullptr, 0, p, 0.0f));
        w.heroes.push_back(stage->ownedHeroes.back().get());
        w.heroes.back()->inputOverride = input;
        stepCharacters(w, 20);
        return *w.heroes.back();
    }
    // The frame seen from eye toward at under a warm sun, filled by fill, saved as name.
    Image picture(const char* name, const Vec3& eye, const Vec3& at, const Vec3& sunDirection,
                  const std::function<void(render::RenderWorld&)>& fill) {
        render::RenderWorld world;
        world.view = Mat4::lookAt(eye, at, {0, 1, 0});
        world.projection = Mat4::perspective(0.9f, 0.75f, 0.1f, 200.0f);
        world.cameraPos = eye;
        world.ambient = {0.45f, 0.45f, 0.5f};
        world.clearColor[0] = 0.2f, world.clearColor[1] = 0.25f, world.clearColor[2] = 0.4f;
        render::Light sun;
        sun.direction = sunDirection.normalized();
        sun.diffuse[0] = 1.0f, sun.diffuse[1] = 0.95f, sun.diffuse[2] = 0.85f;
        world.lights.push_back(sun);
        fill(world);
        pipeline->render(world, 640, 480);
        Image image = readPixels(640, 480);
        writePng(imageOutputDir() / name, image);
        return image;
    }
    // Pixels whose colour differs by more than 8 in a channel.
    static int differing(const Image& a, const Image& b) {
        int n = 0;
        for (size_t i = 0; i + 3 < a.pixels.size() && i + 3 < b.pixels.size(); i += 4) {
            for (size_t c = 0; c < 3; ++c) {
                if (std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])) > 8) {
                    ++n;
                    break;
                }
            }
        }
        return n;
    }

    Assets assets;
    Settings settings;
    std::unique_ptr<gl::TextureCache> textures;
    GameContext context;
    std::unique_ptr<render::ClassicPipeline> pipeline;
    std::unique_ptr<gameplay::Stage> stage;
};

}  // namespace vexa::test
