// The testbed's render pipelines through the makePipeline hook: "classic", and "loading", the
// classic pipeline that also shows the loading screen, so the loading page, its key waits, the
// moves page and the pipeline switch all run in the testbed.
#pragma once

#include "render/pipeline/classic_pipeline.h"

#include <memory>
#include <string>

namespace vexa::testbed {

class LoadingTestPipeline : public render::ClassicPipeline {
public:
    const char* name() const override { return "loading"; }
    bool showsLoadingScreen() override { return true; }
    // Main thread: the page's overlay (its program is built here, not on the page's thread).
    void beforeLoadingScreen() override;
    // The page's thread: a vertex array of its own context over the overlay's buffer.
    bool beginLoadingScreen() override;
    void drawLoadingScreen(render::RenderWorld& world, int width, int height) override;
    bool presentLoadingScreen(bool) override { return false; }
    // The page's thread: its vertex array goes before its context does.
    void endLoadingScreen() override;

private:
    std::unique_ptr<render::Overlay> page_;  // draws the page's quads; none until the first page
};

// The pipeline of the name ("classic" or "loading"), not yet initialised; none for other names.
std::unique_ptr<render::IRenderPipeline> makeTestbedPipeline(const std::string& name, Settings& settings);

}  // namespace vexa::testbed
