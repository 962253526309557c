/*
 * Exercises a page object that picks a picture by language from a JSON file in an asset folder,
 * then adds quads for it and a blinking text prompt to a render world. The cases load real assets
 * or small temporary folders, then check the page's fields, the captured log or the quads. Nothing
 * is rasterised: geometry, texture coordinates and colours are read straight from the world's quad
 * list. Drawing depends on an earlier successful load, and one page object may be loaded
 * repeatedly.
 */
#include "render/moves_page.h"

#include "render/font.h"
#include "gl/texture.h"
#include "render/render_world.h"
#include "support/gl/gl_context.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

using MovesPageTest = test::GlTest;

// An asset folder of its own holding only ui/moves/moves.json (and what the case adds).
struct MovesFolder {
    test::TempDir dir;
    std::filesystem::path moves() const { return dir.path() / "ui" / "moves"; }
    void write(const std::string& json) const {
        // Succeeds when the folders already exist, so one case can write a new moves.json over the
        // last.
        std::filesystem::create_directories(moves());
        test::writeFile(moves() / "moves.json", json);
    }
};

TEST_F(MovesPageTest, LoadsThePageOfTheLanguageElseTheEnglishOne) {
    MovesPage page;
    test::LogCapture log;
    ASSERT_TRUE(page.load(test::packAssets(), "en"));
    ASSERT_NE(page.page, nullptr);
    EXPECT_EQ(page.page->name, "ui/moves/moves_en.png");
    EXPECT_TRUE(page.page->hasMipmaps);
    EXPECT_TRUE(log.contains("[info ] moves: page moves_en.png (320x240)")) << log.text();

    // Loading again on the same object replaces the picture; "xx" below has no page of its own and
    // falls back to English.
    ASSERT_TRUE(page.load(test::packAssets(), "de"));
    EXPECT_EQ(page.page->name, "ui/moves/moves_de.png");
    ASSERT_TRUE(page.load(test::packAssets(), "xx"));
    EXPECT_EQ(page.page->name, "ui/moves/moves_en.png");
    EXPECT_FLOAT_EQ(page.fadeIn, 0.35f);
    EXPECT_FLOAT_EQ(page.promptY, 448.0f);
}

TEST_F(MovesPageTest, FailuresLeaveNoPageAndLogOnlyBadFiles) {
    MovesPage page;
    // A page is loaded first, so the null check below proves that a failed load drops the earlier
    // picture.
    ASSERT_TRUE(page.load(test::packAssets(), "en"));
    {
        // Capture starts after the good load, whose info line would otherwise spoil the empty-log
        // check.
        test::LogCapture log;
        EXPECT_FALSE(page.load("", "en"));
        EXPECT_EQ(page.page, nullptr);
        // No moves.json exists yet; a missing file is as silent as an empty path.
        MovesFolder empty;
        EXPECT_FALSE(page.load(empty.dir.path(), "en"));
        // Neither "fr" nor the "en" fallback is listed, which counts as no page rather than a bad
        // file.
        empty.write(R"({"pages": {"de": "moves_de.png"}, "fadeIn": 2})");
        EXPECT_FALSE(page.load(empty.dir.path(), "fr"));
        // An empty name means no picture, for the language asked for and for the fallback alike.
        empty.write(R"({"pages": {"fr": "", "en": ""}})");
        EXPECT_FALSE(page.load(empty.dir.path(), "fr"));
        empty.write(R"({"promptY": 300})");
        EXPECT_FALSE(page.load(empty.dir.path(), "en"));
        EXPECT_EQ(log.text(), "");
    }
    {
        MovesFolder bad;
        bad.write(R"({"pages": {"en": )");
        test::LogCapture log;
        EXPECT_FALSE(page.load(bad.dir.path(), "en"));
        EXPECT_TRUE(log.contains("[WARN ] moves: moves.json: ")) << log.text();
    }
    {
        MovesFolder missing;
        missing.write(R"({"pages": {"en": "gone.png"}, "promptAfter": 2})");
        test::LogCapture log;
        EXPECT_FALSE(page.load(missing.dir.path(), "en"));
        EXPECT_EQ(page.page, nullptr);
        EXPECT_TRUE(log.contains("[WARN ] moves: " + (missing.moves() / "gone.png").string() + " not readable"))
            << log.text();
        // The timings from the JSON are kept even though its picture could not be read.
        EXPECT_FLOAT_EQ(page.promptAfter, 2.0f);
    }
}

