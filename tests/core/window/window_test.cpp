/*
 * Opens real SDL windows with GL contexts and checks the window's state together with the lines it
 * logs. Most tests build a context through the shared helper, act on its window and read the
 * outcome from fields, SDL queries or the captured log. Environment variables steer the choice of
 * GL version, the fullscreen dry run, the off-screen position and the restore fix, so they are set
 * or cleared before the step that depends on them. Events are pushed into SDL's queue and take
 * effect when pumpEvents runs.
 */
#include "core/window/window.h"

#include "core/base/log.h"

#include "support/gl/gl_context.h"
#include "support/test_support.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <vector>

namespace vexa {
namespace {

// Builds a key press as SDL would deliver it. The modifier travels inside the event, so no Alt key
// has to be held in SDL's keyboard state.
SDL_Event keyDown(SDL_Keycode key, Uint16 mod) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = mod;
    return event;
}

TEST(Window, CreateLogsTheDisplayAndTheContext) {
    // The capture has to start before the context, because the lines checked here are written
    // while the window is being created.
    test::LogCapture log;
    test::GlContext gl;
    ASSERT_TRUE(gl.ok());
    const std::string text = log.text();
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\[info \] window: display \d+x\d+, modes \d+x\d+(, \d+x\d+)*\n)")))
        << text;
    EXPECT_TRUE(std::regex_search(
        text, std::regex(R"(\[info \] OpenGL 4\.5 \(Core Profile\) Mesa [^|]+ \| llvmpipe [^|]+ \| GLSL 4\.50\n)")))
        << text;
    // The heap is tuned once per process, before the first context (this test's, run on its own).
    // AddressSanitizer's allocator takes no tuning of the C library's, so the window says so.
#if defined(__SANITIZE_ADDRESS__)
    const size_t heap = text.find("[WARN ] window: the heap keeps its default trimming\n");
#else
    const size_t heap = text.find("[info ] window: the heap keeps 64 MiB of freed memory and grows by 16 MiB\n");
#endif
    // If the OpenGL line were missing, its position would be npos, the largest value, and the
    // order check below would pass; the pattern above already makes sure that the line is there.
    ASSERT_NE(heap, std::string::npos) << text;
    EXPECT_LT(heap, text.find("OpenGL 4")) << text;
    EXPECT_EQ(gl.window().drawableWidth, 64);
    EXPECT_EQ(gl.window().drawableHeight, 64);
    EXPECT_FALSE(text.find("window: windowed") != std::string::npos) << "a windowed start applies no mode";
    EXPECT_FALSE(text.find("mouse pointer") != std::string::npos) << "a shown pointer at start is not logged";
}

TEST(Window, ContextVersionsAskedInOrder) {
    unsetenv("VEXA_GL_33");
    const std::vector<GlVersion> all = {{4, 6}, {4, 5}, {4, 3}, {3, 3}};
    EXPECT_EQ(glVersionsToTry(), all);
    test::GlContext gl;
    ASSERT_TRUE(gl.ok());
    // llvmpipe offers 4.5: the 4.6 request fails and the next one is kept.
    EXPECT_EQ(gl.window().contextVersion, (GlVersion{4, 5}));
}

TEST(Window, Gl33AsksForThreeThreeOnly) {
    // An empty value is enough: the variable counts by being present. It cuts the list to 3.3, so
    // a driver that offers 4.5 still gives a 3.3 context.
    setenv("VEXA_GL_33", "", 1);
    EXPECT_EQ(glVersionsToTry(), (std::vector<GlVersion>{{3, 3}}));
    test::GlContext gl;
    ASSERT_TRUE(gl.ok());
    EXPECT_EQ(gl.window().contextVersion, (GlVersion{3, 3}));
}

TEST(Window, FullscreenDryRunOpensAWindow) {
    setenv("VEXA_FULLSCREEN_DRYRUN", "1", 1);
    test::LogCapture log;
    WindowParams params = test::testWindowParams();
    params.fullscreen = true;
    test::GlContext gl(params);
    ASSERT_TRUE(gl.ok());
    const DisplaySize desktop = gl.window().desktopMode();
    EXPECT_EQ(log.count(formatString("window: fullscreen at the desktop's {}x{} (borderless; dry run: not switched)",
                                     desktop.width, desktop.height)),
              1u)
        << log.text();
    // The dry run logs the switch it would make, but the real window must not carry SDL's
    // fullscreen flag.
    EXPECT_FALSE(SDL_GetWindowFlags(gl.window().sdlWindow) & SDL_WINDOW_FULLSCREEN);

    // An exclusive request other than the desktop's size names the mode instead.
    gl.window().setFullscreen(true, desktop.width + 16, desktop.height + 16);
    EXPECT_TRUE(log.contains(formatString("window: fullscreen {}x{} (exclusive; dry run: not switched)",
                                          desktop.width + 16, desktop.height + 16)));
    gl.window().setFullscreen(false, 0, 0);
    EXPECT_TRUE(log.contains("window: windowed (dry run)"));
}

