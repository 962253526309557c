#include "app/run/run_fixture.h"
#include "app/testbed/ui_test_states.h"
#include "render/font.h"
#include "gl/image_data.h"
#include "gl/texture.h"
#include "render/render_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace vexa {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Rgba {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
};

// An RGBA picture, rows top first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;

    Picture(int w, int h, Rgba fill) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    Rgba& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    const Rgba& at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Every channel of every pixel within tolerance; else the count and the first that differs.
::testing::AssertionResult picturesNear(const Picture& actual, const Picture& expected, int tolerance) {
    if (actual.width != expected.width || actual.height != expected.height) {
        return ::testing::AssertionFailure() << "sizes differ";
    }
    int differing = 0;
    std::string first;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const Rgba& a = actual.at(x, y);
            const Rgba& e = expected.at(x, y);
            if (std::abs(a.r - e.r) > tolerance || std::abs(a.g - e.g) > tolerance || std::abs(a.b - e.b) > tolerance) {
                if (differing++ == 0) {
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(a.r) + " " +
                            std::to_string(a.g) + " " + std::to_string(a.b) + " instead of " + std::to_string(e.r) +
                            " " + std::to_string(e.g) + " " + std::to_string(e.b);
                }
            }
        }
    }
    if (differing == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << differing << " pixels differ, the first at " << first;
}

// The testbed in a 640 x 480 window, so the virtual screen maps one unit to one pixel.
struct UiRun {
    test::TestbedRun run;
    test::ProcessResult result;
    gl::ImageData shot;

    explicit UiRun(const std::string& state) {
        run.writeSettings(R"({"windowWidth": 640, "windowHeight": 480, "vsync": false})");
        result = run.run({"--state", state, "--screenshot", "ui.png", "3"});
        shot.load(run.file("ui.png"));
    }
    Rgba at(int x, int y) const {
        const uint8_t* p = shot.pixels.get() + (size_t(y) * size_t(shot.width) + size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    Picture picture() const {
        Picture picture(shot.width, shot.height, {});
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                picture.at(x, y) = at(x, y);
            }
        }
        return picture;
    }
};

// The atlas's cell texels of every glyph quad, copied where the quad stands (one texel per
// pixel, the way point sampling shows them), over the state's backdrop.
Picture expectedText(const gl::ImageData& atlas, const render::RenderWorld& world) {
    Picture expected(kWidth, kHeight, {26, 26, 77, 255});
    for (const render::Quad2D& quad : world.quads) {
        const int cellX = int(std::lround(quad.uvs[0].x * 256.0f - 0.5f));
        const int cellY = int(std::lround(quad.uvs[0].y * 256.0f - 0.5f));
        const int left = int(quad.points[0].x);
        const int top = int(quad.points[0].y);
        for (int k = 0; k < 12; ++k) {
            for (int i = 0; i < 8; ++i) {
                const uint8_t* texel = atlas.pixels.get() + (size_t(cellY + k) * 256 + size_t(cellX + i)) * 4;
                if (texel[3] >= 16) {
                    expected.at(left + i, top + k) = {texel[0], texel[1], texel[2], 255};
                }
            }
        }
    }
    return expected;
}

TEST(UiTestStates, TheTextStateShowsTheGlyphsWhereTheProportionalLayoutPutsThem) {
    const UiRun ui("test:text");
    ASSERT_EQ(ui.result.exitCode, 0) << ui.result.err;
    ASSERT_EQ(ui.shot.width, kWidth);
    ASSERT_EQ(ui.shot.height, kHeight);
    const auto metricsFile = test::packAssets() / "fonts" / "panels1.json";
    EXPECT_NE(ui.run.log().find("font: panels1.tga in proportion (42 letters, "), std::string::npos) << ui.run.log();

    // The same layout in this process: the pack's metrics and the HUD grid.
    ASSERT_TRUE(render::loadFontMetrics(metricsFile));
    gl::Texture atlas;
    atlas.name = "panels1.tga";
    render::Font font;
    font.init(&atlas, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ*?_@.-", 1.0f, 1.0f, 1.0f, 25.0f, 8.0f, 12.0f, 256.0f,
              256.0f);
    ASSERT_NE(font.metrics, nullptr);
    render::RenderWorld world;
    for (const testbed::UiTextLine& line : testbed::textStateLines()) {
        world.drawText(font, line.text, line.x, line.y, line.spacing, 0xFFFFFFFF, 0, -1, true);
    }
    gl::ImageData pixels;
    ASSERT_TRUE(pixels.load(test::packAssets() / "textures" / "original" / "panels1.tga"));
    EXPECT_TRUE(picturesNear(ui.picture(), expectedText(pixels, world), 1));
}

