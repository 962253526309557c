// Helpers of the loading tests: a GL test on either road (SDL's
// offscreen driver, or X11 under the Xvfb of VEXA_TEST_XDISPLAY).
#pragma once

#include "support/gl/gl_context.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace vexa::test {

// The X11 road: skipped without VEXA_TEST_XDISPLAY.
class X11GlTest : public GlTest {
protected:
    void SetUp() override {
        const char* display = std::getenv("VEXA_TEST_XDISPLAY");
        if (display == nullptr || *display == '\0') {
            GTEST_SKIP() << "VEXA_TEST_XDISPLAY is not set";
        }
        setenv("DISPLAY", display, 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        GlTest::SetUp();
    }
    void TearDown() override {
        if (gl_) {
            GlTest::TearDown();
        }
    }
};

}  // namespace vexa::test