TEST(Window, FullscreenWithoutModeStartsBorderless) {
    unsetenv("VEXA_FULLSCREEN_DRYRUN");
    test::LogCapture log;
    WindowParams params = test::testWindowParams();
    params.fullscreen = true;
    test::GlContext gl(params);
    ASSERT_TRUE(gl.ok());
    EXPECT_EQ(log.count("window: fullscreen at the desktop's"), 1u) << log.text();
    // A width of 0 means that no exclusive mode is in force; the window just covers the desktop.
    EXPECT_EQ(gl.window().exclusiveWidth, 0);
}

TEST(Window, AltEnterTogglesFullscreenAndIsNotPassedOn) {
    unsetenv("VEXA_FULLSCREEN_DRYRUN");
    test::GlContext gl;
    ASSERT_TRUE(gl.ok());
    test::LogCapture log;
    std::vector<SDL_Event> seen;
    auto hook = [&](const SDL_Event& event) { seen.push_back(event); };

    SDL_Event altEnter = keyDown(SDLK_RETURN, KMOD_LALT);
    SDL_Event plainEnter = keyDown(SDLK_RETURN, KMOD_NONE);
    // Both presses wait in the queue, so a single pump has to act on the first and pass on only
    // the second.
    ASSERT_EQ(SDL_PushEvent(&altEnter), 1);
    ASSERT_EQ(SDL_PushEvent(&plainEnter), 1);
    EXPECT_TRUE(gl.window().pumpEvents(hook));
    EXPECT_TRUE(gl.window().fullscreen);
    EXPECT_TRUE(log.contains("window: mouse pointer hidden (fullscreen)")) << log.text();
    EXPECT_EQ(gl.window().pointerShown, 0);
    size_t keys = 0;
    // The switch to fullscreen can put window events into the queue as well, so only key presses
    // are counted.
    for (const SDL_Event& event : seen) {
        if (event.type == SDL_KEYDOWN) {
            ++keys;
            EXPECT_EQ(event.key.keysym.mod, KMOD_NONE) << "only the plain Return reaches the hook";
        }
    }
    EXPECT_EQ(keys, 1u);

    // The right Alt key works like the left one, and the second toggle leads back to a window with
    // the pointer shown.
    SDL_Event rightAltEnter = keyDown(SDLK_RETURN, KMOD_RALT);
    ASSERT_EQ(SDL_PushEvent(&rightAltEnter), 1);
    // An empty hook is allowed; the window still handles its own keys.
    EXPECT_TRUE(gl.window().pumpEvents({}));
    EXPECT_FALSE(gl.window().fullscreen);
    EXPECT_TRUE(log.contains("window: mouse pointer shown"));
}

TEST(Window, QuitEndsThePumpAndIsStillForwarded) {
    test::GlContext gl;
    ASSERT_TRUE(gl.ok());
    SDL_PumpEvents();
    // Creating the window leaves events in the queue. They are dropped so that the pump meets only
    // the quit event pushed below.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    int quits = 0;
    // False tells the main loop to stop, yet the hook still sees the event and can react to it.
    EXPECT_FALSE(gl.window().pumpEvents([&](const SDL_Event& event) { quits += event.type == SDL_QUIT; }));
    EXPECT_EQ(quits, 1);
    // The quit is not remembered: with no new quit event the next pump returns true again.
    EXPECT_TRUE(gl.window().pumpEvents({}));
}

TEST(Window, OutOfRangeSizesFallBackToTheDefaults) {
    struct Case {
        int width;
        int height;
        bool fallsBack;
    };
    // The valid range for a side is 1 to 16384, and both ends are tried. One bad side discards
    // both: 20000x600 opens as 1280x960, not as 1280x600.
    const Case cases[] = {{20000, 600, true}, {800, 16385, true}, {0, 600, true},
                          {800, -5, true},    {16384, 64, false}, {1, 1, false}};
    for (const Case& c : cases) {
        test::LogCapture log;
        // Every row gets a new window, and the capture opened before it holds the warning written
        // during creation.
        test::GlContext gl(test::testWindowParams(c.width, c.height));
        ASSERT_TRUE(gl.ok()) << c.width << "x" << c.height;
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(gl.window().sdlWindow, &width, &height);
        if (c.fallsBack) {
            EXPECT_EQ(width, 1280);
            EXPECT_EQ(height, 960);
            EXPECT_TRUE(log.contains(formatString("[WARN ] window: size {}x{} out of range", c.width, c.height)));
        } else {
            EXPECT_EQ(width, c.width);
            EXPECT_EQ(height, c.height);
            EXPECT_FALSE(log.contains("out of range"));
        }
    }
}

