// A GL window, the pack's asset index (optionally with its overlay folder), a texture cache and,
// on demand, a background loader whose GL thread shares the window's context.
#pragma once

#include "core/assets/assets.h"
#include "models/model_data.h"
#include "gl/loader.h"
#include "gl/texture_cache.h"
#include "support/gl/gl_context.h"
#include "support/test_support.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace vexa::test {

inline std::filesystem::path packOverlay() { return packData() / "TheVexa" / "overlay"; }

inline std::filesystem::path packModel(const std::string& relative) { return packAssets() / "models" / relative; }

// Polls done every millisecond for up to 30 s.
template <typename Done>
bool eventually(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class ModelGlTest : public GlTest {
protected:
    void SetUp() override {
        unsetenv("VEXA_NO_HERO_OVERLAY");
        GlTest::SetUp();
        ASSERT_TRUE(assets.load(packAssets()));
        textures = std::make_unique<gl::TextureCache>(&assets);
    }
    void startLoader(int workers = 2) {
        shared = window().createSharedContext();
        const SharedContext context = shared;
        loader = std::make_unique<gl::Loader>([context] { return context.makeCurrent(); },
                                              [context] { context.release(); }, workers);
    }
    void TearDown() override {
        loader.reset();
        scene::Model::clearPrefetched();
        window().destroySharedContext(shared);
        textures.reset();
        GlTest::TearDown();
    }

    Assets assets;
    std::unique_ptr<gl::TextureCache> textures;
    SharedContext shared;
    std::unique_ptr<gl::Loader> loader;
};

}  // namespace vexa::test
