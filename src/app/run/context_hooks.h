// The context's three hooks into the render pipeline: the loading page, the settings hand-over
// and the warm-up ahead of use. Each reaches the run's current pipeline (a switch may replace it).
#pragma once

#include "app/state/game_context.h"

#include <memory>

namespace vexa {

namespace render {
class IRenderPipeline;
}

// Shows the loading page when the pipeline offers one; with a pipeline that does not (the classic
// one), or none, it does nothing at all.
GameContext::LoadingDraw makeLoadingDraw(const std::unique_ptr<render::IRenderPipeline>& pipeline);

// Hands the settings to the pipeline, when there is one.
GameContext::ApplySettings makeApplySettings(const std::unique_ptr<render::IRenderPipeline>& pipeline,
                                             Settings& settings);

// The pipeline's warm-up with the run's budget; without a pipeline: done, progress 1.
GameContext::PreloadHook makePreload(const std::unique_ptr<render::IRenderPipeline>& pipeline, float budgetMs);

}  // namespace vexa
