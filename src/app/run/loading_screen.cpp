/*
 * Draws the loading page on a thread of its own, with a second GL context sharing the main one's
 * objects, while the main thread loads. start picks a mode and launches the thread; setProgress,
 * the prompt and the custom page reach it through shared members that each frame reads. Either
 * both threads use the GPU at once, or they take turns through gpuMutex_, the main thread
 * bracketing its GPU work with pause and resume. end closes an open turn, lets a last frame be
 * drawn, joins the thread and resets the page's state, so the screen can start again.
 */
#include "app/run/loading_screen.h"
#include "core/base/env_switch.h"

#include "core/base/log.h"
#include "app/run/loading_shots.h"
#include "render/draw_2d.h"
#include "gl/program.h"
#include "render/pipeline/render_pipeline.h"
#include "render/render_world.h"
#include "platform/crash_signals.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace vexa {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::nanoseconds kFramePeriod{16667000};  // one page frame, about 60 per second
constexpr double kSlowFrameMs = 80.0;                       // frames further apart crawl
constexpr int32_t kSlowFramesForTurns = 8;                  // that many in a row switch turns on
constexpr auto kResumeWait = std::chrono::milliseconds(100);

double msSince(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// VEXA_LOADING_TURNS: 0 never in turns, 1 always, -1 automatic.
int loadingTurnsSetting() {
    static EnvSwitch turns("VEXA_LOADING_TURNS");
    // Only the first character counts: "10" means 1, while "on" or an empty value means automatic.
    const std::optional<std::string> value = turns.value();
    if (value && !value->empty() && (*value)[0] == '0') {
        return 0;
    }
    if (value && !value->empty() && (*value)[0] == '1') {
        return 1;
    }
    return -1;
}

// AMD's driver crawls with two contexts at work from the start. Asked once, on the main thread.
bool amdDriver() {
    static const bool amd = [] {
        // The first call needs a current GL context. A null vendor string counts as another
        // driver.
        const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
        const std::string text = vendor != nullptr ? vendor : "";
        return text.find("ATI") != std::string::npos || text.find("AMD") != std::string::npos ||
               text.find("Advanced Micro Devices") != std::string::npos;
    }();
    return amd;
}

// Atomic because the page's thread sets it and the main thread reads it when a screen starts.
std::atomic<bool> framesCrawled{false};  // a screen switched itself to turns: later ones start so
bool modeLogged = false;                 // the mode line is logged once per run

bool threadSwitchedOff() {
    // Unset, empty or starting with '0' leaves the thread on; any other value switches it off.
    const char* value = std::getenv("VEXA_LOADING_THREAD_OFF");
    return value != nullptr && value[0] != '\0' && value[0] != '0';
}

}  // namespace

// What one page frame hands to the next. It lives on the stack of drawFrames and belongs to the
// page's thread alone, so it needs no lock.
struct LoadingScreen::Frame {
    Clock::time_point startTime;
    Clock::time_point lastFrame;
    float shown = 0.0f;                             // the bar's displayed progress
    bool drawn = false;                             // a frame was drawn since the start
    std::optional<Clock::time_point> promptStart;   // the prompt clock
    std::optional<Clock::time_point> pageStart;     // the custom page's clock
    Clock::time_point now;
    LoadingShots shots;
    std::string loggedPercent;                      // the last progress the debug line gave
};

void LoadingScreen::forgetEarlierScreens() {
    framesCrawled = false;
    modeLogged = false;
}

LoadingScreen::LoadingScreen(Window* window, ShotWriter writeShot)
    : window_(window), writeShot_(std::move(writeShot)) {}

LoadingScreen::~LoadingScreen() {
    // The thread must be joined before its context is destroyed.
    end();
    if (context_) {
        window_->destroySharedContext(context_);
    }
}

void LoadingScreen::setProgress(float progress, int32_t chapter) {
    chapter_ = chapter;
    // Only an exact 0 moves the bar back, which begins a new load. Otherwise progress never falls:
    // 0.6 followed by 0.4 stays 0.6, and 1.3 is cut to 1.
    if (progress == 0.0f) {
        progress_ = 0.0f;
    } else {
        progress_ = std::max(progress_.load(), std::min(progress, 1.0f));
    }
}

void LoadingScreen::showCustomPage(CustomPage page) {
    if (customPageOn_) {
        return;  // the thread may be calling the page in force
    }
    // Stored before the flag is raised, since the thread touches the page only after seeing the
    // flag. It stays in force until end clears both after the join.
    customPage_ = std::move(page);
    customPageOn_ = true;
}

