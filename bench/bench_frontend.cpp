// The frontend's drawing of single nodes: every node of a 30-node model submitted alone and
// recoloured through the screen's material copies, per frame, with the heap allocations a frame
// makes once the copies exist; the menu's update and render into the render world (the pipeline
// left out) over the pack's set with its knobs, and its allocations once its warm-up is over; a
// frame of the intro's logo video at 640 x 360, decoded and uploaded into its texture as the
// intro does; the demo edition's menu warm-up at the default budget (the demo run as a process,
// read from its ready line); and the stage backdrop's cone cull over stage1's drawn instances.
#include "core/assets/assets.h"
#include "core/settings/localization.h"
#include "core/settings/settings.h"
#include "frontend/material_overrides.h"
#include "frontend/menu/menu_state.h"
#include "frontend/selection/stage_backdrop.h"
#include "gameplay/stage/stage.h"
#include "frontend/node_drawer.h"
#include "gl/texture.h"
#include "gl/texture_cache.h"
#include "io/input/input.h"
#include "io/video/video_player.h"
#include "models/model_data.h"
#include "render/render_world.h"
#include "state/game_context.h"
#include "support/gl/gl_context.h"
#include "support/test_support.h"

#include "allocation_count.h"
#include "report.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>

namespace {

using namespace vexa;

constexpr int kNodes = 30;

// A root with 30 children, each carrying its own one-primitive mesh and material.
void buildModel(scene::Model& model) {
    model.nodes.resize(kNodes + 1);
    model.roots = {0};
    model.meshes.resize(kNodes);
    for (int n = 0; n < kNodes; ++n) {
        scene::Node& node = model.nodes[size_t(n + 1)];
        node.parent = 0;
        node.mesh = n;
        node.translation = Vec3{float(n), 0, 0};
        model.nodes[0].children.push_back(n + 1);
        model.meshes[size_t(n)].primitives.resize(1);
        model.meshes[size_t(n)].primitives[0].material = n;
        model.materials.push_back(std::make_unique<scene::Material>());
    }
}

void drawFrame(const frontend::NodeDrawer& drawer, frontend::MaterialOverrides& overrides,
               render::RenderWorld& world, int frame) {
    world.meshInstances.clear();
    const float pulse = float(frame % 60) / 60.0f;
    for (int n = 1; n <= kNodes; ++n) {
        Mat4 at;
        at[12] = float(n);
        at[13] = pulse;
        drawer.submit(world, n, at, [&overrides, pulse](int node, render::MeshInstance& instance) {
            scene::Material* copy = overrides.get(instance.material, node);
            copy->diffuse[0] = pulse;
            instance.material = copy;
        });
    }
}

void singleNodes(benchmark::State& state) {
    scene::Model model;
    buildModel(model);
    frontend::NodeDrawer drawer;
    drawer.setModel(&model);
    frontend::MaterialOverrides overrides;
    render::RenderWorld world;
    drawFrame(drawer, overrides, world, 0);
    if (world.meshInstances.size() != size_t(kNodes)) {
        vexa::bench::setupFailed(state, "the model did not draw one instance per node");
        return;
    }
    long long frames = 0;
    const long long allocationsBefore = vexa::bench::allocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        drawFrame(drawer, overrides, world, int(++frames));
        benchmark::DoNotOptimize(world.meshInstances.data());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long long made = vexa::bench::allocationCount() - allocationsBefore;
    vexa::bench::report("30 nodes submitted singly and recoloured", seconds * 1000.0 / double(frames), "ms per frame");
    vexa::bench::report("allocations per frame after the first", double(made) / double(frames), "allocations");
}

BENCHMARK(singleNodes)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// The menu's frame: its update (set, light, keys, page) and its render into the world.
void menuFrame(frontend::MenuState& menu, GameContext& context, render::RenderWorld& world) {
    menu.update(context, 0.0125f, 1.0f);
    world.clear();
    world.lights.clear();
    menu.render(context);
}

// A GL context and the pack's assets, textures, settings, texts and render world in a context;
// load is false when the context, the pack or its English texts are missing.
struct PackContext {
    test::GlContext gl;
    Assets assets;
    std::unique_ptr<gl::TextureCache> textures;
    Settings settings;
    Input input;
    Localization localization;
    render::RenderWorld world;
    GameContext context;

