// The render pipeline's start and its switch to the next offered one (F9, VEXA_PIPELINE_CYCLE).
#pragma once

#include "core/base/app_config.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vexa {

struct Settings;
namespace render {
class IRenderPipeline;
class RenderWorld;
}

// Makes the pipeline named by the settings (or the first offered one); none when nothing can be
// made. The settings' "renderPipeline" then names the pipeline made.
std::unique_ptr<render::IRenderPipeline> startPipeline(const AppConfig& config, Settings& settings);

// The pipeline's slots that the RenderWorld carries for the producers.
void takePipelineSlots(render::RenderWorld& world, render::IRenderPipeline& pipeline);

// The offered pipeline after current, or the first when current is the last or not offered.
std::string nextPipelineName(const std::vector<std::string>& offered, const std::string& current);

// Replaces the pipeline with the next offered one; with fewer than two offered nothing happens,
// and when the next cannot be made the released current one stays in use. beforeSwitch (may be
// empty) runs first when a switch happens: the loading screen is ended there.
void switchToNextPipeline(const AppConfig& config, Settings& settings,
                          std::unique_ptr<render::IRenderPipeline>& pipeline, render::RenderWorld& world,
                          const std::function<void()>& beforeSwitch = {});

}  // namespace vexa