bool LoadingScreen::contextReady() {
    if (context_) {
        return true;
    }
    const Clock::time_point begin = Clock::now();
    context_ = window_->createSharedContext();
    if (!context_) {
        logWarn("loading screen: no second GL context ({}): none drawn", SDL_GetError());
        // Later starts return at once instead of asking for a context again.
        disabled_ = true;
        return false;
    }
    logInfo("loading screen: its GL context in {:.0f} ms", msSince(begin, Clock::now()));
    return true;
}

void LoadingScreen::chooseMode() {
    const int setting = loadingTurnsSetting();
    const bool amd = amdDriver();
    // The setting wins over everything; left automatic, AMD's driver or an earlier screen that
    // crawled starts in turns.
    turns_ = setting == 1 || (setting == -1 && (amd || framesCrawled));
    // Frames are timed only when a switch is still possible: with the setting at 0 or 1, or turns
    // already on, there is nothing to decide.
    autoTurns_ = setting == -1 && !turns_;
    slowFrames_ = 0;
    if (modeLogged) {
        return;
    }
    modeLogged = true;
    const char* mode = setting == 0   ? "drawn with the load's GPU work (VEXA_LOADING_TURNS=0)"
                       : setting == 1 ? "the GPU in turns with the load (VEXA_LOADING_TURNS=1)"
                       : amd          ? "the GPU in turns with the load (AMD's driver)"
                                      : "drawn with the load's GPU work, in turns if its frames crawl";
    logInfo("loading screen: {}", mode);
}

void LoadingScreen::start(const LoadingPage& page) {
    if (running() || disabled_ || page.pipeline == nullptr) {
        return;
    }
    if (threadSwitchedOff()) {
        logInfo("loading screen: off (VEXA_LOADING_THREAD_OFF)");
        disabled_ = true;
        return;
    }
    if (!contextReady()) {
        return;
    }
    page.pipeline->beforeLoadingScreen();
    // Sends the main context's commands on, those of beforeLoadingScreen included, so the second
    // context can rely on the shared objects they make.
    glFlush();
    // The mode and the counters must be settled before the thread exists, because it reads and
    // changes them.
    chooseMode();
    framesDrawn_ = 0;
    turnsTaken_ = 0;
    turnsMs_ = 0.0;
    longestTurnMs_ = 0.0;
    stopRequested_ = false;
    // On EGL a window is current on one thread only: the main context moves to the second
    // context's own hidden window while the page's thread draws on the game's window.
    if (context_.ownsWindow) {
        SDL_GL_MakeCurrent(context_.window, window_->glContext);
        mainMoved_ = true;
    }
    try {
        // The thread gets its own copy of the page, so the caller's may go. The pipeline, font and
        // texture it points to must last until end.
        thread_ = std::thread(&LoadingScreen::threadMain, this, page);
    } catch (...) {
        if (mainMoved_) {
            SDL_GL_MakeCurrent(window_->sdlWindow, window_->glContext);
            mainMoved_ = false;
        }
        throw;
    }
}

void LoadingScreen::pause() {
    // A second pause within a turn does nothing, as locking the mutex twice from one thread is not
    // allowed. The first resume therefore ends the turn, however many pauses came before.
    if (!running() || !turns_ || mainHolds_) {
        return;
    }
    // A mutex is not fair: a page frame slower than the frame period would lock again at once and
    // could keep the main thread out for good, so the thread stands back while it waits.
    {
        std::lock_guard<std::mutex> lock(countMutex_);
        mainWaiting_ = true;
    }
    gpuMutex_.lock();
    {
        std::lock_guard<std::mutex> lock(countMutex_);
        mainWaiting_ = false;
    }
    // Wakes a thread that stood back. It goes on to gpuMutex_ and blocks there until resume.
    mainTookGpu_.notify_all();
    mainHolds_ = true;
    turnStart_ = Clock::now();
}

void LoadingScreen::resume() {
    if (!mainHolds_) {
        return;
    }
    // Hands the load's commands to the driver before the page's context takes its turn.
    glFlush();
    ++turnsTaken_;
    const double turnMs = msSince(turnStart_, Clock::now());
    turnsMs_ += turnMs;
    longestTurnMs_ = std::max(longestTurnMs_, turnMs);
    mainHolds_ = false;
    // Both values are read while the mutex is still held. After the unlock the thread could finish
    // its frame first, and the wait below would then look for one more.
    const bool waiting = threadWaiting_;
    const uint64_t noted = framesDrawn_;
    gpuMutex_.unlock();
    if (waiting) {
        std::unique_lock<std::mutex> lock(countMutex_);
        // Gives the waiting thread time for one frame before the main thread can take the GPU
        // again. The limit of 100 ms keeps a stuck frame from holding up the load.
        frameDrawn_.wait_for(lock, kResumeWait, [&] { return framesDrawn_ != noted; });
    }
}