TEST(UiTestStates, ThePanelStateShowsAPanelOverTheBackdrop) {
    const UiRun ui("test:panel");
    ASSERT_EQ(ui.result.exitCode, 0) << ui.result.err;
    ASSERT_EQ(ui.shot.width, kWidth);
    // Grey 153 outside; inside, the skin's centre alpha (190) at 147/255 of black darkens it.
    EXPECT_NEAR(ui.at(60, 240).r, 153, 2);
    const auto inside = int(153.0 * (1.0 - 190.0 / 255.0 * 147.0 / 255.0) + 0.5);
    EXPECT_NEAR(ui.at(200, 320).r, inside, 3);
    EXPECT_NEAR(ui.at(200, 320).b, inside, 3);
    // The title's white ink (linearly filtered) on its line.
    int ink = 0;
    for (int y = 238; y < 250; ++y) {
        for (int x = 290; x < 350; ++x) {
            ink += ui.at(x, y).r > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 30);
}

// Pixels of the box [x0, x1) x [y0, y1) that pass the test.
template <typename Test>
int countPixels(const UiRun& ui, int x0, int y0, int x1, int y1, Test test) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            n += test(ui.at(x, y)) ? 1 : 0;
        }
    }
    return n;
}

TEST(UiTestStates, TheHudStateShowsEachPanelTheEnemyBarAndTheMenu) {
    const UiRun ui("test:hud");
    ASSERT_EQ(ui.result.exitCode, 0) << ui.result.err;
    ASSERT_EQ(ui.shot.width, kWidth);
    const auto white = [](Rgba p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    for (int player = 0; player < 4; ++player) {
        // The name's ink from x player x 160 + 36, on the line ending at y 30; none just before.
        const int c = player * 160 + 36;
        EXPECT_GT(countPixels(ui, c, 19, c + 24, 31, white), 15) << player;
        EXPECT_EQ(countPixels(ui, c - 4, 19, c - 1, 31, white), 0) << player;
        // The full life bar: the atlas's orange strip over y 8 to 18.
        const Rgba bar = ui.at(c + 50, 13);
        EXPECT_GT(bar.r, 200) << player;
        EXPECT_LT(bar.b, 90) << player;
    }
    // The thug's bar under player 1's panel, 15 of a 25-unit segment filled: orange from x 30 to
    // 45, then the empty strip to 55; nothing under player 2's panel.
    const auto orange = [](Rgba p) { return p.r > 200 && p.g > 120 && p.b < 90; };
    EXPECT_GT(countPixels(ui, 31, 40, 44, 46, orange), 60);
    EXPECT_EQ(countPixels(ui, 46, 40, 54, 46, orange), 0);
    EXPECT_GT(countPixels(ui, 46, 40, 54, 46, [](Rgba p) { return p.r > 30 && p.r < 120; }), 30);
    EXPECT_EQ(countPixels(ui, 190, 40, 215, 46, orange), 0);
    // The selected item (the second) in red, the others in blue.
    const auto red = [](Rgba p) { return p.r > 180 && p.g < 70 && p.b < 70; };
    const auto blue = [](Rgba p) { return p.b > 180 && p.r < 70 && p.g < 70; };
    EXPECT_GT(countPixels(ui, 256, 199, 420, 211, red), 40);
    EXPECT_EQ(countPixels(ui, 256, 169, 420, 181, red), 0);
    EXPECT_GT(countPixels(ui, 256, 169, 420, 181, blue), 40);
    EXPECT_GT(countPixels(ui, 256, 229, 420, 241, blue), 40);
    EXPECT_GT(countPixels(ui, 256, 109, 420, 121, white), 40);  // the title
}

TEST(UiTestStates, TheLoadingBarStateShowsTheBarAtSixtyPercent) {
    const UiRun ui("test:loading_bar");
    ASSERT_EQ(ui.result.exitCode, 0) << ui.result.err;
    ASSERT_EQ(ui.shot.width, kWidth);
    // Filled up to x 200 + 240 x 0.6 = 344, the empty strip after it.
    EXPECT_NEAR(ui.at(300, 406).r, 255, 2);
    EXPECT_NEAR(ui.at(300, 406).b, 40, 2);
    EXPECT_NEAR(ui.at(400, 406).r, 47, 3);
    EXPECT_NEAR(ui.at(400, 406).b, 56, 3);
    EXPECT_EQ(ui.at(150, 406).r, 0);
}

}  // namespace
}  // namespace vexa
