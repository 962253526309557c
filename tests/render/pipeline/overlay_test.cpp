/*
 * Draws the overlay's 2D quads through whole frames of a classic pipeline and reads pixels back to
 * check where they land, how they blend, how their textures are sampled and where panes are cut
 * out. A test fills world.quads, calls draw() and compares pixels; the quads stay in the world
 * between draws, so a test can alter one field and draw again. Box coordinates are in a 640 x 480
 * space that the layout scales and shifts into the window. Some tests also look at the overlay's
 * buffer and mask members, for state that pixels cannot show.
 */
#include "render/pipeline/classic_pipeline.h"

#include "render/draw_2d.h"
#include "pipeline_fixture.h"
#include "support/gl/gl_context.h"
#include "support/gl/pixels.h"
#include "support/test_support.h"
#include "test_geometry.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace vexa::render {
namespace {

using test::kTolerance;
using test::Rgba;

// A pipeline in a window of the fixture's size; the overlay is drawn through the whole frame.
template <int Width, int Height>
class OverlayFixture : public test::PipelineFixture<Width, Height> {
protected:
    // The colour is 0xAARRGGBB, and the null texture makes a plain coloured box. Boxes add up in
    // call order, so a test that needs kind or alphaTest sets it on world.quads.back() right after
    // the call.
    void addBox(float xa, float ya, float xb, float yb, uint32_t colour, uint8_t blend = 0, float anchor = 0.5f) {
        Quad2D quad;
        makeQuad(quad, nullptr, {xa, ya}, {xb, yb}, {0, 0}, {1, 1}, colour, blend);
        quad.anchor = anchor;
        // The base class depends on the template parameters, so world is found only through
        // this->.
        this->world.quads.push_back(quad);
    }
};

using OverlayTest = OverlayFixture<640, 480>;
using WideOverlayTest = OverlayFixture<1280, 480>;

// Keeping 4:3 takes the smaller of width / 640 and height / 480 as the scale and splits the space
// left over evenly between the two sides: (1280 - 640) / 2 = 320.
TEST(OverlayLayout, KeepsFourByThreeCentredOrStretches) {
    const OverlayLayout wide = overlayLayout(1280, 480, true);
    EXPECT_FLOAT_EQ(wide.scaleX, 1.0f);
    EXPECT_FLOAT_EQ(wide.scaleY, 1.0f);
    EXPECT_FLOAT_EQ(wide.offsetX, 320.0f);
    EXPECT_FLOAT_EQ(wide.offsetY, 0.0f);
    EXPECT_FLOAT_EQ(wide.anchorUnit, 320.0f);
    const OverlayLayout tall = overlayLayout(640, 960, true);
    EXPECT_FLOAT_EQ(tall.scaleX, 1.0f);
    EXPECT_FLOAT_EQ(tall.offsetY, 240.0f);
    EXPECT_FLOAT_EQ(tall.anchorUnit, 0.0f);
    // min(1920 / 640, 1080 / 480) = 2.25 makes the picture 1,440 wide, with 240 left on each side.
    // anchorUnit is that margin in layout units: 240 / 2.25 = 106.667.
    const OverlayLayout big = overlayLayout(1920, 1080, true);
    EXPECT_FLOAT_EQ(big.scaleX, 2.25f);
    EXPECT_FLOAT_EQ(big.offsetX, 240.0f);
    EXPECT_NEAR(big.anchorUnit, 106.6667f, 1e-3);
    const OverlayLayout stretched = overlayLayout(1280, 480, false);
    EXPECT_FLOAT_EQ(stretched.scaleX, 2.0f);
    EXPECT_FLOAT_EQ(stretched.scaleY, 1.0f);
    EXPECT_FLOAT_EQ(stretched.offsetX, 0.0f);
    EXPECT_FLOAT_EQ(stretched.anchorUnit, 0.0f);
}

// With a margin of 320 on each side, anchor 0 moves a box left by 320, 0.5 leaves it in the
// centred picture and 1 moves it right by 320. The boxes at x 0, 0 and 630 therefore land at 0,
// 320 and 1,270.
TEST_F(WideOverlayTest, AnchorsStickToTheWindowEdges) {
    addBox(0, 0, 10, 10, 0xFFFF0000, 0, 0.0f);
    addBox(0, 20, 10, 30, 0xFF00FF00, 0, 0.5f);
    addBox(630, 40, 640, 50, 0xFF0000FF, 0, 1.0f);
    const test::Image frame = draw();
    EXPECT_TRUE(test::pixelNear(frame, 5, 5, {255, 0, 0, 255}, kTolerance, "anchor_left"));
    EXPECT_TRUE(test::pixelNear(frame, 325, 25, {0, 255, 0, 255}, kTolerance, "anchor_centre"));
    EXPECT_TRUE(test::pixelNear(frame, 5, 25, {0, 0, 0, 255}, kTolerance, "anchor_centre_not_left"));
    EXPECT_TRUE(test::pixelNear(frame, 1275, 45, {0, 0, 255, 255}, kTolerance, "anchor_right"));
    // 635 + 320 = 955 is where the blue box would show if its anchor were ignored.
    EXPECT_TRUE(test::pixelNear(frame, 955, 45, {0, 0, 0, 255}, kTolerance, "anchor_right_not_centre"));
    // The quads' edges fall on whole pixels: no half-pixel offset.
    EXPECT_TRUE(test::pixelNear(frame, 9, 9, {255, 0, 0, 255}, kTolerance, "edge_in"));
    EXPECT_TRUE(test::pixelNear(frame, 10, 9, {0, 0, 0, 255}, kTolerance, "edge_out"));

    // Stretching leaves no margin for anchors to use and doubles x: the green box covers 0 to 20
    // and the blue one 1,260 to 1,280. Pixel 15 is beyond the green box's unscaled width of 10.
    world.layout4x3 = false;
    const test::Image stretched = draw();
    EXPECT_TRUE(test::pixelNear(stretched, 15, 25, {0, 255, 0, 255}, kTolerance, "stretched"));
    EXPECT_TRUE(test::pixelNear(stretched, 1265, 45, {0, 0, 255, 255}, kTolerance, "stretched_right"));
}

TEST_F(OverlayTest, ColoursOrderAndBlendModes) {
    world.clearColor[0] = world.clearColor[1] = world.clearColor[2] = 0.0f;
    addBox(0, 0, 20, 20, 0xFF336699);
    addBox(40, 0, 60, 20, 0xFFFF0000);
    addBox(50, 0, 70, 20, 0xFF00FF00);               // covers the red one's right half
    addBox(80, 0, 100, 20, 0x80FFFFFF, 2);           // alpha blend over black
    // 0x40 is 64, so two additions over black give 128, where a blend that replaced the colour
    // would leave 64.
    addBox(120, 0, 140, 20, 0xFF400000, 3);
    addBox(120, 0, 140, 20, 0xFF400000, 3);          // additive twice
    addBox(160, 0, 180, 20, 0x80FF0000, 4);          // alpha-weighted additive
    const test::Image frame = draw();
    EXPECT_TRUE(test::pixelNear(frame, 10, 10, {51, 102, 153, 255}, kTolerance, "untextured"));
    EXPECT_TRUE(test::pixelNear(frame, 45, 10, {255, 0, 0, 255}, kTolerance, "earlier"));
    EXPECT_TRUE(test::pixelNear(frame, 55, 10, {0, 255, 0, 255}, kTolerance, "later"));
    EXPECT_TRUE(test::pixelNear(frame, 90, 10, {128, 128, 128, 255}, kTolerance, "blend"));
    EXPECT_TRUE(test::pixelNear(frame, 130, 10, {128, 0, 0, 255}, kTolerance, "additive"));
    EXPECT_TRUE(test::pixelNear(frame, 170, 10, {128, 0, 0, 255}, kTolerance, "weighted_additive"));
    // The frame must end with depth testing and depth writes on and blending off, whatever the
    // last quad's mode; glClear, for one, leaves the depth buffer alone while the depth mask is
    // off.
    GLint depthMask = 0;
    glGetIntegerv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(depthMask, GL_TRUE);
}

TEST_F(OverlayTest, AlphaTestDiscardsBelowSixteen) {
    // The blue clear tells the cases apart: a drawn box is red, a discarded one leaves blue.
    world.clearColor[2] = 1.0f;
    addBox(0, 0, 20, 20, 0x0FFF0000);                // opaque blend draws it whatever its alpha
    addBox(40, 0, 60, 20, 0x0FFF0000);
    world.quads.back().alphaTest = 1;                // 15 < 16: discarded
    addBox(80, 0, 100, 20, 0x10FF0000);
    world.quads.back().alphaTest = 1;                // 16: kept
    const test::Image frame = draw();
    EXPECT_TRUE(test::pixelNear(frame, 10, 10, {255, 0, 0, 255}, kTolerance, "no_test"));
    EXPECT_TRUE(test::pixelNear(frame, 50, 10, {0, 0, 255, 255}, kTolerance, "discarded"));
    EXPECT_TRUE(test::pixelNear(frame, 90, 10, {255, 0, 0, 255}, kTolerance, "kept"));
}

// The 2 x 2 texture is red and green over blue and white. Across 40 pixels each texel covers 20,
// so the nearest quad changes colour exactly between pixels 19 and 20.
TEST_F(OverlayTest, TexturesAreSampledNearestLinearOrMipmapped) {
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    gl::Texture texture;
    texture.create(2, 2, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, texels, gl::TextureDesc{});
    Quad2D quad;
    makeQuad(quad, &texture, {0, 0}, {40, 40}, {0, 0}, {1, 1}, 0xFFFFFFFF, 0);
    quad.nearest = 1;
    world.quads.push_back(quad);
    // Reusing quad is fine because push_back copied it. This one must not keep nearest: pixel 120
    // is sampled at 20.5 / 40, just past the middle, which nearest would show as white. Linear
    // filtering gives about 128 for red and 134 for green and blue, hence the tolerance of 8.
    makeQuad(quad, &texture, {100, 0}, {140, 40}, {0, 0}, {1, 1}, 0xFFFFFFFF, 0);
    world.quads.push_back(quad);
    const test::Image frame = draw();
    EXPECT_TRUE(test::pixelNear(frame, 19, 19, {255, 0, 0, 255}, 0, "nearest_top_left"));
    EXPECT_TRUE(test::pixelNear(frame, 20, 19, {0, 255, 0, 255}, 0, "nearest_top_right"));
    EXPECT_TRUE(test::pixelNear(frame, 19, 20, {0, 0, 255, 255}, 0, "nearest_bottom_left"));
    // Linear filtering mixes the four texels at the centre (repeat wraps at the edges).
    EXPECT_TRUE(test::pixelNear(frame, 120, 20, {128, 128, 128, 255}, 8, "linear_centre"));

    // With mipmaps the quad shrunk to 1 x 1 shows the mean of all four texels.
    gl::TextureDesc mipmapped;
    mipmapped.mipmaps = true;
    gl::Texture mipped;
    mipped.create(2, 2, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, texels, mipmapped);
    ASSERT_TRUE(mipped.hasMipmaps);
    world.quads.clear();
    makeQuad(quad, &mipped, {200, 0}, {201, 1}, {0, 0}, {1, 1}, 0xFFFFFFFF, 0);
    world.quads.push_back(quad);
    EXPECT_TRUE(test::pixelNear(draw(), 200, 0, {128, 128, 128, 255}, 8, "mipmapped"));
}

// The mesh lands on the left half of the frame and the pane is an opaque blue quad over all of it.
// Pixel 100 shows whether the instance comes through, pixel 500 whether the pane stays whole
// elsewhere.
TEST_F(OverlayTest, PanesAreCutOutWhereKindSixInstancesStand) {
    const uint8_t green[4] = {0, 255, 0, 255};
    const auto mesh = test::makeRectMesh({-1, -1, 0, 1, 0.5f}, green);
    const scene::Material material = test::unlitMaterial();
    world.meshInstances.push_back(test::instanceOf(*mesh, &material));
    addBox(0, 0, 640, 480, 0xFF0000FF, 2);
    world.quads.back().kind = 5;

    // Without a kind-6 instance the pane is an ordinary quad.
    test::Image frame = draw();
    EXPECT_TRUE(test::pixelNear(frame, 100, 240, {0, 0, 255, 255}, kTolerance, "pane_plain"));
    EXPECT_EQ(pipeline->overlay.paneMask.maskTexture, 0u);

    world.meshInstances.back().kind = 6;
    frame = draw();
    EXPECT_TRUE(test::pixelNear(frame, 100, 240, {0, 255, 0, 255}, kTolerance, "pane_cut_out"));
    EXPECT_TRUE(test::pixelNear(frame, 500, 240, {0, 0, 255, 255}, kTolerance, "pane_elsewhere"));
    EXPECT_NE(pipeline->overlay.paneMask.maskTexture, 0u);

    // Only panes are cut: another quad covers the instance.
    world.quads.back().kind = 0;
    frame = draw();
    EXPECT_TRUE(test::pixelNear(frame, 100, 240, {0, 0, 255, 255}, kTolerance, "not_a_pane"));
    // With no pane left in the world, the mask of the frame before is not kept: the texture name
    // is back to 0.
    EXPECT_EQ(pipeline->overlay.paneMask.maskTexture, 0u);

    // The mask's drawing gives back the frame's framebuffer and viewport.
    world.quads.back().kind = 5;
    // Called directly, so the state read next is what the overlay itself left behind.
    pipeline->overlay.draw(world, 640, 480);
    // Starts at -1 so that a failed query cannot pass for framebuffer 0.
    GLint bound = -1;
    GLint viewport[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
}

TEST_F(OverlayTest, AMaskThatCannotBeMadeIsReportedOnceAndPanesCoverAfterwards) {
    const uint8_t green[4] = {0, 255, 0, 255};
    const auto mesh = test::makeRectMesh({-1, -1, 0, 1, 0.5f}, green);
    const scene::Material material = test::unlitMaterial();
    world.meshInstances.push_back(test::instanceOf(*mesh, &material));
    world.meshInstances.back().kind = 6;
    addBox(0, 0, 640, 480, 0xFF0000FF, 2);
    world.quads.back().kind = 5;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    // One above the limit, so GL has to refuse a renderbuffer this wide on any driver.
    const int tooWide = maxSize + 1;

    test::LogCapture log;
    pipeline->overlay.draw(world, tooWide, 480);
    pipeline->overlay.draw(world, tooWide, 480);
    const std::string line = "[WARN ] overlay: no pane mask of " + std::to_string(tooWide) +
                             " x 480 (the scene's instances before a pane are drawn under it)";
    EXPECT_EQ(log.count(line), 1u) << log.text();
    EXPECT_TRUE(pipeline->overlay.paneMask.failed);
    EXPECT_EQ(pipeline->overlay.paneMask.maskTexture, 0u);

    // A mask of 640 x 480 would fit, but the earlier failure still holds: no new attempt is logged
    // and the pane covers the kind-6 instance.
    const test::Image frame = draw();
    EXPECT_TRUE(test::pixelNear(frame, 100, 240, {0, 0, 255, 255}, kTolerance, "pane_after_failure"));
    EXPECT_EQ(log.count("no pane mask"), 1u);
}

TEST_F(OverlayTest, TheVertexBufferGrowsToTheFramesQuadsAndNeverShrinks) {
    EXPECT_EQ(pipeline->overlay.vertexBuffer.size, Overlay::kInitialVertexBytes);
    for (int i = 0; i < 1500; ++i) {
        addBox(float(i % 640), 0, float(i % 640) + 1, 1, 0xFFFFFFFF);
    }
    // Added last, its vertices end the grown buffer, so its red shows that the upload reached that
    // far. The 1-pixel boxes stay in row 0, away from it.
    addBox(300, 200, 340, 240, 0xFFFF0000);
    test::Image frame = draw();
    // 1,501 quads x 6 vertices x 32 bytes = 288,192 bytes, exactly what the frame needs.
    EXPECT_EQ(pipeline->overlay.vertexBuffer.size, 1501 * 6 * 32);
    EXPECT_TRUE(test::pixelNear(frame, 320, 220, {255, 0, 0, 255}, kTolerance, "last_of_many"));
    world.quads.resize(1);
    draw();
    EXPECT_EQ(pipeline->overlay.vertexBuffer.size, 1501 * 6 * 32);
}

}  // namespace
}  // namespace vexa::render
