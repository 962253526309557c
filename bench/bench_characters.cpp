// The characters' load-time costs: the clip analysis of the pack's max (every clip, heights on),
// run once per character name and stage when the first fighter of the name is built.
#include "core/assets/assets.h"
#include "gameplay/characters/character.h"
#include "gameplay/stage/stage_world.h"
#include "gl/texture_cache.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include "report.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using namespace vexa;

class BenchCharacter : public gameplay::Character {
public:
    using Character::Character;
    void update() override {}
    int hit(const gameplay::Blow&) override { return 0; }
    bool isHero() const override { return true; }
};

void analyseMax(benchmark::State& state) {
    Assets assets;
    if (!assets.load(bench::packAssets())) {
        bench::setupFailed(state, "the content pack did not load");
        return;
    }
    gl::TextureCache textures(&assets, gl::TextureMaking::SizesOnly);
    GameContext context;
    context.assets = &assets;
    context.textures = &textures;
    context.gameplayChanges.guardSnap = true;
    gameplay::StageWorld world(&context);
    std::ifstream file(assets.gameDataPath("characters/max.json"));
    if (!file) {
        bench::setupFailed(state, "max.json is missing");
        return;
    }
    nlohmann::json root;
    file >> root;
    const std::shared_ptr<const gameplay::CharacterDef> def = gameplay::readCharacterDef(root);
    std::vector<double> ms;
    for (auto _ : state) {
        // Each name's first fighter analyses a fresh model: load it outside the timing.
        state.PauseTiming();
        auto assetsRecord = std::make_shared<gameplay::CharacterAssets>();
        assetsRecord->def = def;
        assetsRecord->model = std::make_shared<scene::Model>();
        if (!assetsRecord->model->load(assets.modelPath("characters", "max"), textures)) {
            bench::setupFailed(state, "max's model did not load");
            return;
        }
        BenchCharacter fighter(&world, assetsRecord, nullptr);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        fighter.analyseClips({});
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(assetsRecord->model->animations.data());
    }
    if (!ms.empty()) {
        bench::report("clip analysis of max, median", bench::percentile(ms, 0.5), "ms per character name");
        bench::report("clip analysis of max, 95th percentile", bench::percentile(ms, 0.95), "ms per character name");
    }
}
BENCHMARK(analyseMax)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

VEXA_BENCH_MAIN()
