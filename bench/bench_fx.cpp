// Particle emitters at their limit: 800 live sparks with streaks, updated and drawn per step,
// and the heap allocations a step makes once the emitter has warmed up.
#include "render/fx/effect_random.h"
#include "render/fx/particle_emitter.h"
#include "render/render_world.h"

#include "allocation_count.h"
#include "report.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

using vexa::fx::ParticleEmitter;

constexpr float kStep = 0.0125f;

// A spark fountain that keeps 800 particles alive, landing on the floor with splashes.
ParticleEmitter::Handle fullEmitter() {
    // The fixed seed comes before the emitter is made and started, so that both benchmarks begin
    // from the same random sequence.
    vexa::fx::seedRandom(12345);
    ParticleEmitter::Handle e = ParticleEmitter::create();
    ParticleEmitter::configure(e.get(), 0, 0.05f, vexa::Vec3(0, 1, 0), vexa::Vec3(0, 9, 0), 0.3f, 6000.0f);
    ParticleEmitter::setMode(e.get(), 2);
    ParticleEmitter::start(e.get());
    return e;
}

void step(ParticleEmitter* e, vexa::render::RenderWorld& world) {
    ParticleEmitter::update(e, kStep);
    // Emptied before each draw, so that one step's records do not pile up on the last one's.
    world.clear();
    ParticleEmitter::draw(e, world);
}

void emitterStep(benchmark::State& state) {
    ParticleEmitter::Handle e = fullEmitter();
    vexa::render::RenderWorld world;
    // 2000 steps of 0.0125 s are 25 s of effect time; drawing as well lets the world's buffers
    // grow before allocations are counted.
    for (int i = 0; i < 2000; ++i) {
        step(e.get(), world);
    }
    long long steps = 0;
    long long live = 0;
    const long long allocationsBefore = vexa::bench::allocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        step(e.get(), world);
        // Summed per step, so that the mean reported below shows how many particles the timing
        // really covers.
        live += ParticleEmitter::count(e.get());
        ++steps;
        benchmark::DoNotOptimize(world.drawRecords.data());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Read before the counter and the reports below, whose own allocations would otherwise be
    // charged to the steps.
    const long long made = vexa::bench::allocationCount() - allocationsBefore;
    state.counters["live"] = double(live) / double(steps);
    vexa::bench::report("emitter update and draw, 800 live sparks", seconds * 1000.0 / double(steps), "ms per step");
    vexa::bench::report("mean live particles", double(live) / double(steps), "particles");
    vexa::bench::report("allocations per step after warm-up", double(made) / double(steps), "allocations");
}

// With a fixed count the library does not rerun the function to find one, which would repeat the
// warm-up and the reports.
BENCHMARK(emitterStep)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// Leaves out clearing and drawing, so the gap to emitterStep is roughly their cost.
void emitterUpdateOnly(benchmark::State& state) {
    ParticleEmitter::Handle e = fullEmitter();
    for (int i = 0; i < 2000; ++i) {
        ParticleEmitter::update(e.get(), kStep);
    }
    for (auto _ : state) {
        ParticleEmitter::update(e.get(), kStep);
        benchmark::DoNotOptimize(e->particles.data());
    }
}

BENCHMARK(emitterUpdateOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

VEXA_BENCH_MAIN()