TEST(Window, DisplayModesEachSizeOnceLargestFirst) {
    test::GlContext gl;
    ASSERT_TRUE(gl.ok());
    const std::vector<DisplaySize> modes = gl.window().displayModes();
    ASSERT_FALSE(modes.empty());
    for (size_t i = 1; i < modes.size(); ++i) {
        const DisplaySize& a = modes[i - 1];
        const DisplaySize& b = modes[i];
        // The strict comparison also rules out duplicates: one size listed at two refresh rates
        // would give equal neighbours and fail. With a single mode there is nothing to compare.
        EXPECT_TRUE(a.width > b.width || (a.width == b.width && a.height > b.height));
    }
}

TEST(Window, DestroyTwiceIsSafe) {
    test::GlContext gl;
    ASSERT_TRUE(gl.ok());
    gl.window().destroy();
    // The first call clears both handles, so the second finds nothing to release.
    gl.window().destroy();
    EXPECT_EQ(gl.window().sdlWindow, nullptr);
    EXPECT_EQ(gl.window().glContext, nullptr);
}

}  // namespace
}  // namespace vexa

namespace vexa {
namespace {

TEST(Window, ScreenshotRunStandsOffScreenUnlessAskedOnScreen) {
    WindowParams params = test::testWindowParams();
    params.screenshotRun = true;
    unsetenv("VEXA_WINDOW_ONSCREEN");
    // Kept outside the block because the second half compares against the same edge. The block
    // itself closes the first window before the second one opens.
    int right = 0;
    {
        test::GlContext gl(params);
        ASSERT_TRUE(gl.ok());
        SDL_Rect bounds{};
        SDL_GetDisplayBounds(0, &bounds);
        right = bounds.x + bounds.w;
        int x = 0;
        int y = 0;
        SDL_GetWindowPosition(gl.window().sdlWindow, &x, &y);
        // The window starts 200 units beyond the right edge of the first display, so none of it is
        // visible there.
        EXPECT_EQ(x, right + 200);
        EXPECT_LE(y, 0);
        // Off screen does not mean hidden: SDL still has to treat the window as shown.
        EXPECT_TRUE(SDL_GetWindowFlags(gl.window().sdlWindow) & SDL_WINDOW_SHOWN);
    }
    setenv("VEXA_WINDOW_ONSCREEN", "1", 1);
    test::GlContext gl(params);
    ASSERT_TRUE(gl.ok());
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(gl.window().sdlWindow, &x, &y);
    // With the variable set, the same parameters place the window left of the display's right
    // edge.
    EXPECT_LT(x, right);
    unsetenv("VEXA_WINDOW_ONSCREEN");
}

TEST(Window, ModeOfTheDesktopsSizeIsBorderless) {
    unsetenv("VEXA_FULLSCREEN_DRYRUN");
    test::GlContext gl;
    ASSERT_TRUE(gl.ok());
    test::LogCapture log;
    const DisplaySize desktop = gl.window().desktopMode();
    // The size is given explicitly, as for an exclusive mode, but it matches the desktop. No mode
    // change is needed then, so the window goes borderless and the exclusive width stays 0.
    gl.window().setFullscreen(true, desktop.width, desktop.height);
    EXPECT_EQ(gl.window().exclusiveWidth, 0);
    EXPECT_TRUE(log.contains("window: fullscreen at the desktop's")) << log.text();
    EXPECT_FALSE(log.contains("(exclusive"));
}

TEST(Window, GlErrorsReachTheLog) {
    test::GlContext gl;
    ASSERT_TRUE(gl.ok());
    test::LogCapture log;
    // The value is not a capability that glEnable accepts, so the driver raises an error. The log
    // is read straight afterwards, which means the report has to arrive during the call itself.
    glEnable(0x7FFF);
    EXPECT_TRUE(std::regex_search(log.text(), std::regex(R"(\[ERROR\] GL error 0x[0-9a-f]+ \(src 0x[0-9a-f]+\): .+\n)")))
        << log.text();
}

}  // namespace
}  // namespace vexa

