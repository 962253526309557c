// GL test fixtures: a window with a current GL context (SDL's offscreen driver in tests), and a
// run of code on a second thread with a context shared with it.
#pragma once

#include "core/window/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vexa::test {

// Window parameters for tests: a small window, no vsync.
WindowParams testWindowParams(int width = 64, int height = 64);

// Starts SDL and makes the window and its context current on this thread; destroys both and
// quits SDL at the end. ok() tells whether the context exists.
class GlContext {
public:
    explicit GlContext(const WindowParams& params = testWindowParams());
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool ok() const { return ok_; }
    Window& window() { return window_; }

private:
    Window window_;
    bool ok_ = false;
};

// A test with a GL context; the test fails in SetUp when the context cannot be made.
// Override params() for another window size.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual WindowParams params() const { return testWindowParams(); }
    Window& window() { return gl_->window(); }

    std::unique_ptr<GlContext> gl_;
};

// Runs work on a new thread with a context shared with the main one made current there, then
// glFinish, releases the context, joins the thread and deletes the context (and, on EGL, its own
// window). False when the context could not be made or made current.
bool runOnSharedContext(Window& window, const std::function<void()>& work);

}  // namespace vexa::test
