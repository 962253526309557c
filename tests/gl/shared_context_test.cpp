/*
 * Checks that a GL context made beside the window's shares its objects and leaves the window's
 * context current. One test uploads a texture on another thread and draws it here; the other
 * creates and destroys a shared context and looks at the window that came with it.
 */
#include "gl/buffer.h"
#include "gl/program.h"
#include "gl/texture.h"

#include "support/gl/gl_context.h"
#include "support/gl/pixels.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vexa::gl {
namespace {

// Makes one triangle from gl_VertexID alone, with corners (-1,-1), (3,-1) and (-1,3), which covers
// the whole viewport. vUv runs from 0 to 1 over the visible part.
const char* kTexturedVertex =
    "out vec2 vUv;\n"
    "void main() {\n"
    "    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);\n"
    "    vUv = p * 0.5 + 0.5;\n"
    "    gl_Position = vec4(p, 0.0, 1.0);\n"
    "}\n";
const char* kTexturedFragment =
    "uniform sampler2D uTexture;\nin vec2 vUv;\nout vec4 fragColor;\n"
    "void main() { fragColor = texture(uTexture, vUv); }\n";

using SharedContexts = test::GlTest;

TEST_F(SharedContexts, TextureMadeOnAnotherThreadIsDrawnHere) {
    // Left half red, right half blue, nearest filtering.
    const std::vector<unsigned char> pixels = {255, 0, 0, 255, 0, 0, 255, 255};
    Texture texture;
    // The lines below use the texture without another wait, so the upload has to be over when this
    // call returns.
    ASSERT_TRUE(test::runOnSharedContext(window(), [&] {
        texture.create(2, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data(), TextureDesc{false, true, false});
    }));
    ASSERT_NE(texture.id, 0u);
    ASSERT_EQ(SDL_GL_GetCurrentContext(), window().glContext);

    Program program;
    ASSERT_TRUE(program.build("blit", kTexturedVertex, kTexturedFragment));
    // A core profile draws only with a vertex array bound, even if the shader reads no attributes.
    VertexArray vertexArray;
    vertexArray.bind();
    glUseProgram(program.id);
    texture.bind(0);
    glUniform1i(program.uniform("uTexture"), 0);
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    const test::Image frame = test::readPixels(64, 64);
    // The two texels meet at x = 32, so columns 10 and 54 lie well inside their halves.
    EXPECT_TRUE(test::pixelNear(frame, 10, 32, {255, 0, 0, 255}, 2, "shared_texture_left"));
    EXPECT_TRUE(test::pixelNear(frame, 54, 32, {0, 0, 255, 255}, 2, "shared_texture_right"));
}

TEST_F(SharedContexts, EglContextsGetTheirOwnHiddenWindow) {
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
        GTEST_SKIP() << "an earlier test of this process left SDL on X11, whose contexts share the window";
    }
    SharedContext shared = window().createSharedContext();
    ASSERT_TRUE(shared);
    EXPECT_TRUE(shared.ownsWindow);
    EXPECT_NE(shared.window, window().sdlWindow);
    EXPECT_TRUE(SDL_GetWindowFlags(shared.window) & SDL_WINDOW_HIDDEN);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), window().glContext) << "the main context is current again";
    window().destroySharedContext(shared);
    EXPECT_FALSE(shared);
}

}  // namespace
}  // namespace vexa::gl
