/*
 * Opens the game's SDL window with an OpenGL core context, moves it between windowed, borderless
 * and exclusive full screen, and pumps its events. The wanted state lives in fields that create,
 * setFullscreen and Alt+Enter write before they call applyMode, which tries an exclusive mode and
 * falls back to covering the desktop. refreshDrawableSize keeps the pixel size current for drawing
 * and for a second thread. pumpEvents watches that size and has an exclusive mode applied again
 * when it comes back wrong. Shared contexts are not tracked here, so their holder must hand them
 * back.
 */
#include "core/window/window.h"

#include <GL/glew.h>

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "core/settings/settings.h"
#include "platform/heap_warmer.h"
#include "platform/malloc_tuning.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace vexa {
namespace {

// In a dry run applyMode logs what it would do and leaves the window as it is.
bool dryRun() { return envSet("VEXA_FULLSCREEN_DRYRUN"); }

// EGL binds a window's surface on one thread at a time; GLX lets a second context share it.
bool sharedContextsNeedOwnWindow() {
    const char* driver = SDL_GetCurrentVideoDriver();
    // A null name means no video driver is running; that counts as needing an own window, the
    // choice that works without sharing a surface.
    return !driver || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "windows") != 0);
}

// Settings sizes outside 1..16384 would fail (or give a sliver of) a window on every start.
void clampWindowSize(int32_t& width, int32_t& height) {
    // One bad side replaces both: 0x900 becomes the default width and height, not a mix of the
    // two.
    if (width >= 1 && width <= kMaxWindowSide && height >= 1 && height <= kMaxWindowSide) {
        return;
    }
    const Settings defaults;
    logWarn("window: size {}x{} out of range (1..{}): using {}x{}", width, height, kMaxWindowSide,
            defaults.windowWidth, defaults.windowHeight);
    width = defaults.windowWidth;
    height = defaults.windowHeight;
}

std::string formatModes(const std::vector<DisplaySize>& modes) {
    std::string text;
    for (size_t i = 0; i < modes.size(); ++i) {
        text += formatString("{}{}x{}", i == 0 ? "" : ", ", modes[i].width, modes[i].height);
    }
    return text;
}

DisplaySize desktopOf(int display) {
    SDL_DisplayMode mode{};
    // On failure the size is 0x0, which equals no mode applyMode could ask for.
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0) {
        return {};
    }
    return {mode.w, mode.h};
}

// A screenshot run's window stands right of every display, at the top of the highest one.
void offscreenPosition(int& x, int& y) {
    // Both start at 0, so the result holds even when no display can be read. Displays spanning 0
    // to 1920 and 1920 to 4480 give x = 4680; one standing above the main display makes top
    // negative.
    int right = 0;
    int top = 0;
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(i, &bounds) == 0) {
            right = std::max(right, bounds.x + bounds.w);
            top = std::min(top, bounds.y);
        }
    }
    x = right + 200;
    y = top;
}

// Once per process, before the first context, so the driver's allocations find the tuned heap.
void tuneHeapForDriver() {
    // The static's initializer gives the once-per-process guarantee; later calls skip the lambda
    // whether it succeeded or not.
    static const bool tuned = [] {
        const HeapTuning tuning = keepFreedMemory();
        if (tuning.trimThreshold == 0) {
            logWarn("window: the heap keeps its default trimming");
            return false;
        }
        logInfo("window: the heap keeps {} MiB of freed memory and grows by {} MiB", tuning.trimThreshold >> 20,
                tuning.topPad >> 20);
        return true;
    }();
    (void)tuned;
}

// The heap the driver's first shader compile fills (heap_warmer.h), warmed once per process while
// the context is made. Not earlier: while the window system maps the driver's libraries a
// helper's page faults hold the main thread up about as long as they take. 12 MiB covers the
// built-in function library with the loader's context and the pipeline's programs; on the
// software renderer it brings "ClassicPipeline ready" from about 13 to 6 ms after the GL line.
size_t heapToWarm() {
    constexpr size_t kDriverHeapBytes = size_t(12) << 20;
    static bool warmed = false;
    // A second window in the same process gets 0, as the heap has been warmed by then.
    if (warmed) {
        return 0;
    }
    warmed = true;
    return kDriverHeapBytes;
}

