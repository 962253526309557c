// The real stage frame: the demo edition run in this process as the program runs it (GameApp:
// window, pipeline, sound, pack, main loop) on SDL's offscreen driver and llvmpipe, started in
// stage1b with the bot playing at seed 12345 and one 1/60 s step a frame. Once the play has begun
// and two enemies stand in the picture, kFrames frames are timed from one frame's start to the
// next one's, each after a glFinish, so a figure holds the step, the draw, the GPU's work of it
// and the swap. At 640x360 and 1280x720; the median, the 99th percentile and the step's share.
//
// Instructions per frame: run it under
//   valgrind --tool=callgrind --instr-atstart=no --separate-threads=yes
// (VEXA_BENCH_FRAMES=50 --benchmark_filter=stageFrame/640): the timed frames alone are counted,
// on every thread, the rasteriser's included.
// VEXA_BENCH_FRAMES=N times N frames in place of kFrames (a profile's short run);
// VEXA_BENCH_SHOT=folder writes the frame after the last timed one there, as
// "stage1b_<width>x<height>.png".
#include "app/run/game_app.h"
#include "app/run/state_registry.h"
#include "core/base/app_config.h"
#include "core/base/launch_options.h"
#include "core/math/mat4.h"
#include "gameplay/stage/stage.h"
#include "gameplay/stage/stage_state.h"
#include "render/render_world.h"
#include "state/game_context.h"
#include "state/state_factory.h"
#include "support/test_support.h"

#include "report.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/resource.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vexa;
using Clock = std::chrono::steady_clock;

constexpr int kFrames = 600;            // 10 s of play at 60 frames a second
constexpr int kMostWarmUpFrames = 3000; // the bot meets its enemies well before
constexpr int kEnemiesToStart = 2;

// What the timed state saw.
struct FrameLog {
    int frames = kFrames;
    std::string shot;                 // "": none
    std::vector<double> frameMs;      // start to start of the next frame, after a glFinish each
    std::vector<double> stepMs;       // the state's update within it
    std::vector<int> enemiesOnScreen; // per timed frame
    double cpuMs = 0.0;               // the process's CPU time over the timed frames, every thread
    bool stageEnded = false;          // the stage handed on before the frames were timed
};

double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) * 1e-3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Enemies whose pelvis lies inside the frame's view.
int enemiesInView(const gameplay::Stage& stage, const render::RenderWorld& world) {
    const Mat4 m = world.projection * world.view;
    int count = 0;
    for (const gameplay::Enemy* enemy : stage.world.enemies) {
        const Vec3 p = enemy->pelvisPosition;
        const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        if (w > 0.0f && std::abs(x) <= w && std::abs(y) <= w) {
            ++count;
        }
    }
    return count;
}

// The game's start state, with the frame clock around it: it waits for the play and the
// enemies, times the frames and then ends the run. It never lets the stage hand on to the flow.
class TimedStage : public GameState {
public:
    TimedStage(std::unique_ptr<GameState> inner, FrameLog& log) : inner_(std::move(inner)), log_(log) {}

    const char* name() const override { return inner_->name(); }
    void enter(GameContext& context) override { inner_->enter(context); }
    void exit(GameContext& context) override { inner_->exit(context); }

    void update(GameContext& context, float dt, float k) override {
        glFinish();
        const Clock::time_point now = Clock::now();
        if (timing_) {
            log_.frameMs.push_back(ms(now - frameStart_));
            log_.stepMs.push_back(lastStepMs_);
            log_.enemiesOnScreen.push_back(lastOnScreen_);
        }
        frameStart_ = now;
        if (!timing_ && startNext_) {
            timing_ = true;
            log_.cpuMs = -processCpuMs();
            CALLGRIND_START_INSTRUMENTATION;
        }
        ++warmUpFrames_;
        if (int(log_.frameMs.size()) >= log_.frames || (!timing_ && warmUpFrames_ > kMostWarmUpFrames)) {
            if (timing_) {
                CALLGRIND_STOP_INSTRUMENTATION;
                log_.cpuMs += processCpuMs();
            }
            context.screenshotRequest = timing_ ? log_.shot : "";
            context.quit = true;
            return;
        }
        inner_->update(context, dt, k);
        lastStepMs_ = ms(Clock::now() - now);
        if (context.nextState) {
            log_.stageEnded = true;
            context.nextState.reset();
            context.quit = true;
        }
    }

    void render(GameContext& context) override {
        inner_->render(context);
        const gameplay::Stage* stage = playingStage(*inner_);
        if (stage == nullptr) {
            return;
        }
        lastOnScreen_ = enemiesInView(*stage, *context.renderWorld);
        startNext_ = startNext_ || (stage->phase == gameplay::PhasePlay && lastOnScreen_ >= kEnemiesToStart);
    }

private:
    static double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

