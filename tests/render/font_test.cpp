/*
 * Checks how letter widths are loaded from JSON and how a Font measures, wraps and draws with
 * them. A metrics file is registered under a key made from its atlas name, and Font::init looks
 * that key up, so metrics must be loaded before the font is set up. A font whose atlas has no
 * entry is monospaced. The registry is shared by the whole process and keeps its entries between
 * tests, which is why the tests use separate atlas names.
 */
#include "render/font.h"

#include "gl/texture.h"
#include "hud_charset.h"
#include "render/render_world.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

namespace vexa::render {
namespace {

// A metrics file in a temporary folder, read into the registry.
bool readMetrics(const test::TempDir& dir, const std::string& name, const std::string& text) {
    test::writeFile(dir / name, text);
    return loadFontMetrics(dir / name);
}

// The HUD's cell grid on an atlas texture of that name (no GL object behind it).
Font hudFont(gl::Texture& atlas, const std::string& atlasName) {
    // The name has to be set before init, which finds the metrics by it. The font keeps a pointer
    // to the atlas, so the atlas must outlive it.
    atlas.name = atlasName;
    Font font;
    font.init(&atlas, kHudCharset, 1.0f, 1.0f, 1.0f, 25.0f, 8.0f, 12.0f, 256.0f, 256.0f);
    return font;
}

TEST(FontMetrics, KeysAreTheLowerCaseFileStem) {
    EXPECT_EQ(fontMetricsKey("fonts/Panels1.TGA"), "panels1");
    EXPECT_EQ(fontMetricsKey("panels1.tga"), "panels1");
    // Everything from the first dot on is dropped, not just the last extension, so Menu.big.png
    // and menu.png share a key. Both kinds of slash end a folder.
    EXPECT_EQ(fontMetricsKey("Fonts/Menu.big.png"), "menu");
    EXPECT_EQ(fontMetricsKey("a\\b\\Title"), "title");
}

TEST(FontMetrics, TheSpaceIsNoLetterOfTheFallback) {
    test::TempDir dir;
    // The capture must be in place before the load, whose log line is checked below.
    test::LogCapture log;
    ASSERT_TRUE(readMetrics(dir, "one.json", R"({"atlas": "Fonts/One.png", "advance": {"A": 7, " ": 3, "AB": 9}})"));
    const FontMetrics* metrics = findFontMetrics("one");
    ASSERT_NE(metrics, nullptr);
    // The fallback is the mean of the single letters without the space. Here that is A alone, 7;
    // counting the space would give (7 + 3) / 2 = 5.
    EXPECT_FLOAT_EQ(metrics->fallback, 7.0f);
    EXPECT_FLOAT_EQ(metrics->advance[uint8_t('A')], 7.0f);
    EXPECT_FLOAT_EQ(metrics->advance[uint8_t(' ')], 3.0f);
    // The two-letter key "AB" is skipped, not split into its letters, and the log counts one
    // letter.
    EXPECT_FLOAT_EQ(metrics->advance[uint8_t('B')], 0.0f);
    EXPECT_TRUE(log.contains("font: Fonts/One.png in proportion (1 letters, " + (dir / "one.json").string() + ")"))
        << log.text();
}

TEST(FontMetrics, MenuBigRegistersAsMenuAndASecondFileReplacesIt) {
    test::TempDir dir;
    ASSERT_TRUE(readMetrics(dir, "a.json", R"({"atlas": "Fonts/Menu.big.png", "advance": {"A": 5}, "pad": 2})"));
    const FontMetrics* first = findFontMetrics("menu");
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->pad, 2.0f);
    ASSERT_TRUE(readMetrics(dir, "b.json", R"({"atlas": "menu.png", "advance": {}, "fallback": 4})"));
    // The entry is rewritten in place, so a pointer taken earlier stays good and reads the new
    // values.
    EXPECT_EQ(findFontMetrics("menu"), first);
    // Nothing carries over from the first file: a field that the second one omits goes back to its
    // default.
    EXPECT_FLOAT_EQ(first->pad, 0.0f);
    EXPECT_FLOAT_EQ(first->fallback, 4.0f);
    EXPECT_FLOAT_EQ(first->advance[uint8_t('A')], 0.0f);
}

TEST(FontMetrics, BadFilesAreLoggedAndRegisterNothing) {
    test::TempDir dir;
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"malformed.json", R"({"atlas": "bad1.png", "advance": {)"},
        {"no_advance.json", R"({"atlas": "bad2.png"})"},
        {"advance_array.json", R"({"atlas": "bad3.png", "advance": [7]})"},
        {"no_atlas.json", R"({"advance": {"A": 7}})"},
        {"text_advance.json", R"({"atlas": "bad4.png", "advance": {"A": "wide"}})"},
        {"text_pad.json", R"({"atlas": "bad5.png", "advance": {"A": 7}, "pad": "x"})"},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so that one file's warning cannot pass for another's.
        test::LogCapture log;
        EXPECT_FALSE(readMetrics(dir, c.name, c.text)) << c.name;
        EXPECT_TRUE(log.contains("[WARN ] font: " + (dir / c.name).string() + ": ")) << log.text();
    }
    // no_atlas.json has no key to look up. For bad5 the fault is in the pad, past a good advance
    // table, and still nothing may be registered.
    for (const char* key : {"bad1", "bad2", "bad3", "bad4", "bad5"}) {
        EXPECT_EQ(findFontMetrics(key), nullptr) << key;
    }
}