bool createContext(SDL_Window* window, SDL_GLContext& context, GlVersion& version) {
    // The attributes of the version that worked stay set in SDL, so createSharedContext later asks
    // for the same version without naming it.
    for (const GlVersion& v : glVersionsToTry()) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, v.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, v.minor);
        context = SDL_GL_CreateContext(window);
        if (context) {
            version = v;
            return true;
        }
    }
    return false;
}

// On EGL glewInit reports GLEW_ERROR_NO_GLX_DISPLAY after loading every GL entry point; that
// is a success as long as GL 3.3 is there.
bool startGlew() {
    // Must be set before glewInit, which otherwise may leave out entry points on a core context.
    // The glGetError after it drops the error glewInit can leave behind, so it isn't blamed on
    // later code.
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    glGetError();
    if (result == GLEW_OK || (result == GLEW_ERROR_NO_GLX_DISPLAY && GLEW_VERSION_3_3)) {
        return true;
    }
    logError("glewInit failed: {}", reinterpret_cast<const char*>(glewGetErrorString(result)));
    return false;
}

void installDebugOutput() {
    GLDEBUGPROC callback = &Window::onGlDebugMessage;
    if (GLEW_KHR_debug && glDebugMessageCallback) {
        glEnable(GL_DEBUG_OUTPUT);
        // Synchronous output runs the callback inside the GL call that caused the message, so a
        // breakpoint there shows the caller. The ARB extension has no GL_DEBUG_OUTPUT switch,
        // hence one enable fewer in its branch.
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        glDebugMessageCallback(callback, nullptr);
    } else if (GLEW_ARB_debug_output && glDebugMessageCallbackARB) {
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        glDebugMessageCallbackARB(callback, nullptr);
    }
}