    std::unique_ptr<GameState> inner_;
    FrameLog& log_;
    Clock::time_point frameStart_;
    bool startNext_ = false;  // the next frame is the first timed one
    bool timing_ = false;
    int warmUpFrames_ = 0;
    double lastStepMs_ = 0.0;
    int lastOnScreen_ = 0;
};

// The switches of a bot play at a fixed seed and step, set for one run and then put back.
class PlayEnvironment {
public:
    PlayEnvironment() {
        for (const auto& [name, value] : kSwitches) {
            const char* old = std::getenv(name);
            saved_.push_back(old ? std::make_unique<std::string>(old) : nullptr);
            setenv(name, value, 1);
        }
    }
    ~PlayEnvironment() {
        for (size_t i = 0; i < std::size(kSwitches); ++i) {
            if (saved_[i]) {
                setenv(kSwitches[i].first, saved_[i]->c_str(), 1);
            } else {
                unsetenv(kSwitches[i].first);
            }
        }
    }
    PlayEnvironment(const PlayEnvironment&) = delete;
    PlayEnvironment& operator=(const PlayEnvironment&) = delete;

private:
    static constexpr std::pair<const char*, const char*> kSwitches[] = {
        {"SDL_VIDEODRIVER", "offscreen"}, {"VEXA_AUTOPLAY", "1"}, {"VEXA_SEED", "12345"},
        {"VEXA_FIXEDDT", "0.0166667"},   {"VEXA_SIMSTEPS", "1"}};
    std::vector<std::unique_ptr<std::string>> saved_;
};

void stageFrame(benchmark::State& state) {
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    FrameLog log;
    if (const char* frames = std::getenv("VEXA_BENCH_FRAMES")) {
        log.frames = std::max(1, std::atoi(frames));
    }
    if (const char* folder = std::getenv("VEXA_BENCH_SHOT")) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        log.shot = (std::filesystem::path(folder) / fmt::format("stage1b_{}x{}.png", width, height)).string();
    }
    int code = 0;
    test::TempDir dir;
    for (auto _ : state) {
        test::writeFile(dir / "settings.json",
                        fmt::format(R"({{"windowWidth": {}, "windowHeight": {}, "vsync": false, "frameRateCap": 0}})",
                                    width, height));
        LaunchOptions options;
        options.assets = bench::packAssets();
        options.settings = dir / "settings.json";
        options.state = "stage:stage1b";
        const AppConfig config = demoConfig();
        const PlayEnvironment environment;
        registerStateMakers();
        GameApp app;
        code = app.run(options,
                       [&config, &log](GameContext& context, const std::string& name) -> std::unique_ptr<GameState> {
                           std::unique_ptr<GameState> inner = makeStartState(config, context, name);
                           if (!inner) {
                               return nullptr;
                           }
                           return std::make_unique<TimedStage>(std::move(inner), log);
                       },
                       config);
    }
    const std::string size = fmt::format("{}x{}", width, height);
    if (code != 0) {
        bench::setupFailed(state, fmt::format("the demo's run at {} did not start (exit {})", size, code));
        return;
    }
    if (log.stageEnded || int(log.frameMs.size()) < log.frames) {
        bench::setupFailed(state, fmt::format("stage1b at {}: {} of {} frames timed ({})", size, log.frameMs.size(),
                                              log.frames,
                                              log.stageEnded ? "the stage ended" : "no two enemies came in view"));
        return;
    }
    const double median = bench::percentile(log.frameMs, 0.5);
    const double p99 = bench::percentile(log.frameMs, 0.99);
    const std::string name = "stage1b frame at " + size;
    if (width <= 640) {
        bench::report(name + ", median", median, "ms");
        bench::reportAtMost(name + ", 99th percentile", p99, "ms", 16.7);
    } else {
        bench::reportAtMost(name + ", median", median, "ms", 16.7);
        bench::report(name + ", 99th percentile", p99, "ms");
    }
    bench::report(name + ", the stage's step, median", bench::percentile(log.stepMs, 0.5), "ms");
    bench::report(name + ", CPU time of every thread, mean", log.cpuMs / double(log.frameMs.size()), "ms");
    const auto inView = std::count_if(log.enemiesOnScreen.begin(), log.enemiesOnScreen.end(), [](int n) { return n > 0; });
    bench::report(name + ", frames with an enemy in view", 100.0 * double(inView) / double(log.frameMs.size()), "%");
    bench::report(name + ", frames timed", double(log.frameMs.size()), "frames");
}

BENCHMARK(stageFrame)->Args({640, 360})->Args({1280, 720})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
