// Helpers of the loading tests: waiting for a condition, and a GL test on either road (SDL's
// offscreen driver, or X11 under the Xvfb of VEXA_TEST_XDISPLAY).
#pragma once

#include "support/gl/gl_context.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace vexa::test {

inline bool waitFor(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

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