const char* glText(GLenum name) {
    const GLubyte* text = glGetString(name);
    // glGetString returns null on an error, and the log line needs a string.
    return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

std::vector<GlVersion> glVersionsToTry() {
    if (envSet("VEXA_GL_33")) {
        return {{3, 3}};
    }
    // Newest first, because createContext stops at the first version the driver accepts; 3.3 is
    // the least the game runs on.
    return {{4, 6}, {4, 5}, {4, 3}, {3, 3}};
}

bool SharedContext::makeCurrent() const { return SDL_GL_MakeCurrent(window, context) == 0; }

// A null context detaches whatever is current on the calling thread, so this has to run on the
// thread that called makeCurrent.
void SharedContext::release() const { SDL_GL_MakeCurrent(window, nullptr); }

Window::~Window() { destroy(); }

bool Window::initVideo() {
    // SDL reads these hints when the video subsystem starts, so they come before the init call.
    // create sets them too, for a start that skipped this method.
    SDL_SetHint("SDL_WINDOWS_DPI_AWARENESS", "permonitorv2");
    SDL_SetHint("SDL_WINDOWS_DPI_SCALING", "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logError("SDL_InitSubSystem(video) failed: {}", SDL_GetError());
        return false;
    }
    return true;
}

bool Window::create(const WindowParams& params) {
    SDL_SetHint("SDL_WINDOWS_DPI_AWARENESS", "permonitorv2");
    SDL_SetHint("SDL_WINDOWS_DPI_SCALING", "1");
    if (params.screenshotRun) {
        SDL_SetHint("SDL_WINDOW_NO_ACTIVATION_WHEN_SHOWN", "1");
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        logError("SDL_Init failed: {}", SDL_GetError());
        return false;
    }
    // The framebuffer attributes have to be set before SDL_CreateWindow, which chooses the
    // window's pixel format from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 0);

    // A mode counts only with both sides given; full screen with 1920x0 means the desktop's size.
    const bool modeGiven = params.fullscreen && params.fullscreenWidth >= 1 && params.fullscreenHeight >= 1;
    const bool dry = dryRun();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (params.fullscreen && !dry) {
        // With a mode given the window stays hidden until the context exists and applyMode has
        // switched it, so it isn't seen at its windowed size first.
        flags |= modeGiven ? SDL_WINDOW_HIDDEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    const bool screenshotWindow = params.screenshotRun && !params.fullscreen;
    if (screenshotWindow) {
        flags |= SDL_WINDOW_HIDDEN;
        if (!envSet("VEXA_WINDOW_ONSCREEN")) {
            offscreenPosition(x, y);
        }
    }
    int32_t width = params.width;
    int32_t height = params.height;
    clampWindowSize(width, height);
    // A start in desktop full screen makes the window over the whole display, so that the
    // picture fills it even where nothing else sizes the window; the settings' size is where
    // it goes when it leaves full screen.
    const bool desktopStart = params.fullscreen && !modeGiven && !dry;
    SDL_Rect bounds{};
    if (desktopStart && SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
        // Centres the windowed size on the display for later: 1280x960 on a 1920x1080 display at
        // 0,0 is kept as 320,60. restoreWindowed uses it, since the window itself never had that
        // size.
        windowedRect = SDL_Rect{bounds.x + (bounds.w - width) / 2, bounds.y + (bounds.h - height) / 2, width, height};
        windowedKept = true;
        x = bounds.x;
        y = bounds.y;
        width = bounds.w;
        height = bounds.h;
    }
    sdlWindow = SDL_CreateWindow(params.title.c_str(), x, y, width, height, flags);
    if (!sdlWindow) {
        logError("SDL_CreateWindow failed: {}", SDL_GetError());
        return false;
    }
    if (screenshotWindow) {
        // Linux has no bottom-of-the-stack placement through SDL: the window is shown
        // without activation (the hint above), off-screen unless asked otherwise.
        SDL_ShowWindow(sdlWindow);
    }
    // applyMode works from these three fields, so they are filled before it is called below.
    fullscreen = params.fullscreen;
    modeWidth = params.fullscreenWidth;
    modeHeight = params.fullscreenHeight;
    const DisplaySize desktop = desktopMode();
    logInfo("window: display {}x{}, modes {}", desktop.width, desktop.height, formatModes(displayModes()));

    tuneHeapForDriver();
    HeapWarmer warmer(heapToWarm());
    if (!createContext(sdlWindow, glContext, contextVersion)) {
        logError("OpenGL 3.3 core context not available: {}", SDL_GetError());
        return false;
    }
    if (!startGlew()) {
        return false;
    }
    // The warmer spans both context creation and glewInit, and is ended before the rest of the
    // set-up.
    warmer.finish();
    // The swap interval belongs to the current context, so it can't be set before createContext.
    SDL_GL_SetSwapInterval(params.vsync ? 1 : 0);
    installDebugOutput();
    logInfo("OpenGL {} | {} | GLSL {}", glText(GL_VERSION), glText(GL_RENDERER), glText(GL_SHADING_LANGUAGE_VERSION));

    // Desktop full screen was already entered through the creation flag; only a given mode, or the
    // dry run's log line, still needs applyMode.
    if (fullscreen && (modeGiven || dry)) {
        applyMode();
        SDL_ShowWindow(sdlWindow);
        // Lets the size change from showing the window arrive before the drawable size is read.
        SDL_PumpEvents();
        refreshDrawableSize();
        if (modeGiven && !dry) {
            logInfo("window: drawn at {}x{}", drawableWidth, drawableHeight);
        }
    }
    refreshDrawableSize();
    if (fullscreen && !modeGiven && !dry) {
        logInfo("window: fullscreen at the desktop's {}x{} (borderless)", drawableWidth, drawableHeight);
    }
    updatePointer();
    return true;
}

// The context goes before the window it was made on. The null checks and resets make a second
// call, such as the destructor's after an explicit destroy, do nothing.
void Window::destroy() {
    if (glContext) {
        SDL_GL_DeleteContext(glContext);
        glContext = nullptr;
    }
    if (sdlWindow) {
        SDL_DestroyWindow(sdlWindow);
        sdlWindow = nullptr;
    }
}

int Window::displayIndex() const {
    if (!sdlWindow) {
        return 0;
    }
    // SDL returns a negative index on error; that falls back to the first display, as does having
    // no window yet.
    return std::max(SDL_GetWindowDisplayIndex(sdlWindow), 0);
}

DisplaySize Window::desktopMode() const { return desktopOf(displayIndex()); }

std::vector<DisplaySize> Window::displayModes() const {
    const int display = displayIndex();
    std::vector<DisplaySize> modes;
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display, i, &mode) != 0) {
            continue;
        }
        const DisplaySize size{mode.w, mode.h};
        // SDL lists a size once per refresh rate and pixel format, so 1920x1080 at 60 and at 144
        // Hz would otherwise show twice. If the count fails it is negative, and the list stays
        // empty.
        if (std::find(modes.begin(), modes.end(), size) == modes.end()) {
            modes.push_back(size);
        }
    }
    std::stable_sort(modes.begin(), modes.end(), [](const DisplaySize& a, const DisplaySize& b) {
        // Gives an order like 2560x1440, 1920x1200, 1920x1080.
        return a.width != b.width ? a.width > b.width : a.height > b.height;
    });
    return modes;
}

