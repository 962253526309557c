// The enemies' step on the headless stage: 4 heroes and 20 real thugs in the enemy arena,
// traces off, with the spacing between bodies off and on; steps a second and allocations a step.
// The sound is mixed offline, a step's worth after each step and outside the timed part, so that
// the enemies' voices end on the stage's clock as they do in the game: on the device's clock they
// would pile up a hundred times faster than a fight makes them, and their table would grow.
#include "gameplay/enemies/enemy.h"
#include "gameplay/heroes/hero.h"
#include "state/game_context.h"
#include "support/stage/headless_stage.h"

#include "allocation_count.h"
#include "report.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vexa::gameplay;

void stepEnemies(benchmark::State& state, bool spacing) {
    setenv("VEXA_TEST_PACK", VEXA_PACK_DIR, 0);
    setenv("VEXA_CAPTURE", "1", 1);  // the mixer runs without a device: the loop below pulls the mix
    vexa::test::HeadlessStage::Options options;
    options.stage = "enemy_arena";
    options.players = 4;
    options.services.recordAudio = false;  // the game keeps no record of its sounds
    auto stage = std::make_unique<vexa::test::HeadlessStage>(options);
    Stage& s = **stage;
    const auto thug = s.characterCache.load("thug");
    if (!thug || !thug->model) {
        vexa::bench::setupFailed(state, "the pack's thug did not load");
        return;
    }
    s.context->gameplayChanges.enemiesKeepOffHeroes = spacing;
    s.context->gameplayChanges.enemiesKeepOffEnemies = spacing;
    for (int i = 0; i < 20; ++i) {
        EnemySpawn spawn;
        spawn.pos = {float(i % 10) * 0.7f - 5.0f, 0.0f, float(i / 10) * 1.2f - 0.6f};
        spawn.behaviour = 1;
        s.ownedEnemies.push_back(makeEnemy(&s.world, thug, nullptr, spawn));
        s.world.enemies.push_back(s.ownedEnemies.back().get());
        // Half of them walk into one another, the others stand on guard.
        if (i % 2 == 0) s.ownedEnemies.back()->status = Walking;
    }
    const auto oneStep = [&] {
        s.world.worldDt = 0.0125f;
        s.world.k = 1.0f;
        s.world.stageClock += 0.0125f;
        for (Enemy* e : s.world.enemies) e->update();
    };
    constexpr size_t kFramesPerStep = 600;  // 12.5 ms of the mixer's 48 kHz
    std::vector<float> mix(kFramesPerStep * 2);
    const auto mixStep = [&] { s.context->audio->mixOffline(mix.data(), kFramesPerStep); };
    for (int i = 0; i < 80; ++i) {  // warm: the first steps fill the pose buffers
        oneStep();
        mixStep();
    }
    long long steps = 0;
    long long allocations = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const long long allocationsBefore = vexa::bench::threadAllocationCount();
        const auto start = std::chrono::steady_clock::now();
        oneStep();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocations += vexa::bench::threadAllocationCount() - allocationsBefore;
        ++steps;
        mixStep();
    }
    if (steps > 0) {
        const std::string name = spacing ? "20 enemies, spacing on" : "20 enemies, spacing off";
        vexa::bench::report(name + ": steps", double(steps) / seconds, "per second");
        vexa::bench::report(name + ": step", seconds * 1e6 / double(steps), "us");
        vexa::bench::reportAtMost(name + ": allocations", double(allocations) / double(steps), "per step", 0);
    }
}

void spacingOff(benchmark::State& state) { stepEnemies(state, false); }
void spacingOn(benchmark::State& state) { stepEnemies(state, true); }
BENCHMARK(spacingOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(spacingOn)->Unit(benchmark::kMicrosecond);

}  // namespace

VEXA_BENCH_MAIN()
