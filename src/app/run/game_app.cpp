/*
 * Carries one run from reading the settings to saving them. Settings come first because the window
 * and the pipeline are made from them; the later services are joined through pointers in one
 * GameContext, which the start state and the main loop work with. Locals are destroyed in reverse,
 * so the order of the declarations is also the order of release. Assets that do not load, a window
 * or pipeline that cannot be made and an unknown start state end the run with 1 before the
 * settings are saved.
 */
#include "app/run/game_app.h"

#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "app/run/context_hooks.h"
#include "app/run/loading_draw.h"
#include "app/run/loading_handoff.h"
#include "app/run/loading_screen.h"
#include "app/run/main_loop.h"
#include "app/run/pipeline_switch.h"
#include "app/run/run_overrides.h"
#include "app/run/screenshot.h"
#include "app/run/startup_rules.h"
#include "core/settings/localization.h"
#include "core/settings/settings.h"
#include "state/game_context.h"
#include "core/timing/frame_timer.h"
#include "core/timing/perf_counter.h"
#include "core/window/window.h"
#include "core/assets/assets.h"
#include "models/model_data.h"
#include "frontend/user_bindings.h"
#include "io/audio/audio.h"
#include "io/input/bindings_file.h"
#include "io/input/input.h"
#include "gl/run_loader.h"
#include "gl/texture_cache.h"
#include "render/font.h"
#include "render/pipeline/render_pipeline.h"
#include "render/render_world.h"
#include "update/install.h"
#include "update/updater.h"

#include <cstdlib>
#include <optional>
#include <thread>