void LoadingScreen::end() {
    if (!running()) {
        return;
    }
    // A turn left open would keep the thread from its last frame.
    resume();
    stopRequested_ = true;
    thread_.join();
    if (mainMoved_) {
        SDL_GL_MakeCurrent(window_->sdlWindow, window_->glContext);
        mainMoved_ = false;
    }
    if (turnsTaken_ == 0) {
        logInfo("loading screen: {} frames drawn with the load's GPU work", framesDrawn_.load());
    } else {
        logInfo("loading screen: {} frames drawn, the load's GPU work in {} turns between them ({:.0f} ms, the "
                "longest {:.0f} ms)",
                framesDrawn_.load(), turnsTaken_, turnsMs_, longestTurnMs_);
    }
    // Reset only after the join, so the last frame still shows the final progress and no page is
    // dropped while being drawn.
    progress_ = 0.0f;
    promptShown_ = false;
    customPageOn_ = false;
    customPage_ = nullptr;
}

void LoadingScreen::threadMain(LoadingPage page) {
    const ThreadCrashStack crashStack;  // a fault while drawing the page is still reported
    if (SDL_GL_MakeCurrent(window_->sdlWindow, context_.context) != 0) {
        logWarn("loading screen: its GL context cannot be made current ({}): none drawn", SDL_GetError());
        return;
    }
    // The swap interval applies to the current context, so it has to follow the call above.
    SDL_GL_SetSwapInterval(page.vsync ? 1 : 0);
    if (page.pipeline->beginLoadingScreen()) {
        drawFrames(page);
        page.pipeline->endLoadingScreen();
    }
    // Waits until the GPU is done with the page, so none of its work is pending when the main
    // thread goes on.
    glFinish();
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        logError("loading screen: GL error {:#x}", error);
    }
    const int built = gl::programsBuiltOnThisThread();
    if (built != 0) {
        logError("loading screen: {} GL program(s) built on its thread (AMD's older drivers crash there)", built);
    }
    // Lets go of the context, so that end can bind the window to the main context and the
    // destructor can destroy this one.
    SDL_GL_MakeCurrent(window_->sdlWindow, nullptr);
}

void LoadingScreen::drawFrames(const LoadingPage& page) {
    // The page has a world of its own, so the game's is not touched from this thread.
    render::RenderWorld world;
    Frame frame;
    frame.startTime = Clock::now();
    frame.lastFrame = frame.startTime;
    const auto delay = std::chrono::duration<double, std::milli>(page.delayMs);
    while (true) {
        // Read once per pass: the pass that sees the stop draws with the final progress and then
        // leaves.
        const bool stop = stopRequested_;
        frame.now = Clock::now();
        // A load shorter than the delay shows no page: with 250 ms, a stop after 200 ms leaves
        // without a frame. A prompt cuts the delay short, because the player must see it.
        if (!frame.drawn && !promptShown_ && frame.now - frame.startTime < delay) {
            if (stop) {
                break;
            }
            std::this_thread::sleep_until(frame.now + kFramePeriod);
            continue;
        }
        const double dt = secondsBetween(frame.lastFrame, frame.now);
        // The first frame is left out because its dt includes the start delay, and 250 ms would
        // count as slow.
        if (autoTurns_ && frame.drawn && !turns_) {
            if (dt * 1000.0 > kSlowFrameMs) {
                // Seven slow frames followed by a quick one start again from 0; the eighth in a
                // row switches to turns for this screen and later ones.
                if (++slowFrames_ >= kSlowFramesForTurns) {
                    turns_ = true;
                    framesCrawled = true;
                    logWarn("loading screen: {} frames in a row over {:.0f} ms apart with the load drawing at the "
                            "same time: the GPU in turns from now on",
                            slowFrames_, kSlowFrameMs);
                }
            } else {
                slowFrames_ = 0;
            }
        }
        if (turns_) {
            {
                std::unique_lock<std::mutex> lock(countMutex_);
                mainTookGpu_.wait(lock, [&] { return !mainWaiting_; });
            }
            // Tells resume that a frame is about to come, so it is worth waiting for.
            threadWaiting_ = true;
            gpuMutex_.lock();
            threadWaiting_ = false;
            drawFrame(page, world, frame, stop, dt);
            {
                // Counting under countMutex_ keeps resume from missing the notification between
                // testing the count and going to sleep.
                std::lock_guard<std::mutex> lock(countMutex_);
                ++framesDrawn_;
            }
            gpuMutex_.unlock();
            frameDrawn_.notify_all();
        } else {
            drawFrame(page, world, frame, stop, dt);
            // No lock or notification here: without turns, resume returns before it would wait for
            // a frame.
            ++framesDrawn_;
        }
        frame.drawn = true;
        if (stop) {
            break;
        }
        // Counted from the frame's start, so drawing time is part of the period and a frame that
        // overran does not sleep.
        std::this_thread::sleep_until(frame.now + kFramePeriod);
        frame.lastFrame = frame.now;
    }
}

