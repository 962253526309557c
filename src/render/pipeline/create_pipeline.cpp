/*
 * Turns a pipeline name into an initialised render pipeline, falling back once to the first
 * configured name when the requested one cannot be had.
 */
#include "render/pipeline/render_pipeline.h"

#include "core/base/app_config.h"
#include "core/base/log.h"
#include "core/settings/settings.h"
#include "render/pipeline/classic_pipeline.h"

namespace vexa::render {

std::unique_ptr<IRenderPipeline> createPipeline(const AppConfig& config, Settings& settings, const std::string& name) {
    std::unique_ptr<IRenderPipeline> pipeline;
    if (config.makePipeline) {
        // A configured factory replaces the built-in choice entirely: if it returns null for
        // "classic", ClassicPipeline is not tried.
        pipeline = config.makePipeline(name, settings);
    } else if (name == "classic") {
        auto classic = std::make_unique<ClassicPipeline>();
        // Copied once, for setMaterial to read at each draw; ClassicPipeline's applySettings does
        // nothing, so it passes on no later change.
        classic->emulate16BitTextureAlpha = settings.emulate16BitTextureAlpha;
        pipeline = std::move(classic);
    }
    if (pipeline && !pipeline->init()) {
        logError("render pipeline '{}' failed to initialise", name);
        pipeline.reset();
    }
    return pipeline;
}

std::unique_ptr<IRenderPipeline> choosePipeline(const AppConfig& config, const std::string& name, Settings& settings) {
    std::unique_ptr<IRenderPipeline> pipeline = createPipeline(config, settings, name);
    // The name check avoids repeating an attempt that just failed; callers must handle null.
    if (!pipeline && !config.pipelines.empty() && name != config.pipelines.front()) {
        logWarn("render pipeline '{}' unavailable, using '{}'", name, config.pipelines.front());
        pipeline = createPipeline(config, settings, config.pipelines.front());
    }
    if (pipeline) {
        logInfo("render pipeline: {}", pipeline->name());
    }
    return pipeline;
}

}  // namespace vexa::render