void Window::applyMode() {
    const int display = displayIndex();
    const DisplaySize desktop = desktopOf(display);
    // Asking for the desktop's own size counts as borderless: on a 1920x1080 desktop, 1280x720 is
    // exclusive and 1920x1080 is not.
    const bool exclusive = fullscreen && modeWidth >= 1 && modeHeight >= 1 &&
                           !(modeWidth == desktop.width && modeHeight == desktop.height);
    if (dryRun()) {
        if (!fullscreen) {
            logInfo("window: windowed (dry run)");
        } else if (exclusive) {
            logInfo("window: fullscreen {}x{} (exclusive; dry run: not switched)", modeWidth, modeHeight);
        } else {
            logInfo("window: fullscreen at the desktop's {}x{} (borderless; dry run: not switched)",
                    desktop.width, desktop.height);
        }
        refreshDrawableSize();
        return;
    }
    // Cleared before any switch, so that only a successful applyExclusive leaves a size here.
    // While it is 0, applyRestoreFix does nothing.
    exclusiveWidth = 0;
    exclusiveHeight = 0;
    if (!sdlWindow) {
        return;
    }
    if (!fullscreen) {
        // Full screen ends first, so that the kept size and position go to an ordinary window.
        SDL_SetWindowFullscreen(sdlWindow, 0);
        restoreWindowed();
        refreshDrawableSize();
        logInfo("window: windowed, {}x{}", drawableWidth, drawableHeight);
        return;
    }
    // SDL ignores a request for the full-screen state the window already has. Leaving it first
    // makes the switch real when one exclusive mode replaces another, or when applyRestoreFix
    // applies the same one again.
    if (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(sdlWindow, 0);
        SDL_PumpEvents();
    }
    // A refused exclusive mode falls through to borderless. modeWidth and modeHeight keep the
    // wish, so the next call tries it again.
    if (exclusive && applyExclusive(display)) {
        return;
    }
    coverDisplay(display);
    SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
    refreshDrawableSize();
    logInfo("window: fullscreen at the desktop's {}x{} (borderless)", drawableWidth, drawableHeight);
}

void Window::coverDisplay(int display) {
    SDL_Rect bounds{};
    // Without usable bounds the window stays put and no rectangle is kept; applyMode still asks
    // for full screen afterwards.
    if (SDL_GetDisplayBounds(display, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
        return;
    }
    if (!(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN)) {
        SDL_GetWindowPosition(sdlWindow, &windowedRect.x, &windowedRect.y);
        SDL_GetWindowSize(sdlWindow, &windowedRect.w, &windowedRect.h);
        windowedKept = true;
    }
    SDL_SetWindowPosition(sdlWindow, bounds.x, bounds.y);
    SDL_SetWindowSize(sdlWindow, bounds.w, bounds.h);
}

void Window::restoreWindowed() {
    if (!windowedKept) {
        return;
    }
    // The rectangle is used up once, so a later call while windowed doesn't undo the player's own
    // moving and resizing.
    windowedKept = false;
    SDL_SetWindowSize(sdlWindow, windowedRect.w, windowedRect.h);
    SDL_SetWindowPosition(sdlWindow, windowedRect.x, windowedRect.y);
}

bool Window::applyExclusive(int display) {
    SDL_DisplayMode wanted{};
    wanted.w = modeWidth;
    wanted.h = modeHeight;
    SDL_DisplayMode found{};
    // SDL looks for the closest mode that is no smaller than the wish: 1300x700, with 1920x1080
    // and 1280x720 on offer, gives 1920x1080. It returns null when every mode is too small.
    // Refresh rate and format are left at 0, which means the desktop's.
    if (!SDL_GetClosestDisplayMode(display, &wanted, &found) || SDL_SetWindowDisplayMode(sdlWindow, &found) != 0 ||
        SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN) != 0) {
        logWarn("window: no fullscreen mode {}x{} ({}): the desktop's instead", modeWidth, modeHeight, SDL_GetError());
        return false;
    }
    // The mode found is recorded, not the one asked for, because applyRestoreFix compares the
    // drawable size with it.
    exclusiveWidth = found.w;
    exclusiveHeight = found.h;
    SDL_PumpEvents();
    refreshDrawableSize();
    // During create the window is still hidden, so its measures are not worth logging yet; create
    // logs the drawn size once it is shown.
    if (!(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_SHOWN)) {
        logInfo("window: fullscreen {}x{}@{} (exclusive)", found.w, found.h, found.refresh_rate);
        return true;
    }
    int pointsWidth = 0;
    int pointsHeight = 0;
    SDL_GetWindowSize(sdlWindow, &pointsWidth, &pointsHeight);
    SDL_Rect bounds{};
    SDL_GetDisplayBounds(display, &bounds);
    float dpi = 0.0f;
    if (SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0) {
        dpi = 0.0f;
    }
    logInfo("window: fullscreen {}x{}@{} (exclusive): window {}x{} points, drawn at {}x{}, display {}x{} points, "
            "{:.0f} dpi",
            found.w, found.h, found.refresh_rate, pointsWidth, pointsHeight, drawableWidth, drawableHeight, bounds.w,
            bounds.h, dpi);
    // A mismatch is only a warning and the switch still counts as done; applyRestoreFix may
    // correct it on a later pump.
    if (drawableWidth != found.w || drawableHeight != found.h) {
        logWarn("window: drawn at {}x{}, not the mode's {}x{}", drawableWidth, drawableHeight, found.w, found.h);
    }
    return true;
}