    bool load() {
        if (!gl.ok() || !assets.load(vexa::bench::packAssets())) return false;
        textures = std::make_unique<gl::TextureCache>(&assets);
        if (!localization.load(vexa::bench::packAssets() / "lang", "en")) return false;
        context.assets = &assets;
        context.textures = textures.get();
        context.settings = &settings;
        context.input = &input;
        context.localization = &localization;
        context.renderWorld = &world;
        return true;
    }
};

void menuFrames(benchmark::State& state) {
    PackContext pack;
    if (!pack.load()) {
        vexa::bench::setupFailed(state, "no GL context, no pack or no English texts");
        return;
    }
    GameContext& context = pack.context;
    render::RenderWorld& world = pack.world;
    frontend::MenuState menu(0);
    menu.enter(context);
    // The game options' four knobs stand on the set, as on the options pages.
    for (int i = 0; i < 4; ++i) menu.scene.knobs.add({1.0f, 2.2f - 0.4f * float(i), -1.15f}, 0.5f * float(i));
    menuFrame(menu, context, world);
    if (world.meshInstances.empty() || world.quads.empty() || menu.scene.knobs.size() != 4) {
        vexa::bench::setupFailed(state, "the menu drew no set, no rows or no knobs");
        return;
    }
    // The warm-up loads the heroes' models a frame at a time: the count starts once it is over.
    for (int i = 0; i < 500 && menu.warming; ++i) menuFrame(menu, context, world);
    if (menu.warming) {
        vexa::bench::setupFailed(state, "the menu's warm-up did not end in 500 frames");
        return;
    }
    menuFrame(menu, context, world);  // the first frame after it
    long long frames = 0;
    const long long allocationsBefore = vexa::bench::allocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        menuFrame(menu, context, world);
        ++frames;
        benchmark::DoNotOptimize(world.quads.data());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long long made = vexa::bench::allocationCount() - allocationsBefore;
    menu.exit(context);
    vexa::bench::report("menu update and render", seconds * 1000.0 / double(frames), "ms per frame");
    vexa::bench::reportAtMost("menu allocations per frame after the warm-up", double(made) / double(frames),
                              "allocations", 0);
}

BENCHMARK(menuFrames)->Iterations(5000)->Unit(benchmark::kMicrosecond);

void logoVideoFrames(benchmark::State& state) {
    test::GlContext gl;
    Assets assets;
    if (!gl.ok() || !assets.load(vexa::bench::packAssets())) {
        vexa::bench::setupFailed(state, "no GL context or no pack");
        return;
    }
    const std::filesystem::path path = assets.videoPath("zelkologob.mpg");
    VideoPlayer video;
    if (!video.open(path) || video.width != 640 || video.height != 360) {
        vexa::bench::setupFailed(state, "the logo video did not open at 640 x 360: " + path.string());
        return;
    }
    gl::Texture texture;
    gl::TextureDesc desc;
    desc.clamp = true;
    texture.create(video.width, video.height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, nullptr, desc);
    const double step = 1.0 / (video.frameRate() > 0.0 ? video.frameRate() : 25.0);
    double decodeSeconds = 0.0, uploadSeconds = 0.0;
    long long frames = 0;
    for (auto _ : state) {
        if (video.finished() && !video.open(path)) {
            state.SkipWithError("the logo video did not open again");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        const bool fresh = video.advance(step);
        const auto decoded = std::chrono::steady_clock::now();
        if (fresh) {
            texture.update(video.rgba.data(), GL_RGBA, GL_UNSIGNED_BYTE);
            glFinish();
            ++frames;
        }
        decodeSeconds += std::chrono::duration<double>(decoded - start).count();
        uploadSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - decoded).count();
    }
    if (frames == 0) {
        vexa::bench::setupFailed(state, "the logo video gave no frame");
        return;
    }
    vexa::bench::report("logo video frame at 640 x 360, decode and upload",
                        (decodeSeconds + uploadSeconds) * 1000.0 / double(frames), "ms per frame");
    vexa::bench::report("logo video frame, decode", decodeSeconds * 1000.0 / double(frames), "ms per frame");
    vexa::bench::report("logo video frame, upload", uploadSeconds * 1000.0 / double(frames), "ms per frame");
}

BENCHMARK(logoVideoFrames)->Iterations(300)->Unit(benchmark::kMicrosecond);

// The demo beside the bench folder, or in VEXA_TEST_BIN.
std::filesystem::path demoProgram() {
    if (std::getenv("VEXA_TEST_BIN") != nullptr) return test::buildFile("thevexa-demo");
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "thevexa-demo";
}

// The demo's menu from its start, at the default warm budget; Escape twice ends it.
void menuWarmUp(benchmark::State& state) {
    test::TempDir dir;
    test::writeFile(dir / "settings.json", R"({"windowWidth": 640, "windowHeight": 480, "vsync": false,
                                                "frameRateCap": 60, "checkUpdates": false})");
    const std::regex ready(R"(menu: ready (\d+) ms after it began, (\d+) frames, the longest warming (\d+) ms)");
    if (!std::filesystem::is_regular_file(demoProgram())) {
        vexa::bench::setupFailed(state, demoProgram().string() + " is missing (build thevexa-demo)");
        return;
    }
    std::vector<double> readyMs, longestMs;
    for (auto _ : state) {
        std::vector<std::string> argv = {demoProgram().string(), "--settings", (dir / "settings.json").string(),
                                         "--state", "menu"};
        // Another pack named by VEXA_TEST_PACK is given to the run; otherwise the demo finds its own.
        if (std::getenv("VEXA_TEST_PACK") != nullptr) {
            argv.insert(argv.end(), {"--assets", vexa::bench::packAssets().string()});
        }
        const std::map<std::string, std::string> env = {{"SDL_VIDEODRIVER", "offscreen"},
                                                        {"SDL_AUDIODRIVER", "dummy"},
                                                        {"VEXA_KEYS", "120:Escape:2,240:Escape:2,360:Return:2"},
                                                        {"VEXA_QUIT_ON", "credits"},
                                                        {"VEXA_TEST_BIN", ""}};
        const test::ProcessResult result = test::runProcess(argv, dir.path(), env, 120);
        std::smatch m;
        const std::string log = test::readFile(dir / "thevexademo.log");
        if (result.exitCode != 0 || !std::regex_search(log, m, ready)) {
            vexa::bench::setupFailed(state, "the demo's menu did not log its ready line (exit code " +
                                                std::to_string(result.exitCode) + ")");
            return;
        }
        readyMs.push_back(std::stod(m[1]));
        longestMs.push_back(std::stod(m[3]));
    }
    vexa::bench::report("menu warm-up, time to ready (median)", vexa::bench::percentile(readyMs, 0.5), "ms");
    vexa::bench::report("menu warm-up, longest step (median)", vexa::bench::percentile(longestMs, 0.5), "ms");
}

