// Pictures of the menu's set from the menu camera, through the classic pipeline: the title page's
// closed doors and hanging title, and the main page's bar in front of the side doors, checked
// by its pixels where it stands.
#include "frontend/menu/hero_preview.h"
#include "frontend/menu/options_scene.h"

#include "core/assets/assets.h"
#include "core/math/angles.h"
#include "gl/texture_cache.h"
#include "models/model_data.h"
#include "render/pipeline/classic_pipeline.h"
#include "render/render_world.h"
#include "state/game_context.h"
#include "support/gl/gl_context.h"
#include "support/gl/pixels.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace vexa::frontend {
namespace {

// Holds what one picture needs: the pack's assets, the texture cache, the classic pipeline, the
// loaded set and a render world. A test poses the set's tweens, draw() submits the visible ones,
// renders them and reads the pixels back, and the checks then sample that image.
struct MenuPicture : test::GlTest {
    WindowParams params() const override { return test::testWindowParams(640, 480); }
    void SetUp() override {
        test::GlTest::SetUp();
        ASSERT_TRUE(assets.load(test::packAssets()));
        textures = std::make_unique<gl::TextureCache>(&assets);
        context.assets = &assets;
        context.textures = textures.get();
        pipeline = std::make_unique<render::ClassicPipeline>();
        ASSERT_TRUE(pipeline->init());
        scene = std::make_unique<OptionsScene>();
        scene->load(context);
    }
    void TearDown() override {
        // Runs against the order of SetUp: the users of textures go before the cache, and the base
        // fixture's teardown comes last.
        pipeline.reset();
        scene.reset();
        scene::Model::clearPrefetched();
        textures.reset();
        test::GlTest::TearDown();
    }
    // The camera and one light, with the menu's field of view.
    void look(const Vec3& eye, const Vec3& at) {
        world.view = Mat4::lookAt(eye, at, {0, 1, 0});
        // 0.785375 is about 45 degrees in radians; 0.75 is 480 / 640, height over width.
        world.projection = Mat4::perspective(0.785375f, 0.75f, 0.1f, 100.0f);
        world.cameraPos = eye;
        world.ambient = {0.5f, 0.5f, 0.5f};
        render::Light light;
        light.direction = Vec3{0.2f, -0.4f, 1.0f}.normalized();
        // Each call adds a light, so a test that looks twice must empty the lights in between or
        // the second picture is lit twice.
        world.lights.push_back(light);
    }
    test::Image draw(const char* name) {
        look({0.0f, 1.5f, -4.5f}, {0.0f, 1.5f - 0.35f, 0.0f});
        for (int i = 0; i < scene->tweens.size(); ++i) {
            const TweenObject& o = scene->tweens[i];
            // A node of -1 means the model had no such node. drawerOf() picks the drawer per
            // object, because the players and controls bars may come from models of their own.
            if (!o.hidden && o.node >= 0) scene->drawerOf(i).submit(world, o.node, o.matrix, nullptr);
        }
        pipeline->render(world, 640, 480);
        test::Image image = test::readPixels(640, 480);
        // Written before any pixel is checked, so a failing test still leaves its picture to look
        // at.
        test::writePng(test::imageOutputDir() / name, image);
        return image;
    }
    static size_t colours(const test::Image& image) {
        std::set<uint32_t> seen;
        // Every fourth pixel both ways is enough: 160 x 120 samples for a 640 x 480 picture.
        for (int y = 0; y < image.height; y += 4)
            for (int x = 0; x < image.width; x += 4) {
                const test::Rgba p = image.at(x, y);
                seen.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
            }
        return seen.size();
    }

