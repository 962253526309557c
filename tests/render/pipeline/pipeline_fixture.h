// A classic pipeline drawing into a fixture window of Width x Height, for the pipeline's pixel tests.
#pragma once

#include "render/pipeline/classic_pipeline.h"
#include "render/render_world.h"
#include "support/gl/gl_context.h"
#include "support/gl/pixels.h"

#include <gtest/gtest.h>

#include <memory>

namespace vexa::test {

// How far a channel of a drawn pixel may stand from the expected value (rounding on the way).
inline constexpr int kTolerance = 2;

template <int Width, int Height>
class PipelineFixture : public GlTest {
protected:
    WindowParams params() const override { return testWindowParams(Width, Height); }
    void SetUp() override {
        GlTest::SetUp();
        pipeline = std::make_unique<render::ClassicPipeline>();
        ASSERT_TRUE(pipeline->init());
    }
    // The pipeline's GL objects go before the context.
    void TearDown() override {
        pipeline.reset();
        GlTest::TearDown();
    }
    Image draw() {
        pipeline->render(world, Width, Height);
        return readPixels(Width, Height);
    }

    std::unique_ptr<render::ClassicPipeline> pipeline;
    render::RenderWorld world;
};

}  // namespace vexa::test
