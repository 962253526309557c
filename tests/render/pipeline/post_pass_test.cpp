/*
 * Draws a frame that is nothing but its clear colour through the classic pipeline and reads pixels
 * back, to check the pass that applies brightness and contrast to the finished picture. The first
 * tests change the world's settings, or the pass's maximum, and draw whole frames through
 * frameColour. The last two call begin and end on the pass directly, because they need sizes that
 * a normal frame would not give it.
 */
#include "render/pipeline/classic_pipeline.h"

#include "pipeline_fixture.h"
#include "support/gl/gl_context.h"
#include "support/gl/pixels.h"
#include "support/test_support.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace vexa::render {
namespace {

using test::Rgba;

constexpr int kPostWidth = 32;
constexpr int kPostHeight = 16;

class PostPassTest : public test::PipelineFixture<kPostWidth, kPostHeight> {
protected:
    void SetUp() override {
        PipelineFixture::SetUp();
        // Times 255 these are 204, 102 and 51, three different whole values, so swapped channels
        // would show.
        world.clearColor[0] = 0.8f;
        world.clearColor[1] = 0.4f;
        world.clearColor[2] = 0.2f;
    }
    Rgba frameColour() { return draw().at(kPostWidth / 2, kPostHeight / 2); }
};

bool near(Rgba a, Rgba b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

TEST_F(PostPassTest, NeutralSettingsDrawStraightIntoTheOutput) {
    EXPECT_TRUE(near(frameColour(), {204, 102, 51, 255}, 1)) << test::describe(frameColour());
    EXPECT_FALSE(pipeline->post.active);
    // Name 0 means that no framebuffer object was made for neutral settings.
    EXPECT_EQ(pipeline->post.framebuffer.framebuffer, 0u);
}

TEST_F(PostPassTest, BrightnessAndContrastChangeEveryChannel) {
    // The expected values follow colour * contrast + brightness / 65535. Red 0.8 with brightness
    // 6553.5 gives 0.9, or 230 of 255; with contrast 0.5 it gives 0.4, or 102. Alpha stays 255
    // throughout.
    const struct {
        float brightness;
        float contrast;
        Rgba expected;
    } cases[] = {
        {65535.0f, 1.0f, {255, 255, 255, 255}},  // + 1.0: white
        {0.0f, 0.0f, {0, 0, 0, 255}},            // x 0: black
        {0.0f, 0.5f, {102, 51, 26, 255}},
        {6553.5f, 1.0f, {230, 128, 77, 255}},    // + 0.1
        {-13107.0f, 1.0f, {153, 51, 0, 255}},    // - 0.2, clamped at 0
    };
    for (const auto& c : cases) {
        world.brightness = c.brightness;
        world.contrast = c.contrast;
        const Rgba colour = frameColour();
        EXPECT_TRUE(pipeline->post.active);
        EXPECT_TRUE(near(colour, c.expected, 2)) << c.brightness << " " << c.contrast << ": " << test::describe(colour);
    }
    EXPECT_EQ(pipeline->post.framebuffer.colorFormat, GLenum(GL_RGBA8));
    // Starts at -1 so that a failed query cannot pass for framebuffer 0.
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(PostPassTest, AMaximumAboveOneUsesAFloatFramebuffer) {
    pipeline->post.maxValue = 2.0f;
    world.contrast = 0.5f;
    EXPECT_TRUE(near(frameColour(), {102, 51, 26, 255}, 2));
    EXPECT_EQ(pipeline->post.framebuffer.colorFormat, GLenum(GL_RGBA16F));
}

TEST_F(PostPassTest, ASizeChangeBetweenBeginAndEndSkipsThePostDraw) {
    PostPass& post = pipeline->post;
    // Red goes to the output before begin, blue into the pass's target after it. Drawing the pass
    // with contrast 0 would turn the output black, so exact red shows that end drew nothing.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    world.contrast = 0.0f;
    post.begin(world, kPostWidth, kPostHeight);
    ASSERT_TRUE(post.active);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    post.end(world, kPostWidth + 1, kPostHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_TRUE(
        test::pixelNear(test::readPixels(kPostWidth, kPostHeight), 3, 3, {255, 0, 0, 255}, 0, "post_size_changed"));
}

TEST_F(PostPassTest, AFramebufferThatCannotBeMadeLeavesTheFrameUnchanged) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // Brightness must not be neutral, or begin would have no reason to try a framebuffer. One
    // texel over the texture limit makes creation fail, and a height of 1 keeps the request small.
    world.brightness = 65535.0f;
    test::LogCapture log;
    PostPass& post = pipeline->post;
    post.begin(world, maxSize + 1, 1);
    EXPECT_FALSE(post.active);
    EXPECT_TRUE(log.contains("[ERROR] framebuffer")) << log.text();
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    post.end(world, maxSize + 1, 1);
}

}  // namespace
}  // namespace vexa::render