void Window::setFullscreen(bool wantFullscreen, int width, int height) {
    fullscreen = wantFullscreen;
    // Going windowed keeps the last full-screen mode, so Alt+Enter returns to it.
    if (wantFullscreen) {
        modeWidth = width;
        modeHeight = height;
    }
    applyMode();
    updatePointer();
}

bool Window::pumpEvents(const EventHook& hook) {
    const int32_t oldWidth = drawableWidth;
    const int32_t oldHeight = drawableHeight;
    bool result = true;
    bool windowEvent = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            // The loop goes on after a quit request, so the hook still receives this event and the
            // rest of the queue.
            result = false;
        } else if (event.type == SDL_WINDOWEVENT) {
            const Uint8 what = event.window.event;
            if (what == SDL_WINDOWEVENT_RESTORED) {
                // A fresh restore allows two new attempts in applyRestoreFix.
                restoreFixes = 0;
            }
            if (what == SDL_WINDOWEVENT_RESTORED || what == SDL_WINDOWEVENT_SHOWN ||
                what == SDL_WINDOWEVENT_SIZE_CHANGED || what == SDL_WINDOWEVENT_FOCUS_GAINED ||
                what == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
                // Refreshed before the hook runs, so that it sees the new size and not the one
                // from before the event.
                refreshDrawableSize();
                windowEvent = true;
            }
        } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_RETURN &&
                   (event.key.keysym.mod & KMOD_ALT)) {
            // The event's own modifiers, not the keyboard state: pushed events carry them too.
            fullscreen = !fullscreen;
            applyMode();
            updatePointer();
            continue;
        }
        if (hook) {
            hook(event);
        }
    }
    // Catches a size change that came without one of the events above. The comparison is with the
    // size on entry, so several changes in one pump give one log line.
    refreshDrawableSize();
    const bool changed = drawableWidth != oldWidth || drawableHeight != oldHeight;
    if (changed) {
        logInfo("window: drawn at {}x{} now (was {}x{})", drawableWidth, drawableHeight, oldWidth, oldHeight);
    }
    if (changed || windowEvent) {
        applyRestoreFix();
    }
    return result;
}

// After a restore, some drivers bring an exclusive window back at the wrong size.
void Window::applyRestoreFix() {
    if (!sdlWindow || exclusiveWidth <= 0 || !fullscreen || envSet("VEXA_RESTORE_FIX_OFF")) {
        return;
    }
    const Uint32 flags = SDL_GetWindowFlags(sdlWindow);
    // A hidden or minimized window has no meaningful drawn size to compare, so nothing is tried
    // until it is visible again.
    if (!(flags & SDL_WINDOW_FULLSCREEN) || (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))) {
        return;
    }
    // The cap matters because applying the mode causes window events that lead back here on the
    // next pump; a driver that never gets the size right would otherwise switch modes without end.
    if ((drawableWidth == exclusiveWidth && drawableHeight == exclusiveHeight) || restoreFixes >= 2) {
        return;
    }
    ++restoreFixes;
    logWarn("window: back in fullscreen drawn at {}x{}, not the mode's {}x{}: the mode applied again", drawableWidth,
            drawableHeight, exclusiveWidth, exclusiveHeight);
    applyMode();
}

