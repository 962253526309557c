/*
 * Checks how a pipeline is chosen at the start, replaced by the next one offered, or left in
 * place. startPipeline makes one from the settings' name, and switchToNextPipeline then works on
 * that same pointer, the settings and the world together, so the tests compare all three. The test
 * pipelines share one counter, released, which shows whether a switch got as far as giving up the
 * current pipeline.
 */
#include "app/run/pipeline_switch.h"

#include "app/run/test_pipeline.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

class PipelineSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        config.pipelines = {"a", "b"};
        config.makePipeline = [this](const std::string& name, Settings&) -> std::unique_ptr<render::IRenderPipeline> {
            // A null result for other names stands for a pipeline that can't be made.
            if (name != "a" && name != "b") {
                return nullptr;
            }
            return std::make_unique<test::NamedPipeline>(name, &released);
        };
    }
    // A missing pipeline reads as "none", so a failed check prints a name and does not crash.
    std::string current() const { return pipeline ? pipeline->name() : "none"; }

    AppConfig config;
    Settings settings;
    render::RenderWorld world;
    std::unique_ptr<render::IRenderPipeline> pipeline;
    int released = 0;
};

TEST(PipelineNames, TheNextOfferedName) {
    const std::vector<std::string> offered = {"classic", "modern", "debug"};
    EXPECT_EQ(nextPipelineName(offered, "classic"), "modern");
    // The last name wraps round to the first. A name that is not offered also leads to the first,
    // and an empty list gives an empty name.
    EXPECT_EQ(nextPipelineName(offered, "debug"), "classic");
    EXPECT_EQ(nextPipelineName(offered, "other"), "classic");
    EXPECT_EQ(nextPipelineName({}, "classic"), "");
}

TEST_F(PipelineSwitchTest, SwitchesInTurnAndHandsTheWorldTheSlots) {
    // Not an offered name, so the start falls back to a and writes that name into the settings.
    settings.renderPipeline = "other";
    pipeline = startPipeline(config, settings);
    EXPECT_EQ(current(), "a");
    EXPECT_EQ(settings.renderPipeline, "a");

    switchToNextPipeline(config, settings, pipeline, world);
    EXPECT_EQ(current(), "b");
    EXPECT_EQ(settings.renderPipeline, "b");
    EXPECT_EQ(released, 1);
    EXPECT_EQ(world.stageExtension, pipeline.get());
    // The flag follows the pipeline in use: true with b, and false again with a, so nothing of b
    // may linger in the world.
    EXPECT_TRUE(world.smoothCrossFades);

    switchToNextPipeline(config, settings, pipeline, world);
    EXPECT_EQ(current(), "a");
    EXPECT_FALSE(world.smoothCrossFades);
}

TEST_F(PipelineSwitchTest, OneOfferedPipelineIsNeverSwitched) {
    config.pipelines = {"a"};
    settings.renderPipeline = "a";
    pipeline = startPipeline(config, settings);
    render::IRenderPipeline* before = pipeline.get();
    // The next name after a is a itself, yet it is neither released nor made anew.
    switchToNextPipeline(config, settings, pipeline, world);
    EXPECT_EQ(pipeline.get(), before);
    EXPECT_EQ(released, 0);
}

TEST_F(PipelineSwitchTest, APipelineThatCannotBeMadeLeavesTheCurrentOne) {
    config.pipelines = {"missing", "a"};  // the next is the first offered, so no fallback either
    settings.renderPipeline = "a";
    pipeline = startPipeline(config, settings);
    render::IRenderPipeline* before = pipeline.get();
    switchToNextPipeline(config, settings, pipeline, world);
    EXPECT_EQ(pipeline.get(), before);
    // The current pipeline was released before the new one was tried, but the same object stays in
    // use and the settings keep its name.
    EXPECT_EQ(released, 1);
    EXPECT_EQ(settings.renderPipeline, "a");
}

}  // namespace
}  // namespace vexa