namespace vexa {
namespace {

// The first-run hook sees the display's modes and the desktop's, once video is up.
void runFirstRunHook(const AppConfig& config, Settings& settings) {
    logInfo("settings: the first run");
    // Without video there are no modes to offer, so the hook is not called and the settings stay
    // as they are.
    if (!Window::initVideo()) {
        return;
    }
    // This window is never created; it is only asked for the display's modes.
    Window probe;
    std::vector<DisplayMode> modes;
    for (const DisplaySize& size : probe.displayModes()) {
        modes.push_back({size.width, size.height});
    }
    const DisplaySize desktop = probe.desktopMode();
    config.onFirstRun(settings, modes, {desktop.width, desktop.height});
}

// Between the pipeline and the loader's context: the loader's threads are joined, then the
// models made ahead are let go, and then the loader's context goes with the loader.
struct LoaderShutdown {
    gl::RunLoader* run;
    ~LoaderShutdown() {
        // Null when the start gave no loader; the models made ahead are cleared either way.
        if (run != nullptr) {
            run->stop();
        }
        scene::Model::clearPrefetched();
    }
};

WindowParams windowParams(const AppConfig& config, const Settings& settings, const LaunchOptions& options) {
    WindowParams params;
    params.title = config.title;
    params.width = settings.windowWidth;
    params.height = settings.windowHeight;
    params.fullscreen = settings.fullscreen;
    params.vsync = settings.vsync;
    params.fullscreenWidth = settings.fullscreenWidth;
    params.fullscreenHeight = settings.fullscreenHeight;
    params.screenshotRun = !options.screenshotFile.empty();
    return params;
}

}  // namespace

int GameApp::run(const LaunchOptions& options, const StartFactory& factory, const AppConfig& config) {
    // Every service is a local made in order, so an early return releases what exists in
    // reverse order and saves nothing.
    Settings settings;
    // Changes the defaults before the file is read, so that what the file holds is applied after
    // them.
    if (config.onDefaultSettings) {
        config.onDefaultSettings(settings);
    }
    const std::filesystem::path path = options.settings.empty() ? settingsPath(config.name) : options.settings;
    render::loadFontMetricsFiles(config.fontMetricsFiles);
    bool firstRun = false;
    if (!settings.load(path)) {
        logInfo("settings: defaults ({} not found)", path.string());
        // A settings file named in the options but not found is not a first run, unless
        // VEXA_FIRST_RUN asks for one. With the usual path a failed load is enough.
        firstRun = options.settings.empty() || envSet("VEXA_FIRST_RUN");
    }
    Window window;
    if (firstRun && config.onFirstRun) {
        runFirstRunHook(config, settings);
    }
    // Comes after the load and the first-run hook, so neither can write over a value given for
    // this run. The result is kept for takeBackOverrides at the end.
    const RunOverrides overrides = applyRunOverrides(settings, options, config);

    Assets assets;
    if (!assets.load(options.assets.empty() ? config.assetsDir : options.assets)) {
        return 1;
    }
    assets.setOverlay(config.heroOverlayDir);

    if (!window.create(windowParams(config, settings, options))) {
        return 1;
    }
    std::unique_ptr<gl::RunLoader> loader = gl::RunLoader::start(window, std::thread::hardware_concurrency());
    // Declared between the loader and the pipeline on purpose: on the way out the pipeline goes
    // first, then this stops the loader's threads, and only then is the loader freed.
    const LoaderShutdown loaderShutdown{loader.get()};
    if (firstRun && config.onFirstRunWindow) {
        config.onFirstRunWindow(settings);
    }
    std::unique_ptr<render::IRenderPipeline> pipeline = startPipeline(config, settings);
    if (!pipeline) {
        return 1;
    }
    // Copied now because the pipeline may be replaced during the run, while takeBackOverrides
    // needs the name the run began with.
    const std::string pipelineAtStart = pipeline->name();

    Audio audio;
    audio.init();
    audio.setMusicLevel(settings.musicVolume);
    Input input;
    readDefaultBindings(input, assets.gameDataPath("input_default.json"));
    Localization localization;
    localization.load(assets.root() / "lang", settings.language);
    gl::TextureCache textures(&assets);
    FrameTimer timer;
    render::RenderWorld world;
    takePipelineSlots(world, *pipeline);

    GameContext context;
    context.window = &window;
    context.assets = &assets;
    context.audio = &audio;
    context.input = &input;
    context.textures = &textures;
    context.settings = &settings;
    context.localization = &localization;
    context.frameTimer = &timer;
    context.renderWorld = &world;
    context.settingsPath = path;
    // Follows the default bindings and the filling of the context, so the user's bindings come
    // second.
    frontend::loadUserBindings(context);
    // Declared after the window and the pipeline, which its thread draws with, so its destructor
    // joins that thread while both still exist.
    LoadingScreen loading(&window, [](const std::string& file) { writeScreenshot(file); });
    LoadingFont loadingFont;  // filled at the first loading page
    context.loadingDraw = makeLoadingDraw(pipeline, loading, loadingFont, context);
    context.copyConfig(config);

    std::optional<update::Updater> updater;
    if (config.update.complete()) {
        updater.emplace(config.update, update::installFolder(), settings.updateChannel, settings.language);
        updater->setInstallResult(options.install);
        // The context gets the updater only in a state other than 0. With the checks switched off
        // it is still reachable there, but not started.
        if (updater->state() != 0) {
            context.updater = &*updater;
            if (settings.checkUpdates) {
                updater->start();
            } else {
                logInfo("update: the checks are off (CHECK FOR UPDATES)");
            }
        }
    }
    if (context.demo.demo) {
        logInfo("{}", demoLine(context.demo, context.maxPlayers));
    }

    context.applySettings = makeApplySettings(pipeline, settings);
    const float warmBudget = warmBudgetMs(std::getenv("VEXA_MENU_WARM_MS"), !options.screenshotFile.empty());
    // 1.0e8 ms is nearly 28 hours, so a budget that large counts as a wish to warm everything.
    context.warmAll = warmBudget >= 1.0e8f;
    context.preload = makePreload(pipeline, warmBudget);
    context.gameplayChanges = gameplayChangesFor(config.gameplayChanges, envSet("VEXA_NO_GAMEPLAY_CHANGES"),
                                                 std::getenv("VEXA_GAMEPLAY_OFF"));
    const std::string changesLine = gameplayChangesLine(context.gameplayChanges);
    if (!changesLine.empty()) {
        logInfo("{}", changesLine);
    }

    const std::string startName = options.state.empty() ? "intro" : options.state;
    std::unique_ptr<GameState> start = factory(context, startName);
    if (!start) {
        logError("unknown start state '{}'", options.state);
        return 1;
    }
    start->enter(context);
    // Read after enter, so the time spent entering the start state lies before the timer's
    // starting point.
    timer.last = perfCounter();

    const KeyWaits keyWaits =
        keyWaitsFrom(std::getenv("VEXA_LOAD_WAIT"), !options.screenshotFile.empty(), envSet("VEXA_QUIT_ON"));
    LoadingHandoff handoff(keyWaits, loading, window, input);
    const LoopServices services{config,  options, window,   settings, input,    audio,       timer,
                                context, world,   pipeline, &loading, &handoff, &loadingFont};
    MainLoop loop(services, std::move(start));
    loop.run();

    loop.stats().logSummary(settings.frameRateCap);
    loop.endCapture();
    // Joins the page's thread if it still runs and, where the main context was moved, brings it
    // back to the game's window before the state exits.
    loading.end();
    loop.state().exit(context);
    // Must come before the save, or values meant for this run alone would land in the settings
    // file.
    takeBackOverrides(settings, options, overrides, pipelineAtStart);
    settings.save(path);
    // The updater stops its worker (aborting a download in flight) before the other services go.
    context.updater = nullptr;
    // The context's pointer is already null, so nothing can reach the updater through it while it
    // is being destroyed.
    updater.reset();
    audio.shutdown();
    restart = context.restart;
    return context.exitCode;
}

}  // namespace vexa
