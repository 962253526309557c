#include "app/run/pipeline_switch.h"

#include "app/settings/settings.h"
#include "render/pipeline/render_pipeline.h"
#include "render/render_world.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

// A pipeline that only remembers its name and whether it was released.
class NamedPipeline : public render::IRenderPipeline {
public:
    NamedPipeline(std::string name, int* released) : name_(std::move(name)), released_(released) {}
    bool init() override { return true; }
    void render(render::RenderWorld&, int, int) override {}
    const char* name() const override { return name_.c_str(); }
    void* stageExtension() override { return this; }
    void* characterExtension() override { return nullptr; }
    bool smoothCrossFades() override { return name_ == "b"; }
    void applySettings(Settings&) override {}
    bool settingsChanged(Settings&) override { return false; }
    bool present(bool) override { return false; }
    bool showsLoadingScreen() override { return false; }
    void beforeLoadingScreen() override {}
    bool beginLoadingScreen() override { return false; }
    void drawLoadingScreen(render::RenderWorld&, int, int) override {}
    bool presentLoadingScreen(bool) override { return false; }
    void endLoadingScreen() override {}
    void release() override { ++*released_; }
    void setDrawableSize(int, int) override {}
    bool prepare(render::RenderWorld&, float& progress) override {
        progress = 1.0f;
        return true;
    }
    bool preload(const render::RenderWorld::Preload&, float, float& progress) override {
        progress = 1.0f;
        return true;
    }

private:
    std::string name_;
    int* released_;
};

class PipelineSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        config.pipelines = {"a", "b"};
        config.makePipeline = [this](const std::string& name, Settings&) -> std::unique_ptr<render::IRenderPipeline> {
            if (name != "a" && name != "b") {
                return nullptr;
            }
            return std::make_unique<NamedPipeline>(name, &released);
        };
    }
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
    EXPECT_EQ(nextPipelineName(offered, "debug"), "classic");
    EXPECT_EQ(nextPipelineName(offered, "other"), "classic");
    EXPECT_EQ(nextPipelineName({}, "classic"), "");
}

TEST_F(PipelineSwitchTest, SwitchesInTurnAndHandsTheWorldTheSlots) {
    settings.renderPipeline = "other";
    pipeline = startPipeline(config, settings);
    EXPECT_EQ(current(), "a");
    EXPECT_EQ(settings.renderPipeline, "a");

    switchToNextPipeline(config, settings, pipeline, world);
    EXPECT_EQ(current(), "b");
    EXPECT_EQ(settings.renderPipeline, "b");
    EXPECT_EQ(released, 1);
    EXPECT_EQ(world.stageExtension, pipeline.get());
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
    EXPECT_EQ(released, 1);
    EXPECT_EQ(settings.renderPipeline, "a");
}

}  // namespace
}  // namespace vexa
