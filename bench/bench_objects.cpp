// The stage objects' per-step and per-frame costs: the props' step and the scene's draw for the
// pack's stage1 with 40 props playing their idle loop, the whole stage's frame with 4 heroes
// and 20 enemies, and the weapons' step with a full list of items and shots among a crowd of
// fighters.
#include "gameplay/stage/stage.h"
#include "render/render_world.h"
#include "support/stage/headless_stage.h"
#include "support/test_support.h"

#include "allocation_count.h"
#include "report.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using nlohmann::json;

// stage1 with 40 swaying lamps in its first checkpoint.
std::unique_ptr<vexa::test::HeadlessStage> lampStreet() {
    json d = json::parse(vexa::test::readFile(vexa::bench::packAssets() / "gamedata" / "stages" / "stage1.json"));
    json lamp = d["props"][5];
    json list = json::array();
    for (int i = 0; i < 40; ++i) {
        lamp["pos"] = {float(i) - 5.0f, 0.0, 5.5};
        d["props"].push_back(lamp);
        list.push_back(int(d["props"].size()) - 1);
    }
    d["checkpoints"][0]["props"] = list;
    vexa::test::HeadlessStage::Options options;
    options.description = d;
    auto run = std::make_unique<vexa::test::HeadlessStage>(options);
    if (!(*run)->loadScene()) {
        return nullptr;
    }
    (*run)->setupProps();
    (*run)->world.worldDt = 0.0125f;
    return run;
}

template <typename Work>
void timeEach(benchmark::State& state, const char* name, const char* unit, Work work) {
    std::unique_ptr<vexa::test::HeadlessStage> run = lampStreet();
    if (!run) {
        vexa::bench::setupFailed(state, "stage1's scene did not load");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work(**run);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    vexa::bench::report(name, vexa::bench::percentile(times, 0.5), unit);
}

void propsStep(benchmark::State& state) {
    timeEach(state, "updateProps with 40 animated props", "ms median a step",
             [](vexa::gameplay::Stage& stage) { stage.updateProps(); });
}
BENCHMARK(propsStep)->Iterations(5000)->Unit(benchmark::kMicrosecond);

void sceneDraw(benchmark::State& state) {
    vexa::render::RenderWorld world;
    timeEach(state, "drawScene with 40 animated props", "ms median a frame", [&world](vexa::gameplay::Stage& stage) {
        world.meshInstances.clear();
        stage.drawScene(world);
    });
}
BENCHMARK(sceneDraw)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Stage::render filling the frame's records, without GL, for the loaded stage1.
void stageRender(benchmark::State& state) {
    // The loading stage links the pack's folders into its own root: they need a full path.
    const std::filesystem::path data = std::filesystem::absolute(vexa::bench::packAssets()).parent_path().parent_path();
    setenv("VEXA_TEST_PACK", data.c_str(), 0);
    vexa::test::HeadlessStage::Options options;
    options.load = true;
    options.players = 4;
    options.services.recordAudio = false;  // the game keeps no record of its sounds
    vexa::test::HeadlessStage run(options);
    if (!run.loaded || run->ownedHeroes.size() != 4 || !run.spawnThugs(20)) {
        vexa::bench::setupFailed(state, "stage1 with 4 heroes and 20 enemies did not load");
        return;
    }
    for (int i = 0; i < 200; ++i) {
        run.draw();  // warm: the frame's lists and the characters' draw buffers reach their size
    }
    std::vector<double> times;
    times.reserve(size_t(state.max_iterations));
    const long long allocationsBefore = vexa::bench::threadAllocationCount();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        run.draw();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const long long allocations = vexa::bench::threadAllocationCount() - allocationsBefore;
    vexa::bench::report("Stage::render, 4 heroes and 20 enemies", vexa::bench::percentile(times, 0.5),
                        "ms median a frame");
    vexa::bench::reportAtMost("Stage::render, 4 heroes and 20 enemies: allocations",
                              double(allocations) / double(std::max<size_t>(times.size(), 1)), "per frame", 0);
}
BENCHMARK(stageRender)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// 100 items (60 lying, 20 falling, 20 flying) and 40 bullets beside 23 thugs and a hero; none
// of them strikes anyone, so every step starts from the same lists.
void weaponsStep(benchmark::State& state) {
    using namespace vexa::gameplay;
    vexa::test::HeadlessStage run;
    Stage& stage = *run;
    if (!stage.weapons.load(run.services.context, stage.world) || !run.spawnThugs(23)) {
        vexa::bench::setupFailed(state, "the weapons model or the thugs did not load");
        return;
    }
    Weapons& weapons = stage.weapons;
    for (int i = 0; i < 100; ++i) {
        const float x = float(i % 20);
        weapons.add(i % 9, i, {x, 0.0f, 4.5f});
        WeaponItem& item = weapons.items.back();
        item.lyingTime = 0.0f;
        if (i >= 60 && i < 80) {
            item.state = WeaponFalling;
            item.pos.y = 1.0f;
            item.spin = 2.0f;
        } else if (i >= 80) {
            item.state = WeaponFlying;
            item.pos = {x * 0.5f, 1.0f, 4.3f};
            item.heading = -1.5708f;
            item.throwDir = {1.0f, 0.0f, 0.0f};
        }
    }
    for (int i = 0; i < 40; ++i) {
        weapons.fire(i % 3, {float(i % 20) * 0.5f, 1.0f + 0.02f * float(i), 4.6f}, {1.0f, 0.0f, 0.0f}, 0.0f, -1);
    }
    const std::vector<WeaponItem> items = weapons.items;
    const std::vector<Shot> shots = weapons.shots;
    stage.world.worldDt = 0.0125f;
    stage.world.k = 1.0f;
    std::vector<double> times;
    for (auto _ : state) {
        weapons.items = items;
        weapons.shots = shots;
        const auto start = std::chrono::steady_clock::now();
        weapons.update();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (weapons.items.size() != items.size() || weapons.shots.size() != shots.size()) {
        vexa::bench::setupFailed(state, fmt::format("{} items and {} shots left: one struck something", weapons.items.size(), weapons.shots.size()));
        return;
    }
    vexa::bench::report("Weapons::update with 100 items and 40 shots among 24 characters", vexa::bench::percentile(times, 0.5),
                        "ms median a step");
}
BENCHMARK(weaponsStep)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

VEXA_BENCH_MAIN()
