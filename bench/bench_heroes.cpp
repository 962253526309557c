// The heroes' costs: building a hero from its cached description (a drop-in does it in play),
// with and without the jump-play analysis of its kicks.
#include "core/assets/assets.h"
#include "gameplay/characters/character_assets.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/stage/stage_world.h"
#include "gl/texture_cache.h"
#include "state/game_context.h"

#include "report.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using namespace vexa;

void buildHero(benchmark::State& state, bool jumpPlay) {
    Assets assets;
    if (!assets.load(bench::packAssets())) {
        bench::setupFailed(state, "the content pack did not load");
        return;
    }
    gl::TextureCache textures(&assets, gl::TextureMaking::SizesOnly);
    GameContext context;
    context.assets = &assets;
    context.textures = &textures;
    context.gameplayChanges.jumpBlowPlay = jumpPlay;
    gameplay::StageWorld world(&context);
    gameplay::CharacterCache cache(context);
    const std::shared_ptr<gameplay::CharacterAssets> max = cache.load("max");
    if (!max) {
        bench::setupFailed(state, "max did not load");
        return;
    }
    long long built = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        gameplay::Hero hero(&world, max, nullptr, 0, Vec3{0, 0, 0}, 0.0f);
        benchmark::DoNotOptimize(hero.pelvisPosition);
        ++built;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (built > 0) {
        bench::report(jumpPlay ? "hero built, with the jump-play analysis" : "hero built",
                      seconds * 1e3 / double(built), "ms");
    }
}

void buildHeroPlain(benchmark::State& state) { buildHero(state, false); }
void buildHeroJumpPlay(benchmark::State& state) { buildHero(state, true); }
BENCHMARK(buildHeroPlain);
BENCHMARK(buildHeroJumpPlay);

}  // namespace

VEXA_BENCH_MAIN()