BENCHMARK(menuWarmUp)->Iterations(5)->Unit(benchmark::kMillisecond);

// stage1 drawn once as a backdrop stage; each frame its instances are put back and culled from
// the menu's camera placed as the overlay places it.
void backdropCull(benchmark::State& state) {
    PackContext pack;
    if (!pack.load()) {
        vexa::bench::setupFailed(state, "no GL context, no pack or no English texts");
        return;
    }
    render::RenderWorld& world = pack.world;
    gameplay::Stage stage(pack.context, "stage1");
    stage.backdrop = stage.silent = true;
    if (!stage.load()) {
        vexa::bench::setupFailed(state, "stage1 did not load");
        return;
    }
    stage.jumpToCheckpoints({0}, 0.0f);
    stage.render(world);
    const std::vector<render::MeshInstance> drawn = world.meshInstances;
    world.view = Mat4::lookAt({6.0f, 2.0f, 5.5f}, {6.0f, 1.15f, 1.0f}, {0.0f, 1.0f, 0.0f});
    world.cameraPos = {6.0f, 2.0f, 5.5f};
    if (drawn.size() < 10) {
        vexa::bench::setupFailed(state, "stage1 drew fewer than 10 instances");
        return;
    }
    double restoreSeconds = 0.0, cullSeconds = 0.0;
    long long frames = 0;
    size_t kept = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        world.meshInstances.assign(drawn.begin(), drawn.end());
        const auto restored = std::chrono::steady_clock::now();
        frontend::cullBackdrop(world, 0);
        restoreSeconds += std::chrono::duration<double>(restored - start).count();
        cullSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - restored).count();
        kept = world.meshInstances.size();
        ++frames;
    }
    vexa::bench::report("backdrop cone cull over stage1", cullSeconds * 1e6 / double(frames), "us per frame");
    vexa::bench::report("backdrop instances drawn by stage1", double(drawn.size()), "instances");
    vexa::bench::report("backdrop instances kept by the cull", double(kept), "instances");
    benchmark::DoNotOptimize(restoreSeconds);
}

BENCHMARK(backdropCull)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

VEXA_BENCH_MAIN()
