/*
 * Makes the callbacks through which the game context reaches the render pipeline. Both capture the
 * owning pointer by reference and test it when called, so that pointer, like the settings, must
 * outlive them.
 */
#include "app/run/context_hooks.h"

#include "render/pipeline/render_pipeline.h"

namespace vexa {

GameContext::ApplySettings makeApplySettings(const std::unique_ptr<render::IRenderPipeline>& pipeline,
                                             Settings& settings) {
    return [&pipeline, &settings]() {
        if (pipeline) {
            pipeline->applySettings(settings);
        }
    };
}

GameContext::PreloadHook makePreload(const std::unique_ptr<render::IRenderPipeline>& pipeline, float budgetMs) {
    // budgetMs is copied because the parameter ends with this function.
    return [&pipeline, budgetMs](const render::RenderWorld::Preload& what, float& progress) {
        if (!pipeline) {
            progress = 1.0f;
            return true;
        }
        return pipeline->preload(what, budgetMs, progress);
    };
}

}  // namespace vexa