TEST_F(MovesPageTest, DrawCoversTheWindowAndCropsThePicture) {
    MovesPage page;
    render::RenderWorld world;
    page.draw(world, 1280, 720, 1.0f, nullptr, "");
    EXPECT_TRUE(world.quads.empty());

    ASSERT_TRUE(page.load(test::packAssets(), "en"));
    // Expected corners are in 640 x 480 virtual units. At 1280 x 720 the scale is 720 / 480 = 1.5,
    // so the window is 853.33 units wide and reaches 106.67 past each side; a 4:3 picture then
    // shows 0.75 of its height, v 0.125 to 0.875.
    const struct {
        int width, height;
        float xa, ya, xb, yb, ua, va, ub, vb;
    } cases[] = {
        {1280, 720, -106.6667f, 0, 746.6667f, 480, 0, 0.125f, 1, 0.875f},   // 16:9: v cropped
        {640, 480, 0, 0, 640, 480, 0, 0, 1, 1},                             // 4:3: whole picture
        {480, 480, 0, -80, 640, 560, 0.125f, 0, 0.875f, 1},                 // square: u cropped
        {0, 0, 0, -80, 640, 560, 0.125f, 0, 0.875f, 1},                     // no size: taken as 1 x 1
    };
    for (const auto& c : cases) {
        render::RenderWorld one;
        // Five seconds is past the fade, so the colour is full white; without a font the page's
        // quad stands alone.
        page.draw(one, c.width, c.height, 5.0f, nullptr, "");
        ASSERT_EQ(one.quads.size(), 1u);
        const render::Quad2D& quad = one.quads[0];
        SCOPED_TRACE(c.width);
        EXPECT_NEAR(quad.points[0].x, c.xa, 1e-3);
        EXPECT_NEAR(quad.points[0].y, c.ya, 1e-3);
        EXPECT_NEAR(quad.points[2].x, c.xb, 1e-3);
        EXPECT_NEAR(quad.points[2].y, c.yb, 1e-3);
        EXPECT_NEAR(quad.uvs[0].x, c.ua, 1e-5);
        EXPECT_NEAR(quad.uvs[0].y, c.va, 1e-5);
        EXPECT_NEAR(quad.uvs[2].x, c.ub, 1e-5);
        EXPECT_NEAR(quad.uvs[2].y, c.vb, 1e-5);
        EXPECT_EQ(quad.blend, 2);
        EXPECT_EQ(quad.texture, page.page.get());
        EXPECT_EQ(quad.colours[0], 0xFFFFFFFFu);
    }
}

TEST_F(MovesPageTest, FadesInAndBlinksThePromptAfterItsDelay) {
    MovesPage page;
    ASSERT_TRUE(page.load(test::packAssets(), "en"));
    render::Font font;
    // The null texture is enough, as the glyph quads are only counted and measured.
    font.init(nullptr, "ABC", 1.0f, 1.0f, 0.0f, 0.0f, 8.0f, 12.0f, 64.0f, 64.0f);
    // Half of the 0.35 s fade gives 127.5, cut to 0x7F. Three quads are the page and the glyphs of
    // "AB".
    const struct {
        float seconds;
        uint32_t alpha;
        size_t quads;
    } cases[] = {
        {0.0f, 0x00, 1},          // invisible, no prompt
        {0.175f, 0x7F, 1},        // half faded in
        {0.59f, 0xFF, 1},         // before promptAfter
        {0.6f, 0xFF, 3},          // prompt on
        {0.6f + 0.56f, 0xFF, 1},  // blinked off
        {0.6f + 1.2f, 0xFF, 3},   // on again
    };
    for (const auto& c : cases) {
        render::RenderWorld world;
        page.draw(world, 640, 480, c.seconds, &font, "AB");
        ASSERT_EQ(world.quads.size(), c.quads) << c.seconds;
        EXPECT_EQ(world.quads[0].colours[0] >> 24, c.alpha) << c.seconds;
        if (c.quads == 3) {
            EXPECT_EQ(world.quads[1].kind, 4);
            EXPECT_FLOAT_EQ(world.quads[1].points[1].y, 448.0f);
            // The two glyphs are centred on x 320, starting 9 units to its left.
            EXPECT_FLOAT_EQ(world.quads[1].points[0].x, 320.0f - 9.0f);
        }
    }
    // With no fade the page must be opaque at once, even at 0 seconds, where elapsed time over
    // duration would be 0 / 0.
    page.fadeIn = 0.0f;
    render::RenderWorld world;
    page.draw(world, 640, 480, 0.0f, &font, "AB");
    EXPECT_EQ(world.quads[0].colours[0] >> 24, 0xFFu);
}

}  // namespace
}  // namespace vexa
