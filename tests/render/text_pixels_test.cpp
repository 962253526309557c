// Text, panel and loading bar drawn through the classic pipeline's overlay, with the pack's atlas
// and skin, compared with what the pictures themselves hold.
#include "gl/image_data.h"
#include "gl/texture.h"
#include "hud_charset.h"
#include "render/draw_2d.h"
#include "render/font.h"
#include "render/pipeline/classic_pipeline.h"
#include "support/gl/gl_context.h"
#include "support/gl/pixels.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa::render {
namespace {

using test::Rgba;

// Gives each test a 640 x 480 window, a ready pipeline and an empty world. The world and fonts are
// handed raw texture pointers, so the fixture owns the textures until the test is over.
class TextPixelsTest : public test::GlTest {
protected:
    WindowParams params() const override { return test::testWindowParams(640, 480); }
    void SetUp() override {
        // The base goes first, because the pipeline can only be initialised once there is a GL
        // context.
        test::GlTest::SetUp();
        pipeline = std::make_unique<ClassicPipeline>();
        ASSERT_TRUE(pipeline->init());
    }
    void TearDown() override {
        // The reverse of SetUp: the pipeline and textures release their GL objects while the
        // context still exists, and the base comes last.
        pipeline.reset();
        textures.clear();
        test::GlTest::TearDown();
    }
    // Returns null if the picture cannot be loaded, which callers assert on. The pointer stays
    // valid when more textures are added, since the growing vector moves the unique_ptrs and not
    // the textures.
    gl::Texture* packTexture(const std::string& name) {
        auto texture = std::make_unique<gl::Texture>();
        if (!texture->load(test::packAssets() / "textures" / "original" / name, gl::TextureDesc{})) {
            return nullptr;
        }
        texture->name = name;
        textures.push_back(std::move(texture));
        return textures.back().get();
    }
    test::Image draw() {
        pipeline->render(world, 640, 480);
        return test::readPixels(640, 480);
    }

