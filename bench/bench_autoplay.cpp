// The route planner's costs: a full grid build over full geometry tables, a search that spends
// its whole expansion budget, and the bot's everyday plan across a 52 m checkpoint. The bot's
// costs: its step for four heroes averaged over a play of stage1, and each stage of the game's
// list that the pack holds played by the bot without drawing, against real time.
#include "gameplay/autoplay/auto_nav.h"
#include "state/flow.h"
#include "support/stage/headless_stage.h"
#include "support/test_support.h"

#include "report.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using vexa::Vec3;
using vexa::gameplay::AutoNav;
using vexa::gameplay::StageGeometry;

void addWall(StageGeometry& g, float x0, float z0, float x1, float z1, float yMin, float yMax) {
    const int i = g.wallCount++;
    StageGeometry::makeWall(g.walls[i], x0, z0, x1, z1, yMin, yMax, 0.3f);
    g.wallLists[0][g.wallListCount[0]++] = i;
}

void addFloor(StageGeometry& g, float minX, float minZ, float maxX, float maxZ, float y) {
    const int i = g.floorCount++;
    StageGeometry::makeFloor(g.floors[i], -1, minX, minZ, maxX, minZ, maxX, maxZ, minX, maxZ, y);
    g.floorLists[0][g.floorListCount[0]++] = i;
}

// A 130 m square with full tables: six stacked floors a short step apart over all of it (so
// every cell holds six layers a walker can reach), the rest as small platforms, walls along
// the edges and across the square, and boxes in rows.
std::unique_ptr<StageGeometry> fullSquare() {
    auto g = std::make_unique<StageGeometry>();
    const float side = 130.0f;
    for (int i = 0; i < 6; ++i) {
        addFloor(*g, 0, 0, side, side, 1.6f + 0.3f * float(i));
    }
    while (g->floorCount < StageGeometry::kMaxFloors) {
        const float x = float(g->floorCount % 9) * 14.0f + 2.0f;
        const float z = float(g->floorCount / 9) * 14.0f + 2.0f;
        addFloor(*g, x, z, x + 4, z + 3, 1.6f + 0.1f * float(g->floorCount % 5));
    }
    addWall(*g, 0, 0, side, 0, -1, 10);
    addWall(*g, side, 0, side, side, -1, 10);
    addWall(*g, side, side, 0, side, -1, 10);
    addWall(*g, 0, side, 0, 0, -1, 10);
    while (g->wallCount < StageGeometry::kMaxWalls) {
        const int i = g->wallCount;
        const float x = float(i % 10) * 12.0f + 5.0f;
        const float z = float(i / 10) * 16.0f + 4.0f;
        addWall(*g, x, z, x + 3.0f, z + float(i % 3), 1.5f, 2.5f + float(i % 2));
    }
    for (int i = 0; i < StageGeometry::kMaxBoxes; ++i) {
        g->boxes[i] = {float(i % 10) * 12.0f + 9.0f, 1.6f, float(i / 10) * 12.0f + 9.0f, 0.5f, 1.0f, 0.5f, 0.05f, i};
    }
    g->boxCount = StageGeometry::kMaxBoxes;
    return g;
}

// A checkpoint 52 m long and 12 m deep: a street between two walls with crates, a raised
// pavement along one side and a loading dock to climb by a jump.
std::unique_ptr<StageGeometry> street() {
    auto g = std::make_unique<StageGeometry>();
    addWall(*g, 0, 0, 52, 0, -1, 6);
    addWall(*g, 0, 12, 52, 12, -1, 6);
    addWall(*g, 0, 0, 0, 12, -1, 6);
    addWall(*g, 52, 0, 52, 12, -1, 6);
    addWall(*g, 20, 0, 20, 7, -1, 6);  // a fence across the street with a gap
    addFloor(*g, 0, 0, 52, 2, 0.2f);
    addFloor(*g, 34, 6, 44, 12, 1.0f);
    for (int i = 0; i < 12; ++i) {
        g->boxes[i] = {4.0f + float(i) * 4.0f, 0.0f, 4.0f + float(i % 3) * 2.0f, 0.6f, 1.0f, 0.6f, 0.05f, i};
    }
    g->boxCount = 12;
    return g;
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void fullBuild(benchmark::State& state) {
    const auto g = fullSquare();
    std::vector<double> times;
    int cols = 0;
    int rows = 0;
    for (auto _ : state) {
        AutoNav nav;  // a fresh planner, so that the hash never spares the build
        const auto start = std::chrono::steady_clock::now();
        nav.build(*g, [](int id) { return id % 4 == 0; }, {});
        times.push_back(msSince(start));
        cols = nav.cols;
        rows = nav.rows;
    }
    if (cols == 0) {
        vexa::bench::setupFailed(state, "the square gave no grid");
        return;
    }
    vexa::bench::report("build " + std::to_string(cols) + "x" + std::to_string(rows) + ", 80 walls, 80 floors, 100 boxes",
                        vexa::bench::percentile(times, 0.5), "ms median");
}
BENCHMARK(fullBuild)->Iterations(20)->Unit(benchmark::kMillisecond);

void fullSearch(benchmark::State& state) {
    const auto g = fullSquare();
    AutoNav nav;
    nav.build(*g, {}, {});
    std::vector<double> times;
    std::vector<AutoNav::Step> route;
    bool reached = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // A goal that is nowhere: the search spends its whole budget.
        const bool ok = nav.planWhere({65, 2.5f, 65}, 0, [](const Vec3&) { return false; }, route, reached);
        times.push_back(msSince(start));
        if (!ok || reached) {
            vexa::bench::setupFailed(state, "the search did not run to its budget");
            return;
        }
    }
    vexa::bench::report("search of 400000 expansions", vexa::bench::percentile(times, 0.5), "ms median");
}
BENCHMARK(fullSearch)->Iterations(20)->Unit(benchmark::kMillisecond);

