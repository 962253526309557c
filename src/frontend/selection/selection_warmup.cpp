// The menu's warm-up: one hero a frame asked for and its materials listed, then the pipeline's
// preload of everything the selection will draw, spread over the title page's first frames.
#include "core/assets/assets.h"
#include "core/base/log.h"
#include "core/timing/perf_counter.h"
#include "frontend/hero_selection.h"
#include "frontend/menu/menu_state.h"
#include "gl/texture_cache.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <algorithm>
#include <string>

namespace vexa::frontend {
namespace {

// One hero's copies: a material that keeps its own texture (or a hero without skins) once,
// any other once per skin picture found, wearing it.
void addMaterials(MenuState& menu, GameContext& context, const scene::Model& model, int hero) {
    // The lists receive copies, so putting a skin on one leaves the model's own material
    // unchanged. Two materials, one with its own texture, and four skins that are all found give 1
    // + 4 = 5 entries; a skin without a picture adds none.
    const std::vector<std::string>& skins = menu.skins[hero].names;
    for (const auto& material : model.materials) {
        if (material->ownTexture || skins.empty()) {
            menu.preload.materials.push_back(*material);
            continue;
        }
        for (const std::string& skin : skins) {
            gl::Texture* picture = context.textures->get(skin);
            if (picture == nullptr) continue;
            menu.preload.materials.push_back(*material);
            menu.preload.materials.back().texture = picture;
        }
    }
}

// Adds one hero's materials and meshes to the menu's preload. The primitives are listed by address
// inside the preview's model, which is why the preview is stored in preloadPreviews instead of
// being dropped at the end. A hero that does not load adds nothing.
void preloadOneHero(MenuState& menu, GameContext& context, int hero) {
    auto preview = std::make_unique<HeroPreview>();
    if (!preview->load(context, hero, 0.0f, {0.0f, 0.0f, 0.0f})) return;
    addMaterials(menu, context, *preview->model, hero);
    for (const scene::Mesh& mesh : preview->model->meshes) {
        for (const scene::Primitive& primitive : mesh.primitives) menu.preload.primitives.push_back(&primitive);
    }
    menu.preloadPreviews.push_back(std::move(preview));
}

// The last step: the pipeline warms the lists; once it is done the render world keeps them.
void finishWarmUp(MenuState& menu, GameContext& context, double& stepMs, uint64_t stepStart) {
    // Stays at 1 when there is no preload function, which then counts as done at once.
    float progress = 1.0f;
    const bool done = !context.preload || context.preload(menu.preload, progress);
    stepMs = elapsedMs(stepStart);
    menu.warmLongestMs = std::max(menu.warmLongestMs, stepMs);
    // The pipeline's share is the last quarter of the bar: a progress of 0.5 shows as 0.625.
    menu.warmProgress = std::clamp(progress, 0.0f, 1.0f) * 0.75f + 0.25f;
    if (!done) return;
    if (context.renderWorld != nullptr) {
        // Both lists are copied, but the primitives are still addresses into the models behind
        // menu.preloadPreviews, so those previews have to outlive the render world's use of the
        // list.
        context.renderWorld->preloadMaterials = menu.preload.materials;
        context.renderWorld->preloadPrimitives = menu.preload.primitives;
    }
    menu.warming = false;
    logInfo("menu: ready {:.0f} ms after it began, {} frames, the longest warming {:.0f} ms (its heroes{} made ready "
            "behind it)",
            elapsedMs(menu.warmStart), menu.selection.warmFrames, menu.warmLongestMs,
            menu.selection.backdrop ? " and its stage backdrop" : "");
}

// Logs the step's time however the step is left.
struct StepTimer {
    int step;
    uint64_t start = perfCounter();
    // Negative means not measured yet; the destructor then takes the time itself.
    double ms = -1.0;
    ~StepTimer() { logDebug("menu: warming step {} took {:.0f} ms", step, ms >= 0.0 ? ms : elapsedMs(start)); }
};

}  // namespace

// Can be called again and again until it returns true. Each picture is requested before ready is
// looked at, so one that is still loading does not keep the next from being asked for. Without
// assets or textures it reports true, so the warm-up is not held up.
bool requestHeroAssets(MenuState& menu, GameContext& context, int hero) {
    if (context.assets == nullptr || context.textures == nullptr) return true;
    const std::string file = std::string(kSelectableHeroes[hero].name) + ".skn";
    bool ready = scene::Model::prefetch(context.assets->modelPath("characters", file), *context.textures);
    for (const std::string& picture : menu.skins[hero].names) {
        ready = context.textures->prefetch(picture) && ready;
    }
    return ready;
}

// A negative hero starts the lists over and loads every hero in this one call; otherwise one hero
// is appended. Starting over also removes the stage materials and meshes that buildScene put in
// the same preload. The addresses are cleared before the previews they point into.
void preloadHeroMaterials(MenuState& menu, GameContext& context, int hero) {
    if (context.assets == nullptr || context.textures == nullptr) return;
    if (hero < 0) {
        menu.preload.materials.clear();
        menu.preload.primitives.clear();
        menu.preloadPreviews.clear();
        for (int h = 0; h < kSelectableHeroCount; ++h) preloadOneHero(menu, context, h);
    } else {
        preloadOneHero(menu, context, hero);
    }
    if (hero < 0 || hero == kSelectableHeroCount - 1) {
        logInfo("menu: preload {} materials of the selection's heroes ({} meshes)", menu.preload.materials.size(),
                menu.preload.primitives.size());
    }
}

// Does one step per call: step 0 only starts the bar, steps 1 to kSelectableHeroCount take hero s
// - 1, and the step after them repeats finishWarmUp until the pipeline is done and warming is
// cleared.
void warmStep(MenuState& menu, GameContext& context) {
    SelectionScene& scene = menu.selection;
    StepTimer timer{scene.warmStep};
    ++scene.warmFrames;
    const int s = scene.warmStep;
    if (s == 0) {
        menu.warmProgress = 0.02f;
        scene.warmStep = 1;
    } else if (s <= kSelectableHeroCount) {
        if (s == 1) {
            // Asking for all heroes at the first one lets the loader work on the later ones while
            // the earlier are being listed.
            for (int h = 0; h < kSelectableHeroCount; ++h) requestHeroAssets(menu, context, h);
        }
        const int hero = s - 1;
        // A hero that is not ready leaves the step and the bar alone, and the next call asks
        // again; warmAll takes it without waiting. Once hero 3 is listed, s is 4 and the bar
        // stands at 4 * 0.0575 + 0.02 = 0.25.
        if (requestHeroAssets(menu, context, hero) || context.warmAll) {
            preloadHeroMaterials(menu, context, hero);
            requestHeroAssets(menu, context, hero);
            menu.warmProgress = float(s) * 0.0575f + 0.02f;
            menu.warmLongestMs = std::max(menu.warmLongestMs, elapsedMs(timer.start));
            scene.warmStep = s + 1;
        }
    } else {
        finishWarmUp(menu, context, timer.ms, timer.start);
    }
    if (timer.ms < 0.0) timer.ms = elapsedMs(timer.start);
}

}  // namespace vexa::frontend