namespace vexa {
namespace {

TEST(Window, ExclusiveModeAndTheRestoreFix) {
    unsetenv("VEXA_FULLSCREEN_DRYRUN");
    unsetenv("VEXA_RESTORE_FIX_OFF");
    test::GlContext gl;
    ASSERT_TRUE(gl.ok());
    Window& window = gl.window();
    test::LogCapture log;
    // Unlike the desktop's size, this one calls for a real mode change, and the window records it
    // in exclusiveWidth and exclusiveHeight.
    window.setFullscreen(true, 800, 600);
    ASSERT_EQ(window.exclusiveWidth, 800) << log.text();
    EXPECT_EQ(window.exclusiveHeight, 600);
    EXPECT_TRUE(std::regex_search(log.text(), std::regex(R"(window: fullscreen 800x600@\d+ \(exclusive\): window \d+x\d+ points, drawn at \d+x\d+, display \d+x\d+ points, \d+ dpi\n)")))
        << log.text();

    // A window event while the drawable is not the mode's size applies the mode again, at most
    // twice until the next restore event. The offscreen driver never comes back wrong by itself,
    // so the test pretends the mode in force was another.
    auto pretendWrongSize = [&](Uint8 what) {
        // The drawable is still 800 wide, so a recorded width of 900 looks like a mode that was
        // lost. It is set again for every event, so each one meets a mismatch.
        window.exclusiveWidth = 900;
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        event.window.windowID = SDL_GetWindowID(window.sdlWindow);
        SDL_PushEvent(&event);
        window.pumpEvents({});
    };
    const std::string fixLine = "window: back in fullscreen drawn at 800x600, not the mode's 900x600: the mode applied again";
    pretendWrongSize(SDL_WINDOWEVENT_SHOWN);
    pretendWrongSize(SDL_WINDOWEVENT_SHOWN);
    pretendWrongSize(SDL_WINDOWEVENT_SHOWN);
    // Three events with a mismatch give only two repairs. The limit stops an endless loop where
    // applying the mode brings new window events and the size never comes right.
    EXPECT_EQ(log.count(fixLine), 2u) << log.text();
    EXPECT_EQ(window.restoreFixes, 2);
    // A restore event starts the count afresh, so the mode is applied a third time.
    pretendWrongSize(SDL_WINDOWEVENT_RESTORED);
    EXPECT_EQ(log.count(fixLine), 3u);

    // The switch is set while the window is already open, so it has to be read when the event is
    // handled and not just at creation. The count then stays at 3 despite the mismatch.
    setenv("VEXA_RESTORE_FIX_OFF", "1", 1);
    pretendWrongSize(SDL_WINDOWEVENT_RESTORED);
    EXPECT_EQ(log.count(fixLine), 3u);
    unsetenv("VEXA_RESTORE_FIX_OFF");
}

}  // namespace
}  // namespace vexa

namespace vexa {
namespace {

TEST(Window, FullscreenStartWithAModeAppliesItOnceTheContextExists) {
    unsetenv("VEXA_FULLSCREEN_DRYRUN");
    test::LogCapture log;
    WindowParams params = test::testWindowParams();
    params.fullscreen = true;
    params.fullscreenWidth = 800;
    params.fullscreenHeight = 600;
    test::GlContext gl(params);
    ASSERT_TRUE(gl.ok());
    const std::string text = log.text();
    const size_t context = text.find("OpenGL ");
    const size_t mode = text.find("window: fullscreen 800x600@");
    ASSERT_NE(mode, std::string::npos) << text;
    // The order in the log stands for the order of the work: the context is created first and the
    // mode applied after it. A missing OpenGL line would give npos and fail here too.
    EXPECT_LT(context, mode);
    EXPECT_TRUE(log.contains("window: drawn at 800x600\n")) << text;
    EXPECT_EQ(gl.window().exclusiveWidth, 800);
    EXPECT_TRUE(gl.window().fullscreen);
    // A fullscreen start hides the pointer right away, without a toggle.
    EXPECT_EQ(gl.window().pointerShown, 0);
}

TEST(Window, ModesCanBeListedBeforeTheWindowExists) {
    // Listing modes needs only SDL's video subsystem. The window object below is never created on
    // screen, yet it can answer both questions.
    ASSERT_TRUE(Window::initVideo());
    const Window window;
    EXPECT_FALSE(window.displayModes().empty());
    EXPECT_GT(window.desktopMode().width, 0);
    // SDL counts the starts of a subsystem, so this gives back the one made by initVideo.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace vexa