void LoadingScreen::drawFrame(const LoadingPage& page, render::RenderWorld& world, Frame& frame, bool stop,
                              double dt) {
    world.clear();
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(world.clearColor, black, sizeof black);
    world.layout4x3 = page.layout4x3;
    world.brightness = page.brightness;
    world.contrast = page.contrast;
    const int width = window_->drawableWidthShared();
    const int height = window_->drawableHeightShared();
    // Read once, so a page set in the middle of a frame takes effect in the next one.
    const bool custom = customPageOn_;
    float shotProgress = 1.0f;
    float promptSeconds = -1.0f;
    float pageSeconds = -1.0f;
    if (!custom) {
        const float target = progress_;
        // The last frame jumps to the true value, and so does a bar whose progress was set back to
        // 0.
        if (stop || target < frame.shown) {
            frame.shown = target;
        } else {
            // Closes a share of the gap that depends on elapsed time, so the speed is the same at
            // any frame rate. At 1/60 s the share is about 6.4 %: from 0.2 towards 1.0 the bar
            // moves to about 0.25.
            frame.shown += (target - frame.shown) * static_cast<float>(1.0 - std::exp(-4.0 * dt));
        }
        // With an empty prompt this phase never begins: the label stays LOADING and the bar keeps
        // following the progress.
        const bool promptPhase = promptShown_ && !page.prompt.empty();
        if (promptPhase) {
            if (!frame.promptStart) {
                frame.promptStart = frame.now;
            }
            promptSeconds = static_cast<float>(secondsBetween(*frame.promptStart, frame.now));
            frame.shown = 1.0f;
        }
        world.endScreenBlock.value = chapter_;
        world.endScreenBlock.flag = 1;
        world.endScreenBlock.seconds = static_cast<float>(secondsBetween(frame.startTime, frame.now));
        // The label goes empty in the off half of the blink, which is timed from the prompt's
        // first frame.
        const std::string_view label =
            !promptPhase ? std::string_view("LOADING")
                         : (render::blinkOn(promptSeconds) ? std::string_view(page.prompt) : std::string_view());
        world.drawLoadingBar(page.fontTexture, page.font, frame.shown, label, 1.0f);
        shotProgress = frame.shown;
    } else {
        if (!frame.pageStart) {
            frame.pageStart = frame.now;
        }
        pageSeconds = static_cast<float>(secondsBetween(*frame.pageStart, frame.now));
        // An empty page function leaves the world as cleared, with the black background.
        if (customPage_) {
            customPage_(world, width, height, pageSeconds);
        }
    }

    page.pipeline->drawLoadingScreen(world, width, height);
    // Taken after drawing and before presenting, since the back buffer's contents are undefined
    // after a swap.
    const std::filesystem::path shot = frame.shots.nameFor(shotProgress, promptSeconds, pageSeconds);
    if (!shot.empty()) {
        if (!custom) {
            logInfo("loading shot {}: {} at {:.0f} %, chapter {}, map time {:.3f} s", frame.shots.shotsTaken,
                    shot.string(), shotProgress * 100.0f, world.endScreenBlock.value, world.endScreenBlock.seconds);
        } else {
            logInfo("loading shot {}: {} of the page at {:.3f} s", frame.shots.shotsTaken, shot.string(), pageSeconds);
        }
        // Counted even without a writer, so the numbering moves on.
        ++frame.shots.shotsTaken;
        if (writeShot_) {
            writeShot_(shot.string());
        }
    }
    // A line only when the progress shown changes: a frame that repeats it adds nothing but
    // a line per frame to the log.
    const std::string percent = formatString("{:.0f}", frame.shown * 100.0f);
    if (!custom && percent != frame.loggedPercent) {
        logDebug("loading {} % at {:.0f} ms", percent, msSince(frame.startTime, frame.now));
        frame.loggedPercent = percent;
    }
    // False means that the pipeline did not present the frame itself, so the window swaps.
    if (!page.pipeline->presentLoadingScreen(page.vsync)) {
        window_->swap();
    }
}

}  // namespace vexa