    Assets assets;
    std::unique_ptr<gl::TextureCache> textures;
    GameContext context;
    std::unique_ptr<render::ClassicPipeline> pipeline;
    render::RenderWorld world;
    std::unique_ptr<OptionsScene> scene;
};

TEST_F(MenuPicture, TheTitlePageShowsClosedDoorsAndTheTitle) {
    const test::Image image = draw("menu_set_title.png");
    // This only rules out a blank or nearly flat picture; it does not tell which objects were
    // drawn.
    EXPECT_GT(colours(image), 20u);
}

// The bar's purple face stands in the middle of the picture, over the doors' blue, with its
// light label on it; the doors still show beside it.
void expectBarBeforeDoors(const test::Image& image, const char* face) {
    // Purple needs red above green and doorBlue needs green above red, so no pixel can pass as
    // both.
    const auto purple = [](test::Rgba p) { return p.r > p.g + 25 && p.b > p.g + 50; };
    const auto doorBlue = [](test::Rgba p) { return p.g > p.r + 10 && p.b > p.g + 20; };
    // These six points surround the label's area, x 200 to 439 and y 230 to 289, so its light
    // letters cannot upset the purple test.
    for (const auto& [x, y] : {std::pair{190, 200}, {450, 200}, {190, 315}, {450, 315}, {320, 195}, {320, 320}}) {
        EXPECT_TRUE(purple(image.at(x, y))) << face << " bar at " << x << "," << y << " " << test::describe(image.at(x, y));
    }
    for (const auto& [x, y] : {std::pair{100, 100}, {100, 300}, {540, 300}, {450, 380}}) {
        EXPECT_TRUE(doorBlue(image.at(x, y))) << face << " door at " << x << "," << y << " " << test::describe(image.at(x, y));
    }
    int label = 0;
    for (int y = 230; y < 290; ++y)
        for (int x = 200; x < 440; ++x) {
            const test::Rgba p = image.at(x, y);
            // A pixel counts when all three channels are bright. The area has 240 x 60 = 14400
            // pixels, so 300 is about 2 percent of it.
            label += p.r > 200 && p.g > 180 && p.b > 140;
        }
    EXPECT_GT(label, 300) << face << ": the label on the bar";
}

TEST_F(MenuPicture, TheMainPageShowsItsBarBeforeTheSideDoors) {
    TweenTable& t = scene->tweens;
    t[DoorTopObject].hidden = t[DoorBottomObject].hidden = t[TitleObject].hidden = true;
    t.show(DoorRightObject);
    t.show(DoorLeftObject);
    // Nothing steps the tweens between this call and draw(), so the turn has to be in the object's
    // matrix at once.
    t.turnToUniform(FirstBarObject, 0, 0, kPi / 2, 0, true, false, false, true);
    const test::Image first = draw("menu_set_main.png");
    EXPECT_GT(colours(first), 10u);
    expectBarBeforeDoors(first, "START GAME");
    // One face on: QUIT.
    t.turnToUniform(FirstBarObject, 2 * kPi / 3, 0, kPi / 2, 0, true, false, false, true);
    // The world still holds the first picture's instances and its light, and draw() adds to both.
    world.clear();
    world.lights.clear();
    const test::Image second = draw("menu_set_main_quit.png");
    EXPECT_GT(colours(second), 10u);
    expectBarBeforeDoors(second, "QUIT");
}

TEST_F(MenuPicture, AHeroStandsAndRaisesItsFistWhenLocked) {
    HeroPreview preview;
    ASSERT_TRUE(preview.load(context, 1, 3.14159265f, {0, 0, 0}));
    preview.select(context);
    // Fifty steps of 1/50 s play one second of the locked pose before the picture.
    for (int i = 0; i < 50; ++i) preview.update(1.0f / 50.0f);
    look({0.0f, 1.2f, -3.0f}, {0.0f, 0.9f, 0.0f});
    // The hero is submitted alone, without the set, from a camera lower and nearer than the one in
    // draw().
    preview.model->submit(world, preview.working, 1.0f);
    pipeline->render(world, 640, 480);
    const test::Image image = test::readPixels(640, 480);
    test::writePng(test::imageOutputDir() / "menu_hero_locked.png", image);
    EXPECT_GT(colours(image), 10u);
}

}  // namespace
}  // namespace vexa::frontend
