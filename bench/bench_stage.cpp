// The stage core's per-step costs: collision queries over full geometry tables (80 floors, 80
// walls, 100 boxes), the worst steering case, one step's queries for 24 characters, the
// camera step with 4 heroes and 20 engaged enemies, a whole headless stage step with as many,
// against real time at one step of 1/60 s a frame, and the load of the pack's stage1.
#include "gameplay/stage/stage.h"
#include "gameplay/stage/stage_geometry.h"
#include "state/game_context.h"
#include "support/stage/headless_stage.h"

#include "report.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using vexa::Vec3;
using vexa::gameplay::StageGeometry;

// Full tables spread over a 100 m street, so that a query near its middle scans every entry.
std::unique_ptr<StageGeometry> fullGeometry() {
    auto g = std::make_unique<StageGeometry>();
    for (int i = 0; i < StageGeometry::kMaxFloors; ++i) {
        // 80 floors at a pitch of 1.25 start at x = 0 to 98.75. Each is 1 wide, which leaves gaps
        // of 0.25: a sample at x = 2.3 lies between the floor ending at 2.25 and the one starting
        // at 2.5.
        const float x = float(i) * 1.25f;
        StageGeometry::makeFloor(g->floors[i], i % 2 ? i : -1, x, -6, x + 1, -6, x + 1, 6, x, 6, float(i % 3) * 0.1f);
        // The floor and wall queries below pass 0 as their first argument, so list 0 names every
        // entry of the table.
        g->floorLists[0][i] = i;
    }
    // The table and its list have separate counts, and both must match what was filled in.
    g->floorCount = g->floorListCount[0] = StageGeometry::kMaxFloors;
    for (int i = 0; i < StageGeometry::kMaxWalls; ++i) {
        const float x = float(i) * 1.25f;
        // The walls start at z = 7, while the samples stay between z = -5 and 5, so no hit cuts a
        // scan short. The boxes, at z = 9, are out of reach in the same way.
        StageGeometry::makeWall(g->walls[i], x, 7, x + 1, 8, 0, 4, 0.3f);
        g->wallLists[0][i] = i;
    }
    g->wallCount = g->wallListCount[0] = StageGeometry::kMaxWalls;
    for (int i = 0; i < StageGeometry::kMaxBoxes; ++i) {
        g->boxes[i] = {float(i), 0.0f, 9.0f, 0.3f, 1.0f, 0.3f, 0.05f, i};
    }
    g->boxCount = StageGeometry::kMaxBoxes;
    return g;
}

// Runs one query per iteration and reports the mean time of one call.
template <typename Query>
void timeQueries(benchmark::State& state, const char* name, Query query) {
    // The running count doubles as the sample index, so successive calls ask about different
    // points. The clock is read only around the whole loop, as reading it for each call would
    // distort times this small.
    long long calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        query(calls);
        ++calls;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (calls > 0) {
        vexa::bench::report(name, seconds * 1e6 / double(calls), "us per call");
    }
}

// Walks x from 0.3 to 96.3 and z from -5 to 5. As 97 and 11 share no factor, 1,067 different
// points pass before the first repeats; i = 100 gives x = 3.3 and z = -4.
Vec3 sample(long long i) {
    return {float(i % 97) + 0.3f, 0.5f, float(i % 11) - 5.0f};
}

void floorUnderFull(benchmark::State& state) {
    const auto g = fullGeometry();
    timeQueries(state, "floorUnder, 80 floors", [&](long long i) { benchmark::DoNotOptimize(g->floorUnder(0, sample(i))); });
}
BENCHMARK(floorUnderFull);

void crossesWallFull(benchmark::State& state) {
    const auto g = fullGeometry();
    timeQueries(state, "crossesWall, 80 walls", [&](long long i) {
        const Vec3 from = sample(i);
        // The short diagonal ends at z = 5.1 at most, still clear of the walls.
        benchmark::DoNotOptimize(g->crossesWall(0, from, {from.x + 0.1f, from.y, from.z + 0.1f}, -1));
    });
}
BENCHMARK(crossesWallFull);