    std::unique_ptr<ClassicPipeline> pipeline;
    RenderWorld world;
    std::vector<std::unique_ptr<gl::Texture>> textures;
};

// Copies the glyph cells of the text into expected the way the layout places them: each cell's
// texels with alpha from 16/255 up, in drawing order.
void expectGlyphs(test::Image& expected, const gl::ImageData& atlas, const Font& font, const std::string& text,
                  float x, float lineBottom, float spacing) {
    // Dereferenced without a check, so the caller has to make sure first that the font has
    // metrics.
    const FontMetrics& metrics = *font.metrics;
    float pen = x;
    for (const char c : text) {
        // Only a to z are folded to capitals, so "press" is looked up as "PRESS"; digits and signs
        // go through unchanged.
        const auto byte = uint8_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        // A space copies no texels but still moves the pen below.
        if (byte != ' ') {
            const int j = font.glyphIndex[byte];
            // Cells are 8 x 12 texels, 31 to a row, starting at (1, 25). Glyph 33 is column 2 of
            // row 1, so its cell starts at (17, 37).
            const int cx = 1 + 8 * (j % 31);
            const int cy = 25 + 12 * (j / 31);
            // The pen stays a float and is cut to a whole pixel per glyph, so fractions of an
            // advance add up along the line instead of being lost. The line is given by its
            // bottom: 100 puts the cell's top at 88.
            const int left = int(pen - metrics.pad);
            const int top = int(lineBottom) - 12;
            for (int k = 0; k < 12; ++k) {
                for (int i = 0; i < 8; ++i) {
                    const uint8_t* texel = atlas.pixels.get() + (size_t(cy + k) * 256 + size_t(cx + i)) * 4;
                    if (texel[3] >= 16) {
                        expected.set(left + i, top + k, {texel[0], texel[1], texel[2], 255});
                    }
                }
            }
        }
        // A character without a positive advance uses the font's fallback width.
        const float advance = metrics.advance[byte] > 0 ? metrics.advance[byte] : metrics.fallback;
        pen += advance + spacing;
    }
}

TEST_F(TextPixelsTest, ProportionalTextShowsTheAtlasGlyphsWhereTheLayoutPutsThem) {
    // Loaded before the font is set up; the assertion after init confirms that the font found its
    // metrics.
    ASSERT_TRUE(loadFontMetrics(test::packAssets() / "fonts" / "panels1.json"));
    gl::Texture* atlas = packTexture("panels1.tga");
    ASSERT_NE(atlas, nullptr);
    Font font;
    font.init(atlas, kHudCharset, 1.0f, 1.0f, 1.0f, 25.0f, 8.0f, 12.0f, 256.0f, 256.0f);
    ASSERT_NE(font.metrics, nullptr);
    const std::string first = "THE VEXA 1.0 HI-SCORE";
    const std::string second = "press @ key? 42";
    world.drawText(font, first, 40, 100, 1, 0xFFFFFFFF, 0, -1, true);
    world.drawText(font, second, 40, 140, 0, 0xFFFFFFFF, 0, -1, true);

    // The picture is read a second time into plain memory, so the expected image comes from the
    // file and not from anything the renderer drew.
    gl::ImageData pixels;
    ASSERT_TRUE(pixels.load(test::packAssets() / "textures" / "original" / "panels1.tga"));
    test::Image expected = test::Image::filled(640, 480, {0, 0, 0, 255});
    expectGlyphs(expected, pixels, font, first, 40, 100, 1);
    expectGlyphs(expected, pixels, font, second, 40, 140, 0);
    EXPECT_TRUE(test::imageNear(draw(), expected, 1, "proportional_text"));
}

TEST_F(TextPixelsTest, PanelShowsTheSkinsAlphaInBlack) {
    gl::Texture* skin = packTexture("menu_ui.png");
    ASSERT_NE(skin, nullptr);
    // The panel is black with varying alpha and would not show on the default black backdrop.
    world.clearColor[0] = world.clearColor[1] = world.clearColor[2] = 1.0f;
    world.drawPanel(skin, 100, 100, 300, 200, 1.0f);
    const test::Image frame = draw();
    // Centre: skin alpha 190 times 147/255 of black over white.
    const auto centre = uint8_t(255.0 * (1.0 - 190.0 / 255.0 * 147.0 / 255.0) + 0.5);
    // centre works out at 145: 190/255 times 147/255 covers about 0.43, leaving 145.47 of 255, and
    // the cast drops the fraction once 0.5 is added. For skin alpha 255 the same sum gives 255 -
    // 147 = 108, the value of the frame line below.
    EXPECT_TRUE(test::pixelNear(frame, 200, 150, {centre, centre, centre, 255}, 2, "panel_centre"));
    // Outside the panel and in its transparent rounded corner the backdrop stays.
    EXPECT_TRUE(test::pixelNear(frame, 99, 150, {255, 255, 255, 255}, 0, "panel_outside"));
    EXPECT_TRUE(test::pixelNear(frame, 100, 100, {255, 255, 255, 255}, 2, "panel_corner"));
    // The frame line (skin alpha 255) is the darkest part.
    EXPECT_TRUE(test::pixelNear(frame, 101, 150, {108, 108, 108, 255}, 3, "panel_frame"));
}

TEST_F(TextPixelsTest, LoadingBarShowsTheFilledAndTheEmptyStrip) {
    gl::Texture* atlas = packTexture("panels1.tga");
    ASSERT_NE(atlas, nullptr);
    Font font;
    font.init(atlas, kHudCharset, 1.0f, 1.0f, 1.0f, 25.0f, 8.0f, 12.0f, 256.0f, 256.0f);
    // The pixels checked at 199 and 440 lie just outside the bar, whose middle is x = 320. At half
    // progress, 260 is therefore in the filled part and 380 in the empty one.
    world.drawLoadingBar(atlas, &font, 0.5f, "LOADING", 1.0f);
    const test::Image frame = draw();
    const Rgba filled = frame.at(260, 406);
    EXPECT_NEAR(filled.r, 255, 2);
    EXPECT_NEAR(filled.b, 40, 2);
    EXPECT_GE(filled.g, 150);
    EXPECT_LE(filled.g, 175);
    // The empty strip: (60, 60, 72) at alpha 200 over black.
    EXPECT_TRUE(test::pixelNear(frame, 380, 406, {47, 47, 56, 255}, 3, "bar_empty"));
    EXPECT_TRUE(test::pixelNear(frame, 199, 406, {0, 0, 0, 255}, 0, "bar_left"));
    EXPECT_TRUE(test::pixelNear(frame, 440, 406, {0, 0, 0, 255}, 0, "bar_right"));
    // The label stands above the bar, centred: some white ink on its line.
    int ink = 0;
    // Searches 12 rows by 80 columns around x = 320, 960 pixels in all. Counting bright ones
    // proves that a label is there without fixing the shape or position of its glyphs.
    for (int y = 364; y < 376; ++y) {
        for (int x = 280; x < 360; ++x) {
            ink += frame.at(x, y).r > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 50);
}

}  // namespace
}  // namespace vexa::render
