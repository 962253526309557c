// The heroes' costs: building a hero from its cached description (a drop-in does it in play),
// with and without the jump-play analysis of its kicks; four heroes stepped headless (walking,
// turning, idling) per hero step, with the allocations after warm-up; and a combo blow offered
// to a crowd; and the world collision and height step of a walking hero against full geometry
// tables.
#include "core/assets/assets.h"
#include "gameplay/characters/character_assets.h"
#include "gameplay/enemies/enemy.h"
#include "gameplay/heroes/hero.h"
#include "gameplay/stage/stage_geometry.h"
#include "gameplay/stage/stage_world.h"
#include "gl/texture_cache.h"
#include "state/game_context.h"

#include "allocation_count.h"
#include "report.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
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

// A world stepping at 1/80 s on the bench's pack with the four heroes on it, x apart along x at
// depth z.
struct FourHeroes {
    HeroBench setup;
    std::unique_ptr<gameplay::StageWorld> world;
    std::unique_ptr<gameplay::CharacterCache> cache;
    std::vector<std::unique_ptr<gameplay::Hero>> heroes;

    // False, with the failure reported, when the pack or a hero does not load.
    bool setUp(benchmark::State& state, float x, float z) {
        if (!setup.open(state)) {
            return false;
        }
        world = std::make_unique<gameplay::StageWorld>(&setup.context);
        world->worldDt = 0.0125f;
        world->k = 1.0f;
        cache = std::make_unique<gameplay::CharacterCache>(setup.context);
        const char* names[4] = {"max", "alfred", "bruce", "lisa"};
        for (int i = 0; i < 4; ++i) {
            const std::shared_ptr<gameplay::CharacterAssets> a = cache->load(names[i]);
            if (!a) {
                bench::setupFailed(state, std::string(names[i]) + " did not load");
                return false;
            }
            heroes.push_back(std::make_unique<gameplay::Hero>(world.get(), a, nullptr, i, Vec3{float(i) * x, 0, z}, 0.0f));
            world->heroes.push_back(heroes.back().get());
        }
        return true;
    }
};