void clampMoveXFull(benchmark::State& state) {
    const auto g = fullGeometry();
    timeQueries(state, "clampMoveX, 100 boxes", [&](long long i) {
        benchmark::DoNotOptimize(g->clampMoveX({0.1f, 0, 0.1f}, sample(i), 0.0f));
    });
}
BENCHMARK(clampMoveXFull);

void steerAroundBlocked(benchmark::State& state) {
    // A character shut in by a box: every direct and rotated step of both walks is blocked.
    auto g = fullGeometry();
    // Overwrites entry 0 instead of adding one, so the table stays at 100 boxes. The walk starts
    // at x = 50.1, only 0.1 from the box's 50.
    g->boxes[0] = {50.0f, 0.0f, 0.0f, 0.05f, 2.0f, 0.05f, 2.0f, 0};
    timeQueries(state, "steerAround from mode 0, every rotation blocked", [&](long long) {
        // The mode is passed as a variable the call can change, so it is set back to 0 each time;
        // otherwise a call could start from where the last one ended.
        int mode = 0;
        benchmark::DoNotOptimize(g->steerAround({50.1f, 1, 0}, {60, 1, 0}, mode));
    });
}
BENCHMARK(steerAroundBlocked);

void stepOf24Characters(benchmark::State& state) {
    const auto g = fullGeometry();
    long long steps = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int c = 0; c < 24; ++c) {
            // Gives each character of a step its own point: step 0 uses samples 0 to 23, step 1
            // uses 24 to 47.
            const Vec3 pos = sample(steps * 24 + c);
            const Vec3 move{0.05f, 0.0f, 0.03f};
            Vec3 to{pos.x + move.x, pos.y, pos.z + move.z};
            benchmark::DoNotOptimize(g->floorUnder(0, pos));
            benchmark::DoNotOptimize(g->floorUnder(0, to));
            benchmark::DoNotOptimize(g->segmentBlockedByWall(0, pos, to, -1));
            // The same move reversed, so the walls are checked both ahead of the character and
            // behind it.
            Vec3 back{pos.x - move.x, pos.y, pos.z - move.z};
            benchmark::DoNotOptimize(g->segmentBlockedByWall(0, pos, back, -1));
            benchmark::DoNotOptimize(g->clampMoveX(move, pos, 0.0f));
            benchmark::DoNotOptimize(g->clampMoveZ(move, pos, 0.0f));
            int mode = 0;
            benchmark::DoNotOptimize(g->steerAround(pos, {pos.x + 2.0f, pos.y, pos.z}, mode));
        }
        ++steps;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // One step here is the full set of queries for all 24 characters, so the figure is in
    // milliseconds and not in microseconds as in timeQueries.
    if (steps > 0) {
        vexa::bench::report("one step's queries of 24 characters", seconds * 1e3 / double(steps), "ms per step");
    }
}
BENCHMARK(stepOf24Characters);

void cameraStep(benchmark::State& state) {
    using namespace vexa::gameplay;
    vexa::GameContext context;
    Stage stage(context, "bench");
    // A mistake in the description throws; it is caught here and reported as a failed setup
    // instead of ending the program.
    try {
        stage.description = readStageDef(nlohmann::json::parse(R"({
            "camera": {"keys": [{"start": [0, 2.5, 7], "end": [40, 2.5, 7]}]},
            "checkpoints": [{"start": [0, 0, 0], "end": [40, 0, 0], "lengthSq": 1600, "camDist": [5, 8],
                             "view": {"minX": -5, "maxX": 45, "minZ": -6, "maxZ": 6, "minY": 1}}]})"));
    } catch (const std::exception& e) {
        vexa::bench::setupFailed(state, std::string("the street description: ") + e.what());
        return;
    }
    // Stage::load is not called in this benchmark, so the checkpoints, the time step and the
    // characters are put in place by hand.
    stage.checkpoints = stage.description->checkpoints;
    stage.world.k = 1.0f;
    stage.world.worldDt = 0.0125f;
    for (int i = 0; i < 4; ++i) {
        stage.ownedHeroes.push_back(std::make_unique<Hero>(&stage.world, nullptr, nullptr, i, Vec3{float(i), 0, float(i % 2)}, 0.0f));
        // The world keeps plain pointers while the owned list holds the objects. They stay valid
        // as the list grows, because only the unique_ptr moves, not the hero.
        stage.world.heroes.push_back(stage.ownedHeroes.back().get());
    }
    for (int i = 0; i < 20; ++i) {
        EnemySpawn spawn;
        // Two rows of ten: x runs from 2 to 11 and z is -1 or 1, so enemy 13 stands at x = 5, z =
        // 1.
        spawn.pos = {float(i % 10) + 2.0f, 0.0f, float(i / 10) * 2.0f - 1.0f};
        stage.ownedEnemies.push_back(std::make_unique<Enemy>(&stage.world, nullptr, nullptr, spawn));
        stage.ownedEnemies.back()->engaged = 1;
        stage.world.enemies.push_back(stage.ownedEnemies.back().get());
    }
    // Comes after the characters are in the world and before the timing, so the first timed step
    // starts from a placed camera.
    stage.placeCamera();
    timeQueries(state, "camera step, 4 heroes and 20 engaged enemies", [&](long long i) {
        // The heroes walk along the street so the camera keeps scrolling.
        for (Hero* hero : stage.world.heroes) {
            // All four heroes share one x, which climbs by 0.01 a call to 29.99 and then jumps
            // back to 0, so they stay within the 40 m street however many iterations run.
            hero->pelvisPosition.x = float(i % 3000) * 0.01f;
        }
        stage.cameraStep();
        benchmark::DoNotOptimize(stage.camera.eye);
    });
}
BENCHMARK(cameraStep);

