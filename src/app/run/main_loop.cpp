/*
 * Runs the game one frame at a time: events, state update, then either a state switch or drawing,
 * screenshots, the frame-rate wait and the present. The current state fills the shared
 * RenderWorld, which the pipeline prepares and renders. frameCount_ rises only after a completed
 * draw and drives the screenshot plan, the minimize test and the pipeline cycle. The loading
 * screen's thread draws with the same pipeline, so it is paused around each prepare and ended
 * before the render or a pipeline switch.
 */
#include "app/run/main_loop.h"

#include "core/base/log.h"
#include "app/run/loading_handoff.h"
#include "app/run/loading_screen.h"
#include "app/run/pipeline_switch.h"
#include "core/settings/settings.h"
#include "state/game_context.h"
#include "core/timing/frame_timer.h"
#include "core/timing/gpu_timestamps.h"
#include "core/timing/perf_counter.h"
#include "core/window/window.h"
#include "io/audio/audio.h"
#include "io/input/input.h"
#include "render/pipeline/render_pipeline.h"
#include "render/render_world.h"
#include "tools/recorder.h"
#include "tools/video_capture.h"

#include <GL/glew.h>

#include <cstdlib>

namespace vexa {
namespace {

// Unset or non-numeric text gives 0, which both users of this function treat as off.
int32_t envInt(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::atoi(value) : 0;
}

}  // namespace

MainLoop::MainLoop(const LoopServices& services, std::unique_ptr<GameState> start)
    : s_(services),
      state_(std::move(start)),
      shots_(services.options, std::getenv("VEXA_DRAW_BEFORE_SHOT")),
      quitOn_(std::getenv("VEXA_QUIT_ON")),
      minimizeAt_(envInt("VEXA_MINIMIZE_AT")),
      pipelineCycle_(envInt("VEXA_PIPELINE_CYCLE")) {
    if (shots_.drawBeforeShot() > 0) {
        logInfo("VEXA_DRAW_BEFORE_SHOT: only the {} frames up to each of the {} screenshots drawn",
                shots_.drawBeforeShot(), shots_.shotCount());
    }
    capture_ = VideoCapture::create();
    if (perf_.splitEnabled()) {
        perf_.setGpu(glTimestamps());
    }
    // The first measured frame starts here, so the setup above is not counted in it.
    perf_.resetPoint(perfCounter());
}

// Defined here because the header only declares VideoCapture, and unique_ptr needs the complete
// type to delete it.
MainLoop::~MainLoop() = default;

void MainLoop::endCapture() {
    capture_.reset();
}

// quit is read between frames, so a request made during an update still lets that frame finish.
void MainLoop::run() {
    while (!s_.context.quit && frame()) {
    }
}

bool MainLoop::frame() {
    points_ = FramePoints{};
    points_.start = perfCounter();
    // A false result does not stop the frame at once; it is combined into the return value at the
    // end.
    const bool running = s_.window.pumpEvents([this](const SDL_Event& event) { onEvent(event); });
    points_.afterPump = perfCounter();
    if (capture_) {
        capture_->keepWindowSize(s_.window);
    }
    const float dt = s_.timer.tick(1.0f);
    const float k = s_.timer.ticks;
    s_.input.update();
    s_.audio.reapVoices();
    s_.world.frameDt = dt;

    points_.beforeUpdate = perfCounter();
    state_->update(s_.context, dt, k);
    points_.afterUpdate = perfCounter();

    // The switch stands on the left of && so that the old state's exit and the new one's enter run
    // even when the window is closing.
    if (s_.context.nextState) {
        return switchState() && running;
    }

    // With a cycle of 100 the pipeline changes after 100, 200 and so on completed frames; the test
    // for 0 keeps the first frame from switching.
    if (pipelineCycle_ > 0 && frameCount_ > 0 && frameCount_ % pipelineCycle_ == 0) {
        switchPipeline();
    }
    minimizeTest();
    // The count is raised after drawing, so the coming frame is number frameCount_ + 1, the same
    // number writeShots uses below.
    const bool drawn = shots_.drawsFrame(frameCount_ + 1);
    if (!draw(drawn)) {
        return false;
    }
    points_.afterRender = perfCounter();
    ++frameCount_;

    bool going = writeShots();
    // Frames are captured only during a replay and only when really drawn. The picture is grabbed
    // before the present, its sound after it.
    const bool captured = going && capture_ && s_.context.replayPlaying && drawn;
    if (captured && !capture_->grabFrame(s_.window.drawableWidth, s_.window.drawableHeight)) {
        going = false;
    }

    if (going) {
        const int cap = frameCap();
        // The flush hands the queued commands to the GPU, so it can work on them while the limiter
        // waits.
        if (cap > 0) {
            glFlush();
        }
        points_.beforeWait = perfCounter();
        limiter_.wait(cap);
        points_.afterWait = perfCounter();
        if (perf_.splitEnabled()) {
            perf_.stampGpu(frameCount_);
        }
        points_.gpuStamp = perfCounter();
        // present returning false leaves the buffer swap to the window. An undrawn frame shows
        // nothing new but still passes through the timing.
        if (drawn && !s_.pipeline->present(s_.settings.vsync)) {
            s_.window.swap();
        }
        s_.audio.startHeld();
        if (captured) {
            capture_->writeSound(s_.audio);
            // A limit of 0 means none. With 300, the loop ends once the 300th captured frame has
            // been presented and its sound written.
            if (capture_->frameLimit() > 0 && capture_->frameCount() >= capture_->frameLimit()) {
                logInfo("VEXA_CAPTURE_FRAMES: {} frames captured, quitting", capture_->frameCount());
                going = false;
            }
        }
        points_.end = perfCounter();
        stats_.add(points_, perfFrequency());
        perf_.onFrame(frameCount_, points_, points_.end, perfFrequency(), state_->name(),
                      s_.window.drawableWidth, s_.window.drawableHeight);
    }
    return going && running;
}

// Runs inside pumpEvents, before this frame's update and draw, so F9 never replaces the pipeline
// in the middle of a draw. Key repeats are dropped, so holding a key acts once.
void MainLoop::onEvent(const SDL_Event& event) {
    s_.input.onDeviceEvent(event);
    if (event.type != SDL_KEYDOWN || event.key.repeat != 0) {
        return;
    }
    if (event.key.keysym.sym == SDLK_F12) {
        writeScreenshot(nextKeyShotName());
    } else if (event.key.keysym.sym == SDLK_F9) {
        switchPipeline();
    }
}

// The old state exits before the assignment destroys it. Moving nextState out also empties it, so
// the next frame does not switch again. QuitOn counts after enter; the start state does not come
// through here and is not counted.
bool MainLoop::switchState() {
    state_->exit(s_.context);
    state_ = std::move(s_.context.nextState);
    logInfo("state -> {}", state_->name());
    s_.context.loadingStage.clear();
    state_->enter(s_.context);
    const int count = quitOn_.enter(state_->name());
    if (count > 0) {
        logInfo("VEXA_QUIT_ON: quitting on state {} (#{})", state_->name(), count);
        return false;
    }
    // Keeps the time spent in exit and enter out of the next frame's measurement.
    perf_.resetPoint(perfCounter());
    return true;
}

void MainLoop::pauseLoading() {
    if (s_.loading != nullptr) {
        s_.loading->pause();
    }
}

void MainLoop::resumeLoading() {
    if (s_.loading != nullptr) {
        s_.loading->resume();
    }
}

// Preparation may take several tries. Each holds off the loading thread only for its own duration,
// which leaves that thread room to draw between tries.
bool MainLoop::draw(bool drawn) {
    render::RenderWorld& world = s_.world;
    render::IRenderPipeline& pipeline = *s_.pipeline;
    world.clear();
    world.brightness = s_.settings.brightness;
    world.contrast = s_.settings.contrast;
    state_->render(s_.context);
    const int width = s_.window.drawableWidth;
    const int height = s_.window.drawableHeight;
    pipeline.setDrawableSize(width, height);
    float progress = 1.0f;
    bool retried = false;
    pauseLoading();
    bool done = pipeline.prepare(world, progress);
    resumeLoading();
    while (!done) {
        // Preparation fills the last 60% of the bar: a progress of 0.5 shows as 0.7.
        s_.context.loadingDraw(0.4f + 0.6f * progress);
        retried = true;
        pauseLoading();
        done = pipeline.prepare(world, progress);
        resumeLoading();
    }
    // The loop never shows the finished try, so the bar is brought to full here; a first-try
    // success leaves it alone.
    if (retried) {
        s_.context.loadingDraw(1.0f);
    }
    if (s_.handoff != nullptr && s_.loadingFont != nullptr &&
        !s_.handoff->run(s_.context, *s_.loadingFont, frameCount_, !s_.options.state.empty())) {
        return false;
    }
    // Must come before render, as both threads would otherwise use the pipeline. On frames without
    // a loading thread the call does nothing.
    if (s_.loading != nullptr) {
        s_.loading->end();
    }
    if (drawn) {
        pipeline.render(world, width, height);
    }
    if (pipeline.settingsChanged(s_.settings) && s_.context.applySettings) {
        s_.context.applySettings();
    }
    return true;
}

// With VEXA_MINIMIZE_AT=100 the window is minimized at count 100, restored at 160 and its size
// logged at 190. State switches return before this call, so no count is skipped or seen twice.
void MainLoop::minimizeTest() {
    if (minimizeAt_ <= 0) {
        return;
    }
    SDL_Window* window = s_.window.sdlWindow;
    if (frameCount_ == minimizeAt_) {
        SDL_MinimizeWindow(window);
    } else if (frameCount_ == minimizeAt_ + 60) {
        SDL_RestoreWindow(window);
        if (s_.window.fullscreen) {
            SDL_RaiseWindow(window);
        }
    } else if (frameCount_ == minimizeAt_ + 90) {
        logInfo("window: restored, drawn at {}x{}", s_.window.drawableWidth, s_.window.drawableHeight);
    }
}

// Clearing the request makes it good for one screenshot. Planned shots are all written before the
// final one ends the loop.
bool MainLoop::writeShots() {
    if (!s_.context.screenshotRequest.empty()) {
        writeScreenshot(s_.context.screenshotRequest);
        s_.context.screenshotRequest.clear();
    }
    bool finalReached = false;
    for (const std::string& file : shots_.shotsAt(frameCount_, finalReached)) {
        writeScreenshot(file);
    }
    return !finalReached;
}

// The replay decision is made at the first call and kept, so later changes to recording have no
// effect. It overrides the setting with 60. lastCap_ starts at 0, so a run that begins with a cap
// of 0 logs nothing until the cap changes.
int MainLoop::frameCap() {
    if (!capDecided_) {
        capDecided_ = true;
        replayCap_ = gameplay::Recorder::recordingOn() && std::getenv("VEXA_AUTOPLAY") == nullptr;
    }
    const int cap = replayCap_ ? 60 : s_.settings.frameRateCap;
    if (cap != lastCap_) {
        if (cap > 0) {
            logInfo("frame rate: capped at {} fps", cap);
        } else {
            logInfo("frame rate: no cap");
        }
        lastCap_ = cap;
    }
    return cap;
}

// The callback runs only if a switch is going ahead; with fewer than two pipelines offered, the
// loading page carries on.
void MainLoop::switchPipeline() {
    // The loading screen's thread uses the pipeline: it ends before the pipeline is replaced.
    switchToNextPipeline(s_.config, s_.settings, s_.pipeline, s_.world, [this] {
        if (s_.loading != nullptr) {
            s_.loading->end();
        }
    });
}

}  // namespace vexa
