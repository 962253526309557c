// The heroes' costs: building a hero from its cached description (a drop-in does it in play),
// with and without the jump-play analysis of its kicks; and four heroes stepped headless
// (walking, turning, idling) per hero step, with the allocations after warm-up.
#include "core/assets/assets.h"
#include "gameplay/characters/character_assets.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/stage/stage_world.h"
#include "gl/texture_cache.h"
#include "state/game_context.h"

#include "allocation_count.h"
#include "report.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vexa;

// The pack, a texture cache that only reads sizes, and a context over both: what heroes load from.
struct HeroBench {
    Assets assets;
    gl::TextureCache textures{&assets, gl::TextureMaking::SizesOnly};
    GameContext context;

    bool open(benchmark::State& state) {
        if (!assets.load(bench::packAssets())) {
            bench::setupFailed(state, "the content pack did not load");
            return false;
        }
        context.assets = &assets;
        context.textures = &textures;
        return true;
    }
};

void buildHero(benchmark::State& state, bool jumpPlay) {
    HeroBench setup;
    if (!setup.open(state)) {
        return;
    }
    GameContext& context = setup.context;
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

// Four heroes on one world, each stepped as the stage's actors step does.
void stepFourHeroes(benchmark::State& state) {
    HeroBench setup;
    if (!setup.open(state)) {
        return;
    }
    GameContext& context = setup.context;
    gameplay::StageWorld world(&context);
    world.worldDt = 0.0125f;
    world.k = 1.0f;
    gameplay::CharacterCache cache(context);
    std::vector<std::unique_ptr<gameplay::Hero>> heroes;
    PlayerInput inputs[4];
    const char* names[4] = {"max", "alfred", "bruce", "lisa"};
    for (int i = 0; i < 4; ++i) {
        const std::shared_ptr<gameplay::CharacterAssets> a = cache.load(names[i]);
        if (!a) {
            bench::setupFailed(state, std::string(names[i]) + " did not load");
            return;
        }
        heroes.push_back(std::make_unique<gameplay::Hero>(&world, a, nullptr, i, Vec3{float(i), 0, 0}, 0.0f));
        world.heroes.push_back(heroes.back().get());
        world.playerInputs[i] = &inputs[i];
    }
    const int kSteps = 10000;
    long long steps = 0;
    long long allocations = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        for (int s = 0; s < kSteps; ++s) {
            if (s == 100) {
                allocations = -bench::allocationCount();
            }
            // Hero 0 turns back and forth, hero 1 walks a circle, the others idle on guard.
            heroes[0]->wantedFacing = (s / 400) % 2 ? 1.5f : -1.5f;
            inputs[1].right = (s / 200) % 2 == 0;
            inputs[1].up = !inputs[1].right;
            const auto start = std::chrono::steady_clock::now();
            for (const auto& hero : heroes) {
                hero->update();
            }
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            steps += 4;
        }
        allocations += bench::allocationCount();
    }
    if (steps > 0) {
        bench::report("hero step, four heroes", seconds * 1e6 / double(steps), "us per hero step");
        bench::report("allocations after warm-up", double(allocations), "per 10000 steps");
    }
}
BENCHMARK(stepFourHeroes)->Iterations(1);

void buildHeroPlain(benchmark::State& state) { buildHero(state, false); }
void buildHeroJumpPlay(benchmark::State& state) { buildHero(state, true); }
BENCHMARK(buildHeroPlain);
BENCHMARK(buildHeroJumpPlay);

}  // namespace

VEXA_BENCH_MAIN()
