// A menu made in a test over the content pack, with a GL context for the set's models and the
// input given frame by frame.
#pragma once

#include "frontend/menu/menu_state.h"

#include "frontend/hero_selection.h"

#include "core/assets/assets.h"
#include "core/settings/localization.h"
#include "core/settings/settings.h"
#include "gl/texture_cache.h"
#include "io/input/input.h"
#include "models/model_data.h"
#include "render/render_world.h"
#include "state/game_context.h"
#include "support/gl/gl_context.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace vexa::frontend {

namespace fs = std::filesystem;

constexpr float kPi = 3.14159265f;
constexpr float kDt = 0.0125f;  // one reference step a frame
constexpr int ReturnKey = 40;
constexpr int DownKey = 81;
constexpr int UpKey = 82;

struct Menu : test::GlTest {
    test::TempDir dir;
    Assets assets;
    std::unique_ptr<gl::TextureCache> textures;
    Settings settings;
    Input input;
    Localization localization;
    render::RenderWorld world;
    GameContext context;
    std::unique_ptr<MenuState> menu;

    void SetUp() override {
        test::GlTest::SetUp();
        use(test::packAssets());
    }
    void TearDown() override {
        menu.reset();
        scene::Model::clearPrefetched();
        textures.reset();
        test::GlTest::TearDown();
    }
    void use(const fs::path& root) {
        textures.reset();
        ASSERT_TRUE(assets.load(root));
        textures = std::make_unique<gl::TextureCache>(&assets);
        localization.load(root / "lang", "en");
        context.assets = &assets;
        context.textures = textures.get();
        context.settings = &settings;
        context.input = &input;
        context.localization = &localization;
        context.renderWorld = &world;
        context.settingsPath = dir / "settings.json";
    }
    void start(int mode = 0) {
        menu = std::make_unique<MenuState>(mode);
        menu->enter(context);
    }
    // The warm-up's steps at once: the menu takes keys only after it.
    void warmUp() {
        for (int i = 0; i < 50 && menu->warming; ++i) warmStep(*menu, context);
    }
    // One frame: the keys held in it, then the menu's update and render.
    void frame(std::initializer_list<int> held = {}) {
        std::copy(std::begin(input.keysNow), std::end(input.keysNow), std::begin(input.keysBefore));
        std::fill(std::begin(input.keysNow), std::end(input.keysNow), uint8_t(0));
        for (int key : held) input.keysNow[key] = 1;
        menu->update(context, kDt, 1.0f);
        world.clear();
        world.lights.clear();
        menu->render(context);
    }
    // Frames until the set stands still (at most ten seconds).
    void settle() {
        frame();
        for (int i = 0; i < 800 && menu->busy(); ++i) frame();
    }
    void press(int key) {
        frame({key});
        settle();
    }
    void toMainPage() {
        start();
        settle();
        press(ReturnKey);
        ASSERT_EQ(menu->page, MainPage);
    }
};

}  // namespace vexa::frontend
