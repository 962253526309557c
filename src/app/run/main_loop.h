// The main loop: one pass per frame over the current state, either switching to the state the
// update asked for (and nothing else that frame) or drawing, shooting, capping and presenting.
#pragma once

#include "core/base/app_config.h"
#include "core/base/launch_options.h"
#include "app/run/quit_on.h"
#include "app/run/screenshot.h"
#include "state/game_state.h"
#include "core/timing/frame_limiter.h"
#include "core/timing/frame_points.h"
#include "core/timing/frame_stats.h"
#include "core/timing/perf_monitor.h"

#include <SDL.h>

#include <cstdint>
#include <memory>

namespace vexa {

class LoadingHandoff;
class LoadingScreen;
struct LoadingFont;
class Window;
class Input;
class Audio;
class FrameTimer;
class VideoCapture;
struct GameContext;
struct Settings;
namespace render {
class IRenderPipeline;
class RenderWorld;
}

// What the loop drives; all owned by the run.
struct LoopServices {
    const AppConfig& config;
    const LaunchOptions& options;
    Window& window;
    Settings& settings;
    Input& input;
    Audio& audio;
    FrameTimer& timer;
    GameContext& context;
    render::RenderWorld& world;
    std::unique_ptr<render::IRenderPipeline>& pipeline;  // replaced by a pipeline switch
    LoadingScreen* loading = nullptr;                    // none: no loading page, no key waits
    LoadingHandoff* handoff = nullptr;
    const LoadingFont* loadingFont = nullptr;            // the loading page's, for the moves page
};

class MainLoop {
public:
    // Reads the loop's switches once (VEXA_DRAW_BEFORE_SHOT, VEXA_QUIT_ON, VEXA_PERF,
    // VEXA_MINIMIZE_AT, the capture) and takes the entered start state.
    MainLoop(const LoopServices& services, std::unique_ptr<GameState> start);
    ~MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    // Frames until something ends the run.
    void run();

    GameState& state() { return *state_; }
    const FrameStats& stats() const { return stats_; }
    // Finishes the video capture, when there is one.
    void endCapture();

private:
    // One frame; false when the loop ends after it.
    bool frame();
    // The event hook: input devices, F12, F9.
    void onEvent(const SDL_Event& event);
    // Replaces the state with the waiting one; false when VEXA_QUIT_ON ends the run.
    bool switchState();
    void minimizeTest();
    // The end-of-frame screenshots; false when the final one was written.
    bool writeShots();
    // Fills the RenderWorld through the state, lets the pipeline prepare it (the loading screen
    // paused around each try), runs the key waits, ends the loading screen and draws. False when
    // a quit request came during a key wait: the loop ends without drawing.
    bool draw(bool drawn);
    // Around each piece of the main thread's GL work while the loading screen may draw.
    void pauseLoading();
    void resumeLoading();
    // The frame-rate cap of this frame, logged when it changes.
    int frameCap();
    void switchPipeline();

    LoopServices s_;
    std::unique_ptr<GameState> state_;       // the current state
    ShotPlan shots_;
    QuitOn quitOn_;
    int32_t frameCount_ = 0;                 // frames completed without a state switch
    int32_t lastCap_ = 0;                    // the previous frame's cap
    bool capDecided_ = false;                // replayCap_ is read at the first cap
    bool replayCap_ = false;                 // a replay is recorded and no autoplay: 60 fps
    int32_t minimizeAt_ = 0;                 // VEXA_MINIMIZE_AT, 0 = off
    int32_t pipelineCycle_ = 0;              // VEXA_PIPELINE_CYCLE, 0 = off
    std::unique_ptr<VideoCapture> capture_;  // none unless configured
    FrameLimiter limiter_;
    FrameStats stats_;
    PerfMonitor perf_;
    FramePoints points_;                     // this frame's time points
};

}  // namespace vexa
