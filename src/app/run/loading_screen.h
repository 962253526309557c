// LoadingScreen: the loading page drawn on the game window from a thread of its own, with a
// second GL context shared with the main one, while the main thread loads. Where both contexts'
// GPU work at once makes the page crawl (and on AMD's driver) the two threads take turns.
#pragma once

#include "core/window/window.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace vexa {

namespace gl {
class Texture;
}
namespace render {
class IRenderPipeline;
class Font;
struct RenderWorld;
}

// What start is given; the drawing thread keeps a copy.
struct LoadingPage {
    render::IRenderPipeline* pipeline = nullptr;  // draws and presents every frame of the page
    gl::Texture* fontTexture = nullptr;           // the font's atlas and the bar's picture
    const render::Font* font = nullptr;
    bool layout4x3 = true;
    bool vsync = true;
    float brightness = 0.0f;
    float contrast = 1.0f;
    std::string prompt;       // shown once the load is done
    float delayMs = 250.0f;   // no frame before this much time has passed since the start
};

class LoadingScreen {
public:
    // Fills the world for a custom page at the drawable size, seconds into the page.
    using CustomPage = std::function<void(render::RenderWorld&, int width, int height, float seconds)>;
    // Writes a screenshot of the frame just drawn to the path (UTF-8).
    using ShotWriter = std::function<void(const std::string& path)>;

    LoadingScreen(Window* window, ShotWriter writeShot);
    // end(), then the context is deleted.
    ~LoadingScreen();
    LoadingScreen(const LoadingScreen&) = delete;
    LoadingScreen& operator=(const LoadingScreen&) = delete;
    // The run's once-only memory (the mode line logged, a screen whose frames crawled) starts
    // afresh; for tests that run many screens in one process.
    static void forgetEarlierScreens();

    // Progress 0 resets the bar; any other value only moves it forward (at most to 1).
    void setProgress(float progress, int32_t chapter);
    // Starts the drawing thread; nothing while it runs or once the screen is disabled. Throws
    // std::system_error when the system cannot start a thread.
    void start(const LoadingPage& page);
    // Around each piece of the main thread's GL work: in turns mode the main thread takes the GPU.
    void pause();
    void resume();
    // Stops and joins the thread, logs the summary and resets the page's flags and progress;
    // nothing when no thread runs.
    void end();

    bool running() const { return thread_.joinable(); }
    bool disabled() const { return disabled_; }
    bool turns() const { return turns_; }
    int32_t chapter() const { return chapter_; }
    float progress() const { return progress_; }
    uint64_t framesDrawn() const { return framesDrawn_; }
    // The load is done: the page shows its prompt instead of the bar's label.
    void showPrompt() { promptShown_ = true; }
    // The page drawn from now on; page is stored before the switch is raised.
    void showCustomPage(CustomPage page);

private:
    // What the thread keeps between frames.
    struct Frame;
    void threadMain(LoadingPage page);
    void drawFrames(const LoadingPage& page);
    // Fills the world and draws, shoots and presents one frame.
    void drawFrame(const LoadingPage& page, render::RenderWorld& world, Frame& frame, bool stop, double dt);
    bool contextReady();
    void chooseMode();

    Window* window_;                             // the game's window
    ShotWriter writeShot_;
    SharedContext context_;                      // made at the first start, kept until destruction
    bool disabled_ = false;                      // no page for the rest of the run
    std::thread thread_;                         // joinable while it runs
    bool mainMoved_ = false;                     // the main context is on context_'s own window
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> promptShown_{false};
    std::atomic<bool> customPageOn_{false};
    CustomPage customPage_;                      // read by the thread only once customPageOn_ is up
    std::atomic<float> progress_{0.0f};
    std::atomic<int32_t> chapter_{-1};
    std::mutex gpuMutex_;                        // in turns mode whoever uses the GPU holds it
    std::mutex countMutex_;                      // with frameDrawn_: resume waits for one frame
    std::condition_variable frameDrawn_;
    bool mainWaiting_ = false;                   // under countMutex_: pause is waiting for gpuMutex_
    std::condition_variable mainTookGpu_;        // the thread waits on it while mainWaiting_
    std::atomic<bool> threadWaiting_{false};     // the thread is blocked on gpuMutex_
    std::atomic<bool> mainHolds_{false};         // the main thread holds gpuMutex_
    std::atomic<uint64_t> framesDrawn_{0};       // since the last start
    std::atomic<bool> turns_{false};
    bool autoTurns_ = false;                     // slow frames may still switch turns on
    int32_t slowFrames_ = 0;                     // consecutive slow frames
    int32_t turnsTaken_ = 0;                     // main-thread turns since the last start
    double turnsMs_ = 0.0;
    double longestTurnMs_ = 0.0;
    std::chrono::steady_clock::time_point turnStart_;
};

}  // namespace vexa
