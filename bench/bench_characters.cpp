// The characters' costs: the clip analysis of the pack's max (every clip, heights on), run once
// per character name and stage when the first fighter of the name is built; and the foot lift of
// a crowd, every frame.
#include "core/assets/assets.h"
#include "gameplay/characters/character.h"
#include "gameplay/characters/rotations.h"
#include "gameplay/stage/stage_world.h"
#include "gl/texture_cache.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include "report.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <memory>
#include <vector>

namespace {

using namespace vexa;

// A fighter that does nothing by itself: update is empty and a blow has no effect, so only the
// methods a benchmark calls directly do any work.
class BenchCharacter : public gameplay::Character {
public:
    using Character::Character;
    void update() override {}
    int hit(const gameplay::Blow&) override { return 0; }
    bool isHero() const override { return true; }
};

// The pack's assets, a texture cache without GL and a stage world over them.
struct PackWorld {
    // The members point at one another, so their order matters: assets comes before textures and
    // context before world, and destruction runs the other way. The context's own pointers are
    // filled in only here, after the world was built, and the struct must not be copied or moved.
    PackWorld() : textures(&assets, gl::TextureMaking::SizesOnly), world(&context) {
        loaded = assets.load(bench::packAssets());
        context.assets = &assets;
        context.textures = &textures;
    }
    Assets assets;
    gl::TextureCache textures;
    GameContext context;
    gameplay::StageWorld world;
    bool loaded = false;
};

void analyseMax(benchmark::State& state) {
    PackWorld pack;
    if (!pack.loaded) {
        bench::setupFailed(state, "the content pack did not load");
        return;
    }
    Assets& assets = pack.assets;
    gl::TextureCache& textures = pack.textures;
    pack.context.gameplayChanges.guardSnap = true;
    gameplay::StageWorld& world = pack.world;
    std::ifstream file(assets.gameDataPath("characters/max.json"));
    if (!file) {
        bench::setupFailed(state, "max.json is missing");
        return;
    }
    nlohmann::json root;
    // Only the opening of the file was checked; malformed JSON makes the parser throw instead of
    // reaching setupFailed.
    file >> root;
    const std::shared_ptr<const gameplay::CharacterDef> def = gameplay::readCharacterDef(root);
    std::vector<double> ms;
    for (auto _ : state) {
        // Each name's first fighter analyses a fresh model: load it outside the timing.
        state.PauseTiming();
        auto assetsRecord = std::make_shared<gameplay::CharacterAssets>();
        // The definition is read once and shared by all passes; the record and its model are new
        // in each.
        assetsRecord->def = def;
        assetsRecord->model = std::make_shared<scene::Model>();
        if (!assetsRecord->model->load(assets.modelPath("characters", "max"), textures)) {
            bench::setupFailed(state, "max's model did not load");
            return;
        }
        BenchCharacter fighter(&world, assetsRecord, nullptr);
        state.ResumeTiming();
        // This clock brackets analyseClips alone. The library's own timer also runs while the
        // fighter and its model are destroyed at the end of the pass, so its figure can be higher
        // than the reported one.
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

// 24 of the pack's max, each folded forward toward a 0.3 m step with its torso 0.3 m under its
// floor: the foot lift's worst case, the spine bend searched every frame.
void liftFeetOfACrowd(benchmark::State& state) {
    PackWorld pack;
    if (!pack.loaded) {
        bench::setupFailed(state, "the content pack did not load");
        return;
    }
    gameplay::StageWorld& world = pack.world;
    gameplay::StageGeometry& g = world.geometry;
    gameplay::StageGeometry::makeFloor(g.floors[0], 0, -50, -50, 50, -50, 50, 50, -50, 50, 0.0f);
    // The raised floor covers z from -50 to 0, so the step's edge lies at z = 0, just 0.3 m in
    // front of the fighters, who are placed at z = 0.3 and lean toward -z.
    gameplay::StageGeometry::makeFloor(g.floors[1], 1, -50, -50, 50, -50, 50, 0, -50, 0, 0.3f);
    g.floorCount = 2;
    // Filling the floors array is not the whole setup: both indices are also entered in the
    // checkpoint's list, with its count.
    g.floorLists[gameplay::SectionCheckpoint][0] = 0;
    g.floorLists[gameplay::SectionCheckpoint][1] = 1;
    g.floorListCount[gameplay::SectionCheckpoint] = 2;
    world.worldDt = 0.0125f;

    gameplay::CharacterCache cache(pack.context);
    const std::shared_ptr<gameplay::CharacterAssets> max = cache.load("max");
    if (!max) {
        bench::setupFailed(state, "max did not load");
        return;
    }
    std::vector<std::unique_ptr<BenchCharacter>> crowd;
    for (int i = 0; i < 24; ++i) {
        auto c = std::make_unique<BenchCharacter>(&world, max, nullptr);
        // The fold below takes the chain's first bone, and front() on an empty chain is undefined.
        if (c->spineChain.empty()) {
            bench::setupFailed(state, "max has no spine");
            return;
        }
        c->playClip(c->clipOrdinal("guard"), 0.0f);
        // Turns the first spine bone from straight up to a direction forward and below the
        // horizontal, about 121 degrees away from up.
        c->pose.rotations[size_t(c->spineChain.front())] =
            gameplay::quatFromTo({0, 1, 0}, Vec3{0, -0.6f, -1}.normalized());
        c->applyYaw(0.0f);
        float low[11];
        c->regionLowestHeights(c->pose, 0.0f, 1e9f, low);
        // Sets the height so that the lowest point of region 1 ends at -0.3: with low[1] = 0.5 the
        // fighter stands at -0.8, and -0.8 + 0.5 = -0.3. The x values run from -4 to 3.5 in six
        // places, with four fighters sharing each.
        c->position = {float(i % 6) * 1.5f - 4.0f, -0.3f - low[1], 0.3f};
        // No update runs to derive these from the position, so they are set by hand, the offset
        // first and then the pelvis.
        c->modelOffset = c->position + c->rootOffset;
        c->pelvisPosition = c->bonePosition(c->pelvisBone);
        crowd.push_back(std::move(c));
    }
    // An untimed pass over the whole crowd, so that the check below sees the state that a lift
    // leaves behind.
    for (auto& c : crowd) {
        c->liftFeet(true, 0.0f, true);
    }
    // One fighter speaks for all: they share the model, the pose, the height and z, and differ
    // only in x, along which the floors do not change. Without the bend the loop would time a
    // cheaper case.
    if (!crowd.front()->bendActive) {
        bench::setupFailed(state, "the crowd does not bend");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        // One sample covers all 24 fighters, which makes it the cost of a frame and not of a
        // single fighter.
        const auto start = std::chrono::steady_clock::now();
        for (auto& c : crowd) {
            c->liftFeet(true, 0.0f, true);
        }
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(crowd.front()->drawLift);
    }
    if (!ms.empty()) {
        bench::report("foot lift of 24 bent fighters, median", bench::percentile(ms, 0.5), "ms per frame");
        bench::report("foot lift of 24 bent fighters, 95th percentile", bench::percentile(ms, 0.95), "ms per frame");
        bench::report("skin sample points per fighter", double(max->model->skinSample.size()), "points");
    }
}
// 400 passes leave about 20 samples above the 95th percentile, so a single slow frame does not
// decide it.
BENCHMARK(liftFeetOfACrowd)->Unit(benchmark::kMillisecond)->Iterations(400);

}  // namespace

VEXA_BENCH_MAIN()