// Runs one step 10000 times, timing it and counting the allocations after 100 steps of warm-up;
// the step says how many actor steps it made.
template <typename Step>
void timeSteps(const Step& step, const char* timeLabel, const char* unit, const char* allocationLabel) {
    const int kSteps = 10000;
    long long steps = 0;
    long long allocations = 0;
    double seconds = 0.0;
    for (int s = 0; s < kSteps; ++s) {
        if (s == 100) {
            allocations = -bench::allocationCount();
        }
        const auto start = std::chrono::steady_clock::now();
        steps += step(s);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    allocations += bench::allocationCount();
    bench::report(timeLabel, seconds * 1e6 / double(steps), unit);
    bench::report(allocationLabel, double(allocations), "per 10000 steps");
}

// Four heroes on one world, each stepped as the stage's actors step does.
void stepFourHeroes(benchmark::State& state) {
    FourHeroes w;
    if (!w.setUp(state, 1.0f, 0.0f)) {
        return;
    }
    PlayerInput inputs[4];
    for (int i = 0; i < 4; ++i) {
        w.world->playerInputs[i] = &inputs[i];
    }
    for (auto _ : state) {
        timeSteps(
            [&](int s) {
                // Hero 0 turns back and forth, hero 1 walks a circle, the others idle on guard.
                w.heroes[0]->wantedFacing = (s / 400) % 2 ? 1.5f : -1.5f;
                inputs[1].right = (s / 200) % 2 == 0;
                inputs[1].up = !inputs[1].right;
                for (const auto& hero : w.heroes) {
                    hero->update();
                }
                return 4;
            },
            "hero step, four heroes", "us per hero step", "allocations after warm-up");
    }
}
BENCHMARK(stepFourHeroes)->Iterations(1);

// Max's first combo blow inside its hit window, delivered each step to 20 enemies and 3 other
// heroes that it does not reach.
void offerComboBlow(benchmark::State& state) {
    FourHeroes w;
    if (!w.setUp(state, 3.0f, 3.0f)) {
        return;
    }
    const std::shared_ptr<gameplay::CharacterAssets> thug = w.cache->load("thug");
    if (!thug) {
        bench::setupFailed(state, "thug did not load");
        return;
    }
    std::vector<std::unique_ptr<gameplay::Enemy>> enemies;
    for (int i = 0; i < 20; ++i) {
        gameplay::EnemySpawn spawn;
        spawn.pos = {float(i % 5) * 1.5f - 3.0f, 0.0f, -3.0f - float(i / 5) * 1.5f};
        spawn.life = 60;
        enemies.push_back(gameplay::makeEnemy(w.world.get(), thug, nullptr, spawn));
        w.world->enemies.push_back(enemies.back().get());
    }
    gameplay::Hero& max = *w.heroes[0];
    if (max.comboCount < 2) {
        bench::setupFailed(state, "max has no combo row 1");
        return;
    }
    max.combo = 1;
    max.comboRowState[1] = {};
    max.comboTime = 0.3f;
    for (auto _ : state) {
        timeSteps(
            [&](int) {
                max.deliverBlows();
                return 1;
            },
            "combo blow offered to 20 enemies and 3 heroes", "us per step", "combo blow allocations after warm-up");
    }
}
BENCHMARK(offerComboBlow)->Iterations(1);

// Fills the tables to their sizes: 80 floors in a 10 x 8 grid of 2 m tiles, 80 walls (64 short
// checkpoint walls on the tiles' edges, the 3 camera walls and a body wall per enemy and hero
// list), 100 crates of 0.5 m, none of them across the hero's circle about the origin.
void fillGeometry(gameplay::StageGeometry& g) {
    using gameplay::StageGeometry;
    g.floorCount = StageGeometry::kMaxFloors;
    for (int i = 0; i < g.floorCount; ++i) {
        const float x0 = float(i % 10) * 2.0f - 10.0f, z0 = float(i / 10) * 2.0f - 8.0f;
        StageGeometry::makeFloor(g.floors[i], -1, x0, z0, x0 + 2, z0, x0 + 2, z0 + 2, x0, z0 + 2, 0.0f);
        g.floorLists[gameplay::SectionCheckpoint][i] = i;
    }
    g.floorListCount[gameplay::SectionCheckpoint] = g.floorCount;
    int walls = 0;
    const auto addWall = [&](int section, float x0, float z0, float x1, float z1) {
        StageGeometry::makeWall(g.walls[walls], x0, z0, x1, z1, -1.0f, 4.0f, 0.1f);
        g.wallLists[section][g.wallListCount[section]++] = walls++;
    };
    for (int i = 0; i < 64; ++i) {
        const float x = float(i % 8) * 2.0f - 8.0f, z = float(i / 8) * 2.0f - 8.0f;
        if (std::fabs(x) < 4.0f && std::fabs(z) < 4.0f) {
            addWall(gameplay::SectionCheckpoint, x + 10.0f, z, x + 10.5f, z);  // out of the circle's way
        } else {
            addWall(gameplay::SectionCheckpoint, x, z, x + 0.5f, z);
        }
    }
    addWall(gameplay::SectionCamera, -10, -8, 10, -8);
    addWall(gameplay::SectionCamera, -10, 8, 10, 8);
    addWall(gameplay::SectionCamera, -10, -8, -10, 8);
    for (int i = 0; i < 8; ++i) addWall(gameplay::SectionEnemyBodies, float(i) - 8.0f, 6.0f, float(i) - 7.8f, 6.0f);
    for (int i = 0; i < 5; ++i) addWall(gameplay::SectionHeroBodies, float(i) + 4.0f, 6.0f, float(i) + 4.2f, 6.0f);
    g.wallCount = walls;
    g.boxCount = StageGeometry::kMaxBoxes;
    for (int i = 0; i < g.boxCount; ++i) {
        const float x = float(i % 10) * 1.8f - 9.0f, z = float(i / 10) * 0.3f + 4.5f;
        g.boxes[i] = {x, 0.0f, z, 0.25f, 0.5f, 0.25f, 0.1f, i};
    }
}

// Max walking a circle of 1.5 m about the origin; only its world collision and height step are
// timed.
void collideWithFullTables(benchmark::State& state) {
    FourHeroes w;
    if (!w.setUp(state, 0.0f, 0.0f)) {
        return;
    }
    fillGeometry(w.world->geometry);
    if (w.world->geometry.wallCount != gameplay::StageGeometry::kMaxWalls) {
        bench::setupFailed(state, "the wall table is not full");
        return;
    }
    gameplay::Hero& max = *w.heroes[0];
    for (auto _ : state) {
        timeSteps(
            [&](int s) {
                const float a = float(s) * 0.01f;
                max.prevPelvis = max.pelvisPosition;
                max.position = Vec3{1.5f * std::cos(a), max.position.y, 1.5f * std::sin(a)};
                max.pelvisPosition = Vec3{max.position.x, max.pelvisPosition.y, max.position.z};
                max.collideWithWorld();
                max.heightStep();
                return 1;
            },
            "collision and height against full tables", "us per hero step", "collision allocations after warm-up");
    }
}
BENCHMARK(collideWithFullTables)->Iterations(1);

void buildHeroPlain(benchmark::State& state) { buildHero(state, false); }
void buildHeroJumpPlay(benchmark::State& state) { buildHero(state, true); }
BENCHMARK(buildHeroPlain);
BENCHMARK(buildHeroJumpPlay);

}  // namespace

VEXA_BENCH_MAIN()