TEST(FontMetrics, AnUnreadableFileStaysMonospacedWithTheStartUpWarning) {
    test::TempDir dir;
    test::LogCapture log;
    EXPECT_FALSE(loadFontMetrics(dir / "absent.json"));
    // On its own, loadFontMetrics says nothing about a file it cannot read, while malformed
    // contents do get a warning. The message here comes from loadFontMetricsFiles.
    EXPECT_EQ(log.text(), "");
    loadFontMetricsFiles({dir / "absent.json", dir.path()});
    EXPECT_TRUE(log.contains("[WARN ] font: " + (dir / "absent.json").string() +
                             " not read: those letters stay monospaced"))
        << log.text();
    // The folder counts as unreadable too, and the first failure does not stop the list.
    EXPECT_EQ(log.count("not read: those letters stay monospaced"), 2u) << log.text();
}

TEST(Font, InitLaysTheCellsOutRowByRow) {
    gl::Texture atlas;
    atlas.name = "mono_grid.png";
    Font font;
    // Three 100-wide cells fit no row of a 256-wide atlas past the second one.
    font.init(&atlas, "ABC", 2.0f, 0.5f, 10.0f, 20.0f, 100.0f, 40.0f, 256.0f, 128.0f);
    EXPECT_EQ(font.metrics, nullptr);
    EXPECT_EQ(font.glyphCount, 3);
    // Cell size times scale: 100 x 2 = 200 across and 40 x 0.5 = 20 down.
    EXPECT_FLOAT_EQ(font.advance, 200.0f);
    EXPECT_FLOAT_EQ(font.lineHeight, 20.0f);
    EXPECT_EQ(font.glyphIndex[uint8_t('C')], 2);
    EXPECT_EQ(font.hasGlyph[uint8_t('C')], 1);
    EXPECT_EQ(font.hasGlyph[uint8_t('D')], 0);
    // B is the second cell, from 10 + 100 = 110 to 210. Its top and bottom are both inset by half
    // a texel, 20.5 and 59.5.
    const Font::Glyph& b = font.glyphs[1];
    EXPECT_FLOAT_EQ(b.uvs[0][0], 110.5f / 256.0f);   // left: half-texel inset
    EXPECT_FLOAT_EQ(b.uvs[2][0], 210.0f / 256.0f);   // right: none
    EXPECT_FLOAT_EQ(b.uvs[0][1], 20.5f / 128.0f);
    EXPECT_FLOAT_EQ(b.uvs[1][1], 59.5f / 128.0f);
    // C would end at 310, past 256, so it goes back to x 10 on the next row, at y 20 + 40 = 60.
    const Font::Glyph& c = font.glyphs[2];
    EXPECT_FLOAT_EQ(c.uvs[0][0], 10.5f / 256.0f);
    EXPECT_FLOAT_EQ(c.uvs[0][1], 60.5f / 128.0f);
    // Glyph corners are relative to the pen, which sits at the bottom left: y runs from minus the
    // line height to 0.
    EXPECT_FLOAT_EQ(c.points[0][1], -20.0f);
    EXPECT_FLOAT_EQ(c.points[2][0], 200.0f);
    EXPECT_FLOAT_EQ(c.points[2][1], 0.0f);
}

