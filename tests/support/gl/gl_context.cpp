/*
 * Gives each GlTest its own window and context for the length of the test, and runs work on a
 * second thread whose shared context is created and destroyed on the calling thread.
 */
#include "support/gl/gl_context.h"

#include <GL/glew.h>

#include <thread>

namespace vexa::test {

WindowParams testWindowParams(int width, int height) {
    WindowParams params;
    params.title = "vexa test";
    params.width = width;
    params.height = height;
    params.vsync = false;
    return params;
}

GlContext::GlContext(const WindowParams& params) { ok_ = window_.create(params); }

GlContext::~GlContext() {
    // The window must go before SDL_Quit shuts down the video system it belongs to.
    window_.destroy();
    SDL_Quit();
}

void GlTest::SetUp() {
    gl_ = std::make_unique<GlContext>(params());
    ASSERT_TRUE(gl_->ok()) << "no GL context: " << SDL_GetError();
}

void GlTest::TearDown() { gl_.reset(); }

bool runOnSharedContext(Window& window, const std::function<void()>& work) {
    SharedContext shared = window.createSharedContext();
    if (!shared) {
        return false;
    }
    bool current = false;
    std::thread thread([&] {
        current = shared.makeCurrent();
        if (current) {
            work();
            // Objects made here must be finished before another context uses them.
            glFinish();
        }
        shared.release();
    });
    // The worker writes current and this thread reads it only after the join, so no lock is
    // needed.
    thread.join();
    window.destroySharedContext(shared);
    return current;
}

}  // namespace vexa::test
