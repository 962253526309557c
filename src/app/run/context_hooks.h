// The context's hooks into the render pipeline: the settings hand-over and the warm-up ahead of
// use (the loading page's is in loading_draw.h). Each reaches the run's current pipeline (a
// switch may replace it).
#pragma once

#include "state/game_context.h"

#include <memory>

namespace vexa {

namespace render {
class IRenderPipeline;
}

// Hands the settings to the pipeline, when there is one.
GameContext::ApplySettings makeApplySettings(const std::unique_ptr<render::IRenderPipeline>& pipeline,
                                             Settings& settings);

// The pipeline's warm-up with the run's budget; without a pipeline: done, progress 1.
GameContext::PreloadHook makePreload(const std::unique_ptr<render::IRenderPipeline>& pipeline, float budgetMs);

}  // namespace vexa