TEST(Font, ProportionalWidthCountsTrackingAndSpacing) {
    test::TempDir dir;
    ASSERT_TRUE(readMetrics(dir, "prop.json", R"({"atlas": "prop.png", "advance": {"A": 7}, "tracking": 1})"));
    gl::Texture atlas;
    const Font font = hudFont(atlas, "prop.png");
    ASSERT_NE(font.metrics, nullptr);
    EXPECT_FLOAT_EQ(font.textWidth("AA", 0.0f), 16.0f);
    // Each letter takes 7 + 1 tracking + 2 spacing = 10, the last one included.
    EXPECT_FLOAT_EQ(font.textWidth("AA", 2.0f), 20.0f);
    // The widest line counts; a byte without an advance takes the fallback (7).
    EXPECT_FLOAT_EQ(font.textWidth("A\nAAA\nB", 0.0f), 24.0f);
    EXPECT_FLOAT_EQ(font.textWidth("aa", 0.0f), 16.0f);
    EXPECT_FLOAT_EQ(font.textWidth("", 0.0f), 0.0f);
}

// A caption breaks at the last space before a line would pass the width, keeps its length (a
// typed count counts the same), and leaves alone a word wider than the width and its own breaks.
TEST(Font, WrappingBreaksAtSpacesBeforeTheWidth) {
    test::TempDir dir;
    ASSERT_TRUE(readMetrics(dir, "wrap.json", R"({"atlas": "wrap.png", "advance": {"A": 8, " ": 8}})"));
    gl::Texture atlas;
    const Font font = hudFont(atlas, "wrap.png");
    ASSERT_NE(font.metrics, nullptr);
    const struct {
        const char* text;
        float width;
        const char* wrapped;
    } cases[] = {
        {"AA AA AA", 100.0f, "AA AA AA"},      // 64 fits
        {"AA AA AA", 40.0f, "AA AA\nAA"},      // "AA AA" is 40
        {"AA AA AA", 39.0f, "AA\nAA\nAA"},
        {"AAAAAA AA", 16.0f, "AAAAAA\nAA"},    // the long word stands alone
        {"AA\nAA AA", 40.0f, "AA\nAA AA"},    // a line break of its own starts a line
        {"", 10.0f, ""},
    };
    for (const auto& c : cases) {
        const std::string out = font.wrapped(c.text, 0.0f, c.width);
        EXPECT_EQ(out, c.wrapped) << c.text << " in " << c.width;
        // The line break takes the place of the space, so a position in the caption means the same
        // before and after wrapping.
        EXPECT_EQ(out.size(), std::string(c.text).size());
        // 48 is the long word, six letters of 8, which may stand wider than its limit of 16.
        EXPECT_LE(font.textWidth(out, 0.0f), std::max(c.width, 48.0f)) << c.text;
    }
}

TEST(Font, MonospacedWidthCountsEveryByteWithTheNewline) {
    gl::Texture atlas;
    const Font font = hudFont(atlas, "mono_hud.png");
    ASSERT_EQ(font.metrics, nullptr);
    // Four bytes of 8 make 32: without metrics the newline counts as a letter and lines are not
    // measured apart, unlike the proportional case.
    EXPECT_FLOAT_EQ(font.textWidth("AB\nC", 0.0f), 32.0f);
    EXPECT_FLOAT_EQ(font.textWidth("AB", 1.0f), 18.0f);
}