void stageStep(benchmark::State& state) {
    using namespace vexa::gameplay;
    vexa::test::HeadlessStage::Options options;
    options.stage = "street";
    options.players = 4;
    // The checkpoint's exit is set to never, so that the stage does not move on while the
    // benchmark repeats its steps.
    options.description = nlohmann::json::parse(R"({"id": "street", "enemies": ["thug"],
        "camera": {"keys": [{"start": [0, 2.5, 7], "end": [40, 2.5, 7]}]},
        "checkpoints": [{"start": [0, 0, 0], "end": [40, 0, 0], "lengthSq": 1600, "exit": {"never": true},
                         "view": {"minX": -5, "maxX": 45, "minZ": -6, "maxZ": 6, "minY": 1}}]})");
    vexa::test::HeadlessStage run(options);
    if (!run.spawnThugs(20)) {
        vexa::bench::setupFailed(state, "the pack's thugs do not spawn");
        return;
    }
    // Sets the phase directly, so the timed steps start in play.
    run->phase = PhasePlay;
    const float dt = 1.0f / 60.0f;
    long long steps = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        run.step(1, dt);
        ++steps;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (steps > 0 && seconds > 0.0) {
        // At 100 us a step, for example, the speed is 0.016667 / 0.0001, about 167 x real time.
        const double perStep = seconds / double(steps);
        vexa::bench::report("headless stage step, 4 heroes and 20 enemies", perStep * 1e6, "us per step");
        vexa::bench::report("headless stage speed at 60 steps a second", dt / perStep, "x real time");
    }
}
BENCHMARK(stageStep);

// Stage::load of the pack's stage1 on the headless services (textures read for their sizes only,
// so the figure is the load's own work: description, characters, models, sounds and path data).
void loadStageOne(benchmark::State& state) {
    vexa::test::HeadlessServices services;
    services.context.game.players[0].hero = "max";
    services.context.game.players[0].active = true;
    // Summed from the load calls alone, so building and destroying each stage stays out of the
    // figure.
    double seconds = 0.0;
    long long loads = 0;
    for (auto _ : state) {
        // A new stage for every iteration, so no load starts from one that is already filled; the
        // services are shared by all of them and outlive each.
        vexa::gameplay::Stage stage(services.context, "stage1");
        const auto start = std::chrono::steady_clock::now();
        const bool loaded = stage.load();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!loaded) {
            vexa::bench::setupFailed(state, "stage1 does not load");
            return;
        }
        ++loads;
    }
    if (loads > 0) {
        vexa::bench::report("load of stage1, headless", seconds * 1e3 / double(loads), "ms per load");
    }
}
// The count is fixed at 20 loads, so the mean rests on the same number of loads in every run.
BENCHMARK(loadStageOne)->Iterations(20);

}  // namespace

VEXA_BENCH_MAIN()
