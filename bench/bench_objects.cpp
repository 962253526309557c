// The stage objects' per-step and per-frame costs: the props' step and the scene's draw for the
// pack's stage1 with 40 props playing their idle loop.
#include "gameplay/stage/stage.h"
#include "render/render_world.h"
#include "support/stage/headless_stage.h"
#include "support/test_support.h"

#include "report.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

}  // namespace

VEXA_BENCH_MAIN()