TEST(Font, MonospacedDrawPutsTheNextLineLower) {
    gl::Texture atlas;
    const Font font = hudFont(atlas, "mono_hud.png");
    RenderWorld world;
    font.draw(world, "AB\nC", 100.0f, 50.0f, 0.0f, 0xFF112233, 0, 1.0f, 1.0f);
    // The newline moves the pen but adds no quad.
    ASSERT_EQ(world.quads.size(), 3u);
    EXPECT_FLOAT_EQ(world.quads[0].points[0].x, 100.0f);
    // The y given is the bottom of the first line, so its top is 50 - 12 = 38.
    EXPECT_FLOAT_EQ(world.quads[0].points[0].y, 38.0f);
    EXPECT_FLOAT_EQ(world.quads[1].points[0].x, 108.0f);
    EXPECT_FLOAT_EQ(world.quads[2].points[0].x, 100.0f);
    // The next line lies 1.2 line heights lower, 14.4 here, and starts again at the x given.
    EXPECT_FLOAT_EQ(world.quads[2].points[1].y, 50.0f + 12.0f * 1.2f);
    const Quad2D& a = world.quads[0];
    EXPECT_EQ(a.texture, &atlas);
    EXPECT_EQ(a.colours[3], 0xFF112233u);
    EXPECT_EQ(a.textFlag, 1);
    EXPECT_EQ(a.kind, 0);
    EXPECT_FLOAT_EQ(a.anchor, 0.5f);
    EXPECT_FLOAT_EQ(a.uvs[0].x, font.glyphs[font.glyphIndex[uint8_t('A')]].uvs[0][0]);
}

TEST(Font, LowerCaseWithoutGlyphsDrawsAsCapitals) {
    gl::Texture atlas;
    const Font font = hudFont(atlas, "mono_hud.png");
    RenderWorld lower;
    RenderWorld upper;
    // The HUD's character set has no lower case, so each letter must take its capital's cell,
    // position and width.
    font.draw(lower, "abc", 0.0f, 20.0f, 1.0f, 0xFFFFFFFF, 0, 1.0f, 1.0f);
    font.draw(upper, "ABC", 0.0f, 20.0f, 1.0f, 0xFFFFFFFF, 0, 1.0f, 1.0f);
    ASSERT_EQ(lower.quads.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(lower.quads[i].uvs[k].x, upper.quads[i].uvs[k].x);
            EXPECT_FLOAT_EQ(lower.quads[i].uvs[k].y, upper.quads[i].uvs[k].y);
            EXPECT_FLOAT_EQ(lower.quads[i].points[k].x, upper.quads[i].points[k].x);
        }
    }
    EXPECT_FLOAT_EQ(font.textWidth("abc", 1.0f), font.textWidth("ABC", 1.0f));
}

TEST(Font, SpacesStepAndUnknownBytesShowTheFirstGlyph) {
    gl::Texture atlas;
    const Font font = hudFont(atlas, "mono_hud.png");
    RenderWorld world;
    font.draw(world, "1 #", 0.0f, 20.0f, 0.0f, 0xFFFFFFFF, 0, 1.0f, 1.0f);
    ASSERT_EQ(world.quads.size(), 2u);
    // The space adds no quad but still moves the pen by 8, which puts the third byte at 16.
    EXPECT_FLOAT_EQ(world.quads[1].points[0].x, 16.0f);
    // '#' is not in the character set, so it shows glyph 0.
    EXPECT_FLOAT_EQ(world.quads[1].uvs[0].x, font.glyphs[0].uvs[0][0]);
    RenderWorld none;
    font.draw(none, "", 0.0f, 20.0f, 0.0f, 0xFFFFFFFF, 0, 1.0f, 1.0f);
    EXPECT_TRUE(none.quads.empty());
}

