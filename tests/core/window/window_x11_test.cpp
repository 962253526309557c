// The X11 road players use, under the Xvfb that scripts/test.sh starts (VEXA_TEST_XDISPLAY).
#include "core/window/window.h"

#include "gl/texture.h"
#include "support/gl/gl_context.h"
#include "support/gl/pixels.h"
#include "support/test_support.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace vexa {
namespace {

// Returns false when VEXA_TEST_XDISPLAY is unset or empty, so the caller can skip. The last
// argument of 1 makes setenv replace values already set, and both variables must be in place
// before SDL starts its video.
bool useXvfb() {
    const char* display = std::getenv("VEXA_TEST_XDISPLAY");
    if (!display || !*display) {
        return false;
    }
    setenv("DISPLAY", display, 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return true;
}

TEST(WindowX11, ScreenshotRunOffScreenReadsBackAndSharesTextures) {
    if (!useXvfb()) {
        GTEST_SKIP() << "VEXA_TEST_XDISPLAY is not set";
    }
    unsetenv("VEXA_WINDOW_ONSCREEN");
    test::LogCapture log;
    WindowParams params = test::testWindowParams(96, 64);
    params.screenshotRun = true;
    test::GlContext gl(params);
    ASSERT_TRUE(gl.ok()) << log.text();
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    EXPECT_TRUE(log.contains("| llvmpipe")) << log.text();
    EXPECT_FALSE(log.contains("glewInit failed"));

    // Placed right of every display, yet the drawn frame still reads back.
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(gl.window().sdlWindow, &x, &y);
    SDL_Rect bounds{};
    SDL_GetDisplayBounds(0, &bounds);
    // With a display 0 that starts at x 0 and is 1280 wide, the window's left edge has to be at
    // 1280 or beyond.
    EXPECT_GE(x, bounds.x + bounds.w);
    glViewport(0, 0, gl.window().drawableWidth, gl.window().drawableHeight);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    const test::Image frame = test::readPixels(gl.window().drawableWidth, gl.window().drawableHeight);
    EXPECT_TRUE(test::imageNear(frame, test::Image::filled(frame.width, frame.height, {0, 255, 0, 255}), 1,
                                "x11_offscreen_clear"));

    // GLX lets the second context share the game's window.
    gl::Texture texture;
    const std::vector<unsigned char> blue = {0, 0, 255, 255};
    // The probe borrows the game's window, so destroying it must leave that window usable for the
    // checks that follow.
    SharedContext probe = gl.window().createSharedContext();
    ASSERT_TRUE(probe);
    EXPECT_FALSE(probe.ownsWindow);
    EXPECT_EQ(probe.window, gl.window().sdlWindow);
    gl.window().destroySharedContext(probe);
    ASSERT_TRUE(test::runOnSharedContext(gl.window(), [&] {
        texture.create(1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, blue.data(), gl::TextureDesc{});
    }));
    // The bind and the read below act on whichever context is current, so the game's own has to be
    // back after the upload on the other one.
    EXPECT_EQ(SDL_GL_GetCurrentContext(), gl.window().glContext);
    unsigned char read[4] = {};
    texture.bind(0);
    // Reads the texture bound on the active unit, hence the bind first; one RGBA texel of bytes
    // fills the four elements exactly.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, read);
    EXPECT_EQ(std::vector<unsigned char>(read, read + 4), blue);
}

}  // namespace
}  // namespace vexa
