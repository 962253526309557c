// Window: the game's one SDL window and its main OpenGL core context, the event pump, full
// screen and the second contexts that other threads share objects through.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vexa {

// What create is given; built from AppConfig and Settings by the start-up.
struct WindowParams {
    std::string title;              // the edition's window title
    int32_t width = 1280;           // windowed size in points
    int32_t height = 960;
    bool fullscreen = false;        // after the run's overrides
    bool vsync = true;
    int32_t fullscreenWidth = 0;    // 0 or less: the desktop's size
    int32_t fullscreenHeight = 0;
    bool screenshotRun = false;     // "--screenshot" given: shown without activation, off-screen
};

// A desktop or display mode's size in pixels.
struct DisplaySize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const DisplaySize&) const = default;
};

// A context shared with the main one, for the thread that will use it. On the X11 road it is
// made current on the game's window; on EGL (SDL's offscreen driver) a window can be current on
// one thread only, so the context comes with a hidden 1x1 window of its own.
struct SharedContext {
    SDL_Window* window = nullptr;      // the window to make the context current on
    SDL_GLContext context = nullptr;   // null when the context could not be made
    bool ownsWindow = false;           // window was made for this context and goes with it

    explicit operator bool() const { return context != nullptr; }
    // On the thread that uses the context: make it current, and release it before the thread ends.
    bool makeCurrent() const;
    void release() const;
};

// A GL context version (major, minor).
struct GlVersion {
    int major = 0;
    int minor = 0;
    bool operator==(const GlVersion&) const = default;
};

// The core-profile versions create tries, in order; only 3.3 with VEXA_GL_33 set.
std::vector<GlVersion> glVersionsToTry();

// Largest and smallest window side create accepts from the settings.
constexpr int32_t kMaxWindowSide = 16384;

class Window {
public:
    using EventHook = std::function<void(const SDL_Event&)>;

    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Starts SDL, makes the window and the context, logs what it got. False on any failure
    // (logged); what was made stays here and is released by destroy.
    bool create(const WindowParams& params);
    // Deletes the context, then the window. Safe to call twice.
    void destroy();
    // Starts only SDL's video subsystem, so the first run can list modes before the window exists.
    static bool initVideo();

    DisplaySize desktopMode() const;
    // Each size once, largest first (width, then height).
    std::vector<DisplaySize> displayModes() const;
    // Puts fullscreen, modeWidth and modeHeight into effect.
    void applyMode();
    // The options page's display-mode choice.
    void setFullscreen(bool fullscreen, int width, int height);
    // Drains the event queue into hook (may be empty); false when a quit request came.
    // Alt+Enter toggles full screen and is not passed on.
    bool pumpEvents(const EventHook& hook);
    void swap();
    // Shows the pointer in a window and hides it in full screen; logs changes.
    void updatePointer();
    void refreshDrawableSize();
    // The window's size in points ({0, 0} without a window), and a new one.
    DisplaySize pointSize() const;
    void setPointSize(int width, int height);
    // The drawable size read from another thread (the loading screen's); refreshDrawableSize, the
    // one writer, stores it atomically.
    int32_t drawableWidthShared() const;
    int32_t drawableHeightShared() const;

    // A context sharing objects with the main one. Call on the thread whose current context is the
    // main one; the main context is current again afterwards. Delete it with
    // destroySharedContext on the main thread after the thread that used it has ended.
    SharedContext createSharedContext();
    void destroySharedContext(SharedContext& shared);

    // The GL debug callback installed by create (the GLDEBUGPROC signature).
    static void onGlDebugMessage(unsigned source, unsigned type, unsigned id, unsigned severity,
                                 int length, const char* message, const void* user);

    SDL_Window* sdlWindow = nullptr;   // null before create and after destroy
    int32_t pointerShown = -1;         // -1 before the first updatePointer, 0 hidden, 1 shown
    SDL_GLContext glContext = nullptr; // the main context
    int32_t drawableWidth = 0;         // GL drawable size in pixels, every frame's size
    int32_t drawableHeight = 0;
    bool fullscreen = false;           // the wanted full-screen state
    int32_t modeWidth = 0;             // wanted full-screen mode; 0 or less: the desktop's
    int32_t modeHeight = 0;
    int32_t exclusiveWidth = 0;        // exclusive mode in force, 0 when none
    int32_t exclusiveHeight = 0;
    int32_t restoreFixes = 0;          // mode re-applications since the last restore, at most 2
    GlVersion contextVersion;          // the version asked for when the context was made
    SDL_Rect windowedRect{};           // where the window stood before desktop full screen covered
    bool windowedKept = false;         // the display; set back when it leaves full screen

private:
    int displayIndex() const;
    void logDrawableChange(int32_t oldWidth, int32_t oldHeight);
    bool applyExclusive(int display);
    void applyRestoreFix();
    // Desktop full screen without a window manager to size the window leaves it where it stood:
    // the window is first moved over the whole display, and put back when it leaves full screen.
    void coverDisplay(int display);
    void restoreWindowed();
};

}  // namespace vexa