TEST(Font, ProportionalDrawMovesThePenAndThePad) {
    test::TempDir dir;
    ASSERT_TRUE(readMetrics(dir, "pad.json",
                            R"({"atlas": "pad.png", "advance": {"A": 6, "B": 4}, "pad": 1, "nominalSpace": 0.5})"));
    gl::Texture atlas;
    const Font font = hudFont(atlas, "pad.png");
    RenderWorld world;
    font.draw(world, "AB A", 10.0f, 30.0f, 1.0f, 0xFFFFFFFF, 0, 1.0f, 1.0f);
    ASSERT_EQ(world.quads.size(), 3u);
    // Steps: A 6 + 1 - 0.5, B 4 + 1 - 0.5, space (fallback 5) + 1 - 0.5.
    EXPECT_FLOAT_EQ(world.quads[0].points[0].x, 9.0f);
    // The quad starts one pad left of the pen: 10 + 6.5 - 1 = 15.5. The second A follows at 10 +
    // 6.5 + 4.5 + 5.5 - 1 = 25.5.
    EXPECT_FLOAT_EQ(world.quads[1].points[0].x, 15.5f);
    EXPECT_FLOAT_EQ(world.quads[2].points[0].x, 25.5f);
    // The quad keeps the full cell width of 8 whatever the letter's advance: 25.5 + 8.
    EXPECT_FLOAT_EQ(world.quads[2].points[2].x, 33.5f);
}

TEST(Font, DrawScalesAboutTheScreenOriginAndMapsBlendTypes) {
    gl::Texture atlas;
    const Font font = hudFont(atlas, "mono_hud.png");
    RenderWorld world;
    font.draw(world, "A", 10.0f, 20.0f, 0.0f, 0xFFFFFFFF, 0, 2.0f, 3.0f);
    ASSERT_EQ(world.quads.size(), 1u);
    // Positions are scaled along with sizes: left 10 x 2 = 20, top (20 - 12) x 3 = 24, right (10 +
    // 8) x 2 = 36, bottom 20 x 3 = 60.
    EXPECT_FLOAT_EQ(world.quads[0].points[0].x, 20.0f);
    EXPECT_FLOAT_EQ(world.quads[0].points[0].y, 24.0f);
    EXPECT_FLOAT_EQ(world.quads[0].points[2].x, 36.0f);
    EXPECT_FLOAT_EQ(world.quads[0].points[2].y, 60.0f);

    const struct {
        int blendType;
        uint8_t blend;
        uint8_t alphaTest;
    } cases[] = {{0, 2, 1}, {1, 0, 1}, {2, 0, 0}, {3, 3, 0}, {4, 2, 0}, {-1, 2, 0}};
    for (const auto& c : cases) {
        RenderWorld one;
        font.draw(one, "A", 0.0f, 20.0f, 0.0f, 0xFFFFFFFF, c.blendType, 1.0f, 1.0f);
        ASSERT_EQ(one.quads.size(), 1u);
        EXPECT_EQ(one.quads[0].blend, c.blend) << c.blendType;
        EXPECT_EQ(one.quads[0].alphaTest, c.alphaTest) << c.blendType;
    }
}

TEST(Font, WithoutAtlasItIsMonospacedAndUntextured) {
    Font font;
    // With no atlas there is no name to look up, so init has to cope with null. Drawing still adds
    // quads, with a null texture.
    font.init(nullptr, "A", 1.0f, 1.0f, 0.0f, 0.0f, 8.0f, 8.0f, 64.0f, 64.0f);
    EXPECT_EQ(font.metrics, nullptr);
    RenderWorld world;
    font.draw(world, "AA", 0.0f, 8.0f, 0.0f, 0xFFFFFFFF, 0, 1.0f, 1.0f);
    ASSERT_EQ(world.quads.size(), 2u);
    EXPECT_EQ(world.quads[1].texture, nullptr);
    EXPECT_FLOAT_EQ(world.quads[1].points[0].x, 8.0f);
}

TEST(Font, ThePacksMetricsMakeTheHudFontProportional) {
    test::LogCapture log;
    // Uses the metrics file that ships in the pack, so a change to its letters or widths can call
    // for new numbers here.
    const auto path = test::packAssets() / "fonts" / "panels1.json";
    ASSERT_TRUE(loadFontMetrics(path));
    EXPECT_TRUE(log.contains("font: panels1.tga in proportion (42 letters, " + path.string() + ")")) << log.text();
    gl::Texture atlas;
    const Font font = hudFont(atlas, "panels1.tga");
    ASSERT_NE(font.metrics, nullptr);
    // Monospaced, three letters would measure 24, so 18 shows that the file's own widths are in
    // use.
    EXPECT_FLOAT_EQ(font.textWidth("AI.", 0.0f), 18.0f);
}

}  // namespace
}  // namespace vexa::render