void Window::swap() { SDL_GL_SwapWindow(sdlWindow); }

void Window::updatePointer() {
    if (!sdlWindow) {
        return;
    }
    SDL_ShowCursor(fullscreen ? SDL_DISABLE : SDL_ENABLE);
    // Asks SDL for the real state instead of assuming the call worked. A pointer shown at the
    // first call is the normal case and isn't logged; one hidden at the first call is.
    const int32_t shown = SDL_ShowCursor(SDL_QUERY) == 1 ? 1 : 0;
    if (shown != pointerShown && !(pointerShown == -1 && shown == 1)) {
        logInfo("window: mouse pointer {}", shown ? "shown" : "hidden (fullscreen)");
    }
    pointerShown = shown;
}

DisplaySize Window::pointSize() const {
    DisplaySize size{0, 0};
    if (sdlWindow != nullptr) {
        SDL_GetWindowSize(sdlWindow, &size.width, &size.height);
    }
    return size;
}

void Window::setPointSize(int width, int height) {
    if (sdlWindow != nullptr) {
        SDL_SetWindowSize(sdlWindow, width, height);
    }
}

void Window::refreshDrawableSize() {
    if (!sdlWindow) {
        return;
    }
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(sdlWindow, &width, &height);
    // A size of zero, as a minimized window can report, is ignored and the last good size stays in
    // force.
    if (width > 0 && height > 0) {
        // Stored atomically: the loading screen's thread reads the size while the main thread runs.
        std::atomic_ref<int32_t>(drawableWidth).store(width);
        std::atomic_ref<int32_t>(drawableHeight).store(height);
    }
}

int32_t Window::drawableWidthShared() const {
    // std::atomic_ref needs a non-const object, hence the cast, though this only reads. Width and
    // height are loaded separately, so during a resize a reader can get one old and one new side.
    return std::atomic_ref<int32_t>(const_cast<int32_t&>(drawableWidth)).load();
}

int32_t Window::drawableHeightShared() const {
    return std::atomic_ref<int32_t>(const_cast<int32_t&>(drawableHeight)).load();
}

SharedContext Window::createSharedContext() {
    SharedContext shared;
    shared.window = sdlWindow;
    if (sharedContextsNeedOwnWindow()) {
        shared.window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!shared.window) {
            return {};
        }
        shared.ownsWindow = true;
    }
    // Sharing takes the calling thread's current context as its source, and SDL_GL_CreateContext
    // makes the new one current. The old pair is remembered here and put back below.
    SDL_Window* currentWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext current = SDL_GL_GetCurrentContext();
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    shared.context = SDL_GL_CreateContext(shared.window);
    // Switched off again, or a context made later would share as well.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    SDL_GL_MakeCurrent(currentWindow ? currentWindow : sdlWindow, current);
    // When the game's window was used there is nothing to clean up, and the result goes back with
    // a null context, which tests false.
    if (!shared.context && shared.ownsWindow) {
        // Keep SDL's error text for the caller's log line across the window's destruction.
        const std::string error = SDL_GetError();
        SDL_DestroyWindow(shared.window);
        SDL_SetError("%s", error.c_str());
        return {};
    }
    return shared;
}

void Window::destroySharedContext(SharedContext& shared) {
    if (shared.context) {
        SDL_GL_DeleteContext(shared.context);
    }
    // ownsWindow keeps the game's window alive when the context was made on it. The reset
    // afterwards turns a second call into a no-op.
    if (shared.ownsWindow && shared.window) {
        SDL_DestroyWindow(shared.window);
    }
    shared = {};
}

void Window::onGlDebugMessage(unsigned source, unsigned type, unsigned id, unsigned severity, int length,
                              const char* message, const void* /*user*/) {
    if (severity == GL_DEBUG_SEVERITY_NOTIFICATION) {
        return;
    }
    // A negative length means the text ends at its null character; otherwise exactly that many
    // characters are taken.
    const std::string text = length >= 0 ? std::string(message, static_cast<size_t>(length)) : std::string(message);
    if (type == GL_DEBUG_TYPE_ERROR) {
        // The suffix would name the current render pass; nothing publishes one, so it stays empty.
        logError("GL error {:#x} (src {:#x}): {}{}", id, source, text, "");
    } else {
        logDebug("GL {:#x}/{:#x}: {}", type, id, text);
    }
}

}  // namespace vexa
