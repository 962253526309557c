/*
 * Checks the GPU timestamp functions against a real GL context: a query is created, stamped,
 * waited for and read back. The helper class owns the window and the context, and the test may go
 * on only if its ready flag is set.
 */
#include "core/timing/gpu_timestamps.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

namespace vexa {
namespace {

// A hidden window with a GL 3.3 core context on whichever video driver the test runs.
class GlContext {
public:
    GlContext() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("timing", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) {
            context = SDL_GL_CreateContext(window);
        }
        if (context) {
            // Without this GLEW can leave entry points unloaded in a core context.
            glewExperimental = GL_TRUE;
            const GLenum rc = glewInit();
            ready = rc == GLEW_OK || (rc == 4 && GLEW_VERSION_3_3);  // EGL has no GLX display
        }
    }
    // Copes with a constructor that stopped halfway. The context goes before its window, and SDL
    // itself last.
    ~GlContext() {
        if (context) {
            SDL_GL_DeleteContext(context);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
    }
    bool ready = false;

private:
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

TEST(GlTimestampsTest, StampIsReadBackAfterTheGpuTime) {
    GlContext gl;
    ASSERT_TRUE(gl.ready) << SDL_GetError();
    GpuTimestamps gpu = glTimestamps();
    ASSERT_TRUE(gpu.usable());
    const uint32_t query = gpu.makeQuery();
    ASSERT_NE(query, 0u);
    // Read before the stamp on the same GPU clock, so the stamp's time cannot be lower.
    const int64_t before = gpu.gpuTimeNs();
    gpu.stamp(query);
    glFinish();
    bool available = false;
    // The result may show up late even after glFinish; the bound keeps a missing one from hanging
    // the test.
    for (int i = 0; i < 1000 && !available; ++i) {
        available = gpu.resultAvailable(query);
    }
    ASSERT_TRUE(available);
    EXPECT_GE(static_cast<int64_t>(gpu.result(query)), before);
    gpu.deleteQuery(query);
}

}  // namespace
}  // namespace vexa
