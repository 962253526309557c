/*
 * Checks the 2D drawing helpers by reading back the quads they append to a RenderWorld, so nothing
 * is rendered. Positions are in a 640 by 480 space with y growing downwards. The text cases share
 * a monospaced font of 8 by 12 cells, which makes each expected position a small sum. The order of
 * the quads matters, since the checks pick them out by index.
 */
#include "render/draw_2d.h"

#include "render/font.h"
#include "gl/texture.h"
#include "render/render_world.h"

#include <gtest/gtest.h>

namespace vexa::render {
namespace {

Font monoFont(gl::Texture* atlas) {
    Font font;
    // After the two scales of 1 come the grid's start in the atlas (1, 25), the cell size (8 by
    // 12) and the atlas size.
    font.init(atlas, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ*?_@.-", 1.0f, 1.0f, 1.0f, 25.0f, 8.0f, 12.0f, 256.0f,
              256.0f);
    return font;
}

// Compares only corners 0 and 2, the top left and bottom right. The label names the box in a
// failure message.
void expectBox(const Quad2D& quad, float xa, float ya, float xb, float yb, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_FLOAT_EQ(quad.points[0].x, xa);
    EXPECT_FLOAT_EQ(quad.points[0].y, ya);
    EXPECT_FLOAT_EQ(quad.points[2].x, xb);
    EXPECT_FLOAT_EQ(quad.points[2].y, yb);
}

void expectUvBox(const Quad2D& quad, float ua, float va, float ub, float vb, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_FLOAT_EQ(quad.uvs[0].x, ua);
    EXPECT_FLOAT_EQ(quad.uvs[0].y, va);
    EXPECT_FLOAT_EQ(quad.uvs[2].x, ub);
    EXPECT_FLOAT_EQ(quad.uvs[2].y, vb);
}

TEST(Draw2d, PackColorClampsAndTruncates) {
    // Arguments run red, green, blue, alpha, and alpha lands in the top byte. 0.5 x 255 = 127.5
    // truncates to 0x7F, and the alpha of 1.2 clamps to 0xFF.
    EXPECT_EQ(packColor(1.0f, 0.5f, 0.0f, 1.2f), 0xFFFF7F00u);
    EXPECT_EQ(packColor(-1.0f, 0.0f, 2.0f, 0.0f), 0x000000FFu);
    EXPECT_EQ(packColor(0.999f, 0.25f, 0.75f, 0.5f), 0x7FFE3FBFu);
}

TEST(Draw2d, BlinkIsOnForTheFirst55PercentOfEverySecond) {
    const struct {
        float seconds;
        // -3.7 is 0.3 into the second that starts at -4, so it is on; 2.6 is 0.6 into its second,
        // so it is off.
        bool on;
    } cases[] = {{0.0f, true}, {0.54f, true}, {0.55f, false}, {0.99f, false}, {1.0f, true}, {-3.7f, true}, {2.6f, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(blinkOn(c.seconds), c.on) << c.seconds;
    }
}

TEST(Draw2d, MakeQuadLaysTheCornersOutAndClearsTheFlags) {
    gl::Texture texture;
    Quad2D quad;
    // Old values are planted first, to show that makeQuad resets these fields and does not count
    // on a fresh quad.
    quad.alphaTest = quad.nearest = quad.textFlag = quad.kind = 9;
    quad.anchor = 0.0f;
    makeQuad(quad, &texture, {10, 20}, {30, 40}, {0.1f, 0.2f}, {0.3f, 0.4f}, 0x80102030, 3);
    // Corners run top left, bottom left, bottom right, top right.
    const float points[4][2] = {{10, 20}, {10, 40}, {30, 40}, {30, 20}};
    const float uvs[4][2] = {{0.1f, 0.2f}, {0.1f, 0.4f}, {0.3f, 0.4f}, {0.3f, 0.2f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(quad.points[k].x, points[k][0]);
        EXPECT_FLOAT_EQ(quad.points[k].y, points[k][1]);
        EXPECT_FLOAT_EQ(quad.uvs[k].x, uvs[k][0]);
        EXPECT_FLOAT_EQ(quad.uvs[k].y, uvs[k][1]);
        EXPECT_EQ(quad.colours[k], 0x80102030u);
    }
    EXPECT_EQ(quad.texture, &texture);
    EXPECT_EQ(quad.blend, 3);
    EXPECT_EQ(quad.alphaTest + quad.nearest + quad.textFlag + quad.kind, 0);
    EXPECT_FLOAT_EQ(quad.anchor, 0.5f);

    screenQuad(quad, nullptr, 0xFFFFFFFF);
    expectBox(quad, 0, 0, 640, 480, "screen");
    expectUvBox(quad, 0, 0, 1, 1, "screen");
    // The blend of 3 from the call above must not survive in the reused quad.
    EXPECT_EQ(quad.blend, 0);
    squareQuad(quad, nullptr, 0xFFFFFFFF);
    // A 480 square centred across 640 leaves (640 - 480) / 2 = 80 on each side.
    expectBox(quad, 80, 0, 560, 480, "square");
    EXPECT_EQ(quad.blend, 0);

    RenderWorld world;
    world.addQuad(&texture, 1, 2, 3, 4, 0.5f, 0.6f, 0.7f, 0.8f);
    ASSERT_EQ(world.quads.size(), 1u);
    expectBox(world.quads[0], 1, 2, 3, 4, "addQuad");
    expectUvBox(world.quads[0], 0.5f, 0.6f, 0.7f, 0.8f, "addQuad");
    EXPECT_EQ(world.quads[0].blend, 2);
    EXPECT_EQ(world.quads[0].colours[1], 0xFFFFFFFFu);
}

TEST(Draw2d, DrawTextKeepsTheFirstMaxCharsBytes) {
    const Font font = monoFont(nullptr);
    const struct {
        int maxChars;
        // -1 means no limit, 0 draws nothing, and a limit past the end gives the whole text.
        size_t quads;
    } cases[] = {{-1, 4}, {0, 0}, {2, 2}, {4, 4}, {99, 4}};
    for (const auto& c : cases) {
        RenderWorld world;
        world.drawText(font, "ABCD", 0, 20, 0, 0xFFFFFFFF, 0, c.maxChars, false);
        EXPECT_EQ(world.quads.size(), c.quads) << c.maxChars;
    }
    RenderWorld world;
    // A quad already in the list shows that the last argument of drawText marks only the quads
    // which that call adds.
    world.addQuad(nullptr, 0, 0, 1, 1, 0, 0, 1, 1);
    world.drawText(font, "AB", 0, 20, 0, 0xFFFFFFFF, 0, -1, true);
    ASSERT_EQ(world.quads.size(), 3u);
    EXPECT_EQ(world.quads[0].nearest, 0);
    EXPECT_EQ(world.quads[1].nearest, 1);
    EXPECT_EQ(world.quads[2].nearest, 1);
}

TEST(Draw2d, CentredTextIsWhiteKindFour) {
    const Font font = monoFont(nullptr);
    RenderWorld world;
    world.drawTextCentred(font, "AB", 300);
    ASSERT_EQ(world.quads.size(), 2u);
    // Width (1 + 8) x 2 = 18: the text starts at 311.
    EXPECT_FLOAT_EQ(world.quads[0].points[0].x, 311.0f);
    // The second letter is one step of 8 + 1 further on: 311 + 9.
    EXPECT_FLOAT_EQ(world.quads[1].points[0].x, 320.0f);
    // The y passed in is the bottom edge of the letters.
    EXPECT_FLOAT_EQ(world.quads[0].points[1].y, 300.0f);
    for (const Quad2D& quad : world.quads) {
        EXPECT_EQ(quad.kind, 4);
        EXPECT_EQ(quad.colours[0], 0xFFFFFFFFu);
        EXPECT_EQ(quad.blend, 2);
        EXPECT_EQ(quad.alphaTest, 1);
    }
}

TEST(Draw2d, LoadingBarAtNoAndFullProgress) {
    gl::Texture bar;
    const Font font = monoFont(&bar);
    RenderWorld empty;
    empty.drawLoadingBar(&bar, &font, 0.0f, "", 1.0f);
    // Both parts of the bar are added even when one has no width; the empty label adds nothing.
    ASSERT_EQ(empty.quads.size(), 2u);
    expectBox(empty.quads[0], 200, 400, 200, 412, "filled at 0");
    // The right edge of the texture scales with progress while the left stays at 0.002, so at 0 it
    // lies left of the left edge, on a quad with no width.
    expectUvBox(empty.quads[0], 0.002f, 0.002f, 0.0f, 0.04883f, "filled at 0");
    expectBox(empty.quads[1], 200, 400, 440, 412, "empty at 0");
    expectUvBox(empty.quads[1], 0.0f, 0.04492f, 0.5156f, 0.0917f, "empty at 0");

    RenderWorld over;
    RenderWorld full;
    // Progress 1.5 must clamp to 1, so both worlds should hold the same quads: two for the bar and
    // two for the letters.
    over.drawLoadingBar(&bar, &font, 1.5f, "AB", 0.5f);
    full.drawLoadingBar(&bar, &font, 1.0f, "AB", 0.5f);
    ASSERT_EQ(over.quads.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(over.quads[i].points[k].x, full.quads[i].points[k].x);
            EXPECT_FLOAT_EQ(over.quads[i].uvs[k].x, full.quads[i].uvs[k].x);
        }
    }
    expectBox(over.quads[0], 200, 400, 440, 412, "filled at 1.5");
    expectUvBox(over.quads[0], 0.002f, 0.002f, 130.0f / 256.0f, 0.04883f, "filled at 1.5");
    expectBox(over.quads[1], 440, 400, 440, 412, "empty at 1.5");
    for (int i = 0; i < 2; ++i) {
        // The opacity of 0.5 fades the label alone; the bar stays opaque.
        EXPECT_EQ(over.quads[i].colours[0], 0xFFFFFFFFu);
        EXPECT_EQ(over.quads[i].blend, 2);
        EXPECT_EQ(over.quads[i].kind, 0);
    }
    // The label: 0.5 x 255 = 127.5 rounds to 128; centred, on line 376, kind 3.
    EXPECT_EQ(over.quads[2].colours[0], 0x80FFFFFFu);
    // The label's alpha is rounded, unlike packColor, which would make 0x7F of the same 0.5.
    EXPECT_EQ(over.quads[2].kind, 3);
    EXPECT_EQ(over.quads[3].kind, 3);
    EXPECT_FLOAT_EQ(over.quads[2].points[0].x, 311.0f);
    EXPECT_FLOAT_EQ(over.quads[2].points[1].y, 376.0f);

    // Without the bar's texture the label is left out too, though its font is there.
    RenderWorld none;
    none.drawLoadingBar(nullptr, &font, 0.5f, "AB", 1.0f);
    EXPECT_TRUE(none.quads.empty());
}

TEST(Draw2d, PanelIsNineSlicesOfTheSkinInBlack) {
    gl::Texture skin;
    RenderWorld world;
    // The opacity of 2.0 clamps to 1, which leaves the panel's own 0.58.
    world.drawPanel(&skin, 100, 50, 300, 150, 2.0f);
    ASSERT_EQ(world.quads.size(), 9u);
    // The borders are 12 wide whatever the panel's size, and the middle takes the rest: 300 - 100
    // - 24 = 176 across.
    const float xs[4] = {100, 112, 288, 300};
    const float ys[4] = {50, 62, 138, 150};
    // In texels the columns are 192, 216, 232 and 256, so a corner of 24 texels is drawn 12 wide.
    const float us[4] = {0.75f, 216.0f / 256.0f, 232.0f / 256.0f, 1.0f};
    const float vs[4] = {0.0f, 24.0f / 128.0f, 40.0f / 128.0f, 0.5f};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Slices are added row by row, left to right, so index 4 is the centre.
            const Quad2D& quad = world.quads[size_t(row * 3 + column)];
            expectBox(quad, xs[column], ys[row], xs[column + 1], ys[row + 1], "slice");
            expectUvBox(quad, us[column], vs[row], us[column + 1], vs[row + 1], "slice");
            EXPECT_EQ(quad.colours[0], 0x93000000u);  // 0.58 x 255 = 147.9 truncates to 147
            EXPECT_EQ(quad.blend, 2);
        }
    }
    RenderWorld half;
    half.drawPanel(&skin, 0, 0, 64, 64, 0.5f);
    EXPECT_EQ(half.quads[4].colours[2], 0x49000000u);  // 0.29 x 255 = 73.95
    RenderWorld none;
    none.drawPanel(nullptr, 0, 0, 64, 64, 1.0f);
    EXPECT_TRUE(none.quads.empty());
}

}  // namespace
}  // namespace vexa::render