void planAcrossCheckpoint(benchmark::State& state) {
    const auto g = street();
    AutoNav nav;
    // The checkpoint's view box grown by 8 m.
    nav.build(*g, {}, {-8, -8, 60, 20});
    std::vector<double> times;
    std::vector<AutoNav::Step> route;
    bool reached = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = nav.plan({1.5f, 0.9f, 6}, -1, {50, 0, 9}, -2, route, reached);
        times.push_back(msSince(start));
        if (!ok || !reached) {
            vexa::bench::setupFailed(state, "the street's plan found no route");
            return;
        }
    }
    vexa::bench::report("plan across a 52 m checkpoint", vexa::bench::percentile(times, 0.5), "ms median");
}
BENCHMARK(planAcrossCheckpoint)->Iterations(200)->Unit(benchmark::kMillisecond);

constexpr float kStep = 1.0f / 60.0f;
constexpr int kStepCap = 72000;  // 20 minutes of stage time

// A stage loaded as the bot's CI plays it: the bot on, the heroes kept alive, a fixed seed, no
// sound.
std::unique_ptr<vexa::test::HeadlessStage> botStage(const std::string& name, int players) {
    vexa::test::HeadlessStage::Options options;
    options.stage = name;
    options.players = players;
    options.load = true;
    options.services.audio = false;
    auto run = std::make_unique<vexa::test::HeadlessStage>(options);
    if (!run->loaded) {
        return nullptr;
    }
    return run;
}

// The bot's step alone, for four heroes, over a play of stage1 to its end: the stage steps
// without its own call of the bot, which is timed here just before each step.
void botStepFourHeroes(benchmark::State& state) {
    vexa::test::ScopedEnv autoplay("VEXA_AUTOPLAY", "1");
    vexa::test::ScopedEnv god("VEXA_GOD", "1");
    vexa::test::ScopedEnv seed("VEXA_SEED", "4242");
    double botSeconds = 0.0;
    long long steps = 0;
    for (auto _ : state) {
        auto run = botStage("stage1", 4);
        if (!run || (*run)->world.heroes.size() != 4) {
            vexa::bench::setupFailed(state, "stage1 does not load with four heroes");
            return;
        }
        vexa::gameplay::Stage& stage = **run;
        stage.autoplay = false;  // the bench calls the bot itself
        stage.world.worldDt = kStep;
        for (int i = 0; i < kStepCap && !stage.ended && !stage.context->quit; ++i) {
            const auto start = std::chrono::steady_clock::now();
            stage.autoplayStep();
            botSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ++steps;
            run->step(1, kStep);
        }
    }
    if (steps > 0) {
        vexa::bench::report("bot step, 4 heroes, stage1", botSeconds * 1e6 / double(steps), "us per step");
    }
}
BENCHMARK(botStepFourHeroes)->Iterations(3)->Unit(benchmark::kMillisecond);

// One stage played by the bot with one hero until it ends (or for 20 minutes of stage time).
void botPlaysStage(benchmark::State& state, const std::string& name) {
    vexa::test::ScopedEnv autoplay("VEXA_AUTOPLAY", "1");
    vexa::test::ScopedEnv god("VEXA_GOD", "1");
    vexa::test::ScopedEnv seed("VEXA_SEED", "4242");
    double wall = 0.0;
    double simulated = 0.0;
    long long steps = 0;
    for (auto _ : state) {
        auto run = botStage(name, 1);
        if (!run) {
            vexa::bench::setupFailed(state, name + " does not load");
            return;
        }
        vexa::gameplay::Stage& stage = **run;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kStepCap && !stage.ended && !stage.context->quit; ++i) {
            run->step(1, kStep);
            ++steps;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += stage.world.stageClock;
    }
    if (wall > 0.0) {
        vexa::bench::report("bot plays " + name, simulated / wall, "x real time");
        vexa::bench::report("bot plays " + name + ", stage step with the bot", wall * 1e6 / double(steps), "us per step");
    }
}

// One benchmark for each stage of the list that the pack holds.
const bool stagesRegistered = [] {
    for (const std::string& name : vexa::flow::stageList()) {
        if (std::filesystem::exists(vexa::bench::packAssets() / "gamedata" / "stages" / (name + ".json"))) {
            benchmark::RegisterBenchmark(("botPlays/" + name).c_str(),
                                         [name](benchmark::State& state) { botPlaysStage(state, name); })
                ->Iterations(2)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

}  // namespace

VEXA_BENCH_MAIN()
