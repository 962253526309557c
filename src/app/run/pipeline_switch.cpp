/*
 * Creates render pipelines through one factory call and replaces the current one in a fixed order.
 * settings.renderPipeline records the name of the pipeline in use and is where the search for the
 * next one starts. The world's copies of the pipeline's slots are refreshed after each successful
 * switch.
 */
#include "app/run/pipeline_switch.h"

#include "core/settings/settings.h"
#include "render/pipeline/render_pipeline.h"
#include "render/render_world.h"

#include <algorithm>

namespace vexa {
namespace {

// The pipeline factory reads the edition's configuration without changing it.
std::unique_ptr<render::IRenderPipeline> choose(const AppConfig& config, const std::string& name, Settings& settings) {
    return render::choosePipeline(config, name, settings);
}

}  // namespace

std::unique_ptr<render::IRenderPipeline> startPipeline(const AppConfig& config, Settings& settings) {
    std::unique_ptr<render::IRenderPipeline> pipeline = choose(config, settings.renderPipeline, settings);
    if (pipeline) {
        // The factory may make another pipeline than the one asked for, so the name is taken from
        // the result.
        settings.renderPipeline = pipeline->name();
    }
    return pipeline;
}

// Call again whenever the pipeline changes, or the world keeps the previous one's values.
void takePipelineSlots(render::RenderWorld& world, render::IRenderPipeline& pipeline) {
    world.stageExtension = pipeline.stageExtension();
    world.characterExtension = pipeline.characterExtension();
    world.smoothCrossFades = pipeline.smoothCrossFades();
}

std::string nextPipelineName(const std::vector<std::string>& offered, const std::string& current) {
    if (offered.empty()) {
        return {};
    }
    const auto found = std::find(offered.begin(), offered.end(), current);
    // With "a", "b", "c" offered, "b" gives "c", while "c" and an unknown "x" give "a". An empty
    // list gives an empty name.
    if (found == offered.end() || found + 1 == offered.end()) {
        return offered.front();
    }
    return *(found + 1);
}

void switchToNextPipeline(const AppConfig& config, Settings& settings,
                          std::unique_ptr<render::IRenderPipeline>& pipeline, render::RenderWorld& world,
                          const std::function<void()>& beforeSwitch) {
    if (config.pipelines.size() < 2) {
        return;
    }
    // Has to precede release, since the callback stops the thread that still draws with this
    // pipeline.
    if (beforeSwitch) {
        beforeSwitch();
    }
    const std::string next = nextPipelineName(config.pipelines, settings.renderPipeline);
    pipeline->release();
    std::unique_ptr<render::IRenderPipeline> made = choose(config, next, settings);
    if (!made) {
        return;
    }
    // The old pipeline object is destroyed here, after its release above.
    pipeline = std::move(made);
    settings.renderPipeline = pipeline->name();
    takePipelineSlots(world, *pipeline);
}

}  // namespace vexa
